#ifndef CAMERA_SDK_CALIBRATION_COPY_H
#define CAMERA_SDK_CALIBRATION_COPY_H

#include <cstdint>
#include <string>
#include <vector>

// Keeps a copy of a camera's calibration block in a file before a firmware update erases the
// flash: a kill or a power cut before the block is written back would otherwise lose the
// camera's factory calibration for good, and flash_calibration takes the file to put it back.
// The file is made beside the firmware file, or in the working directory when that folder
// takes no new file. It is named after the camera's serial number, "calibration_SERIAL.yaml",
// with ".1", ".2", ... before the extension when that name is taken: an older copy is never
// overwritten. A serial number too long for a file name is cut. The file holds the block as
// read, flushed to the medium. The path of the file, or an empty text when none could be
// written, with the reason for each folder tried in why.
std::string saveCalibrationCopy(const std::string& firmwarePath, const std::string& serialNumber,
                                const std::vector<uint8_t>& block, std::string& why);

#endif
