#ifndef CAMERA_SDK_DEVICE_OPERATIONS_H
#define CAMERA_SDK_DEVICE_OPERATIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "device_frame.h"

// Reads the calibration block after sending the read access code and hands it to store();
// a camera whose flash cannot be read is left alone and nothing is stored.
class ReadCalibration : public DeviceOperation {
public:
    bool run(pDevice_Point point, const info_camera_os& info) override;

protected:
    virtual bool store(const std::vector<uint8_t>& block) = 0;
};

// Stores the block in the file at a path (created or truncated).
class ReadCalibrationToFile : public ReadCalibration {
public:
    explicit ReadCalibrationToFile(std::string path) : path(std::move(path)) {}

protected:
    bool store(const std::vector<uint8_t>& block) override;

private:
    std::string path;
};

// Stores the block through an open descriptor.
class ReadCalibrationToDescriptor : public ReadCalibration {
public:
    explicit ReadCalibrationToDescriptor(int fd) : fd(fd) {}

protected:
    bool store(const std::vector<uint8_t>& block) override;

private:
    int fd;
};

// Sends the closing access code.
class CloseCamera : public DeviceOperation {
public:
    bool run(pDevice_Point point, const info_camera_os& info) override;
};

// Downloads a firmware image file (at most the largest image a chip takes) that passes the
// update's tests of it. A calibration block the flash held is first saved to a file; where the
// download left the block blank, it is written back. A block that cannot be read (tried twice)
// stops the update before the download. Signals are held from the download to the end of the
// write-back.
class UpdateFirmware : public DeviceOperation {
public:
    explicit UpdateFirmware(std::string path) : path(std::move(path)) {}
    bool run(pDevice_Point point, const info_camera_os& info) override;

private:
    std::string path;
};

// Writes a calibration file into the calibration block and reads it back, signals held
// meanwhile.
class WriteCalibration : public DeviceOperation {
public:
    explicit WriteCalibration(std::string path) : path(std::move(path)) {}
    bool run(pDevice_Point point, const info_camera_os& info) override;

private:
    std::string path;
};

// Builds "release-release-vendor-serial" from the camera's USB identity.
class VersionString : public DeviceOperation {
public:
    explicit VersionString(std::string& version) : version(version) {}
    bool run(pDevice_Point point, const info_camera_os& info) override;

private:
    std::string& version;
};

#endif
