#ifndef KIT_TESTS_PROGRAMS_MAINTENANCE_FIXTURE_H
#define KIT_TESTS_PROGRAMS_MAINTENANCE_FIXTURE_H

#include <gtest/gtest.h>

#include <linux/usb/video.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "emulated_machine.h"
#include "firmware_images.h"
#include "frame_source.h"
#include "program_fixture.h"
#include "program_run.h"
#include "rig_calibration_block.h"
#include "temp_dir.h"

// The emulated camera (node 0, the rig's calibration in its flash) and a working folder for
// the maintenance tools.
class MaintenanceTool : public ::testing::Test {
protected:
    MaintenanceTool() : machine(0, sideBySideTestPattern()) {}

    // The SPCA2650's image area: 256 KB from address 0, all a download rewrites.
    static constexpr size_t kImageArea = 0x40000;

    std::vector<uint8_t> Block() { return FlashRange(kSpca2650CalibrationAddress, 4096); }
    std::vector<uint8_t> ImageArea() { return FlashRange(0, kImageArea); }
    std::vector<uint8_t> WholeFlash()
    {
        auto hold = machine.camera().lockModels();
        return machine.flash().flash().bytes();
    }
    std::vector<uint8_t> FlashRange(size_t from, size_t length)
    {
        auto hold = machine.camera().lockModels();
        const std::vector<uint8_t>& flash = machine.flash().flash().bytes();
        return std::vector<uint8_t>(flash.begin() + static_cast<long>(from),
                                    flash.begin() + static_cast<long>(from + length));
    }
    void SetBlock(const std::vector<uint8_t>& block)
    {
        auto hold = machine.camera().lockModels();
        std::copy(block.begin(), block.end(), machine.flash().flash().bytes().begin() + kSpca2650CalibrationAddress);
    }
    void FailAlways(QueryMatch match)
    {
        auto hold = machine.camera().lockModels();
        machine.chip().faults().failAlways(match, EPIPE);
    }
    // The camera answers reads of the calibration block's first chunk as a stalled request
    // (EPIPE), from its `from`th read on to its `to`th (1: the read made as the tool's camera
    // object is made, 2: the next one).
    void FailBlockReads(int from, int to)
    {
        auto hold = machine.camera().lockModels();
        machine.chip().watchQueries([this, from, to, reads = 0](uint8_t unit, uint8_t selector, uint8_t query) mutable {
            if (unit != 4 || selector != 15 || query != UVC_GET_CUR || !Addressed(kSpca2650CalibrationAddress))
                return;
            ++reads;
            if (reads >= from && reads <= to) machine.chip().faults().failNext({4, 15, UVC_GET_CUR}, {EPIPE});
        });
    }
    // Whether the query about to be answered reads the memory chunk at address: the host set
    // the address (selector 14) and asked for the chunk's length (selector 15) just before.
    bool Addressed(uint32_t address)
    {
        const std::vector<TraceEntry>& entries = machine.chip().trace().entries();
        if (entries.size() < 2) return false;
        const TraceEntry& length = entries[entries.size() - 1];
        const TraceEntry& set = entries[entries.size() - 2];
        if (length.unit != 4 || length.selector != 15 || length.query != UVC_GET_LEN) return false;
        if (set.unit != 4 || set.selector != 14 || set.query != UVC_SET_CUR || set.bytes.size() != 4) return false;
        return (set.bytes[0] | set.bytes[1] << 8 | set.bytes[2] << 16 | static_cast<uint32_t>(set.bytes[3]) << 24) ==
               address;
    }
    // A 2650 image the camera takes, carrying block at the calibration block's place.
    static firmware_images::FirmwareBytes ImageWithBlock(const std::vector<uint8_t>& block)
    {
        firmware_images::FirmwareBytes image = firmware_images::image2650(0x34001);
        std::copy(block.begin(), block.end(), image.begin() + kSpca2650CalibrationAddress);
        return image;
    }
    // The image area as a download of image leaves it: the image, then zero bytes.
    static std::vector<uint8_t> Downloaded(const firmware_images::FirmwareBytes& image)
    {
        std::vector<uint8_t> area(image.begin(), image.end());
        area.resize(kImageArea, 0);
        return area;
    }
    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = work.file(name);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    EmulatedMachine machine;
    TempDir work;
};

// A block of 4096 bytes, every one of them value.
inline std::vector<uint8_t> filledBlock(uint8_t value) { return std::vector<uint8_t>(4096, value); }

// The emulated camera's USB serial number is KV0001: the copy of its calibration block.
inline const char* calibrationCopyName() { return "calibration_KV0001.yaml"; }

#endif
