// The pauses of a download from its erase pass on: 1 ms before each single transfer, 10 ms
// after each erased sector on the SPCA2281 only, and 10 ms after each programmed chunk and
// after each chunk read back.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "chip_profiles.h"
#include "download_camera_rig.h"
#include "firmware_images.h"
#include "output_capture.h"

namespace {

// One chip's pacing case. sectors and chunks are how many erased sectors and programmed chunks the
// download should pace; they fill the flash area for the given chunk length (16 × 0x1000 = 64 ×
// 1024 = 0x10000; 64 × 0x1000 = 256 × 1024 = 0x40000; 16 × 4096 for the SPCA2281).
// pauseAfterSector turns on the extra 10 ms entry per sector.
struct PacedDownload {
    const char* chip;
    ChipProfile (*profile)(std::array<uint16_t, 5>);
    FirmwareBytes (*image)();
    uint16_t chunk;
    size_t sectors;
    size_t chunks;
    bool pauseAfterSector;
};
// Names the case by its chip in gtest failure messages.
void PrintTo(const PacedDownload& c, std::ostream* os) { *os << c.chip; }

// Zero-argument wrappers, so the table can store the image makers as plain function pointers.
FirmwareBytes Image2610() { return image2610(0x10000); }
FirmwareBytes Image2650() { return image2650(0x34001); }
FirmwareBytes Image2088() { return image2088(0x10000); }
FirmwareBytes Image2085() { return image2085(0x10000); }

class DownloadPacing : public ::testing::TestWithParam<PacedDownload> {};

TEST_P(DownloadPacing, ErasePassAndChunksPauseAsTheFlashNeeds)
{
    const PacedDownload& c = GetParam();
    // The en25q40a part is used for every chip here, and c.chunk is the chunk length the rig
    // answers.
    DownloadCameraRig rig(c.profile(kAllCapabilities), en25q40aPart(), c.chunk);
    FirmwareBytes image = c.image();
    OutputCapture output;
    ASSERT_EQ(rig.protocol->Download_Firmware(image.data(), static_cast<uint32_t>(image.size()), nullptr), 0);
    output.finish();

    // Builds the expected tail of the pause log. Each sector adds two 1 ms pauses, plus 10 ms only
    // when pauseAfterSector is set. Each chunk adds four 1 ms pauses and 10 ms twice, once for
    // programming and once for reading back. SPCA2620 gives 16 × 2 + 64 × 10 = 672 entries.
    std::vector<uint64_t> tail;
    for (size_t sector = 0; sector < c.sectors; ++sector) {
        tail.insert(tail.end(), {1000, 1000});
        if (c.pauseAfterSector)
            tail.push_back(10000);
    }
    for (size_t chunk = 0; chunk < c.chunks; ++chunk)
        tail.insert(tail.end(), {1000, 1000, 1000, 1000, 10000, 1000, 1000, 1000, 1000, 10000});
    const std::vector<uint64_t>& pauses = rig.bed.clock.pauses();
    // Pauses logged before the erase pass are not checked. This assertion keeps the subtraction on
    // the next line from reaching before begin().
    ASSERT_GE(pauses.size(), tail.size());
    // Compares only the last tail.size() pauses against the expected tail.
    EXPECT_EQ(std::vector<uint64_t>(pauses.end() - static_cast<long>(tail.size()), pauses.end()), tail);
}

INSTANTIATE_TEST_SUITE_P(
    Chips, DownloadPacing,
    ::testing::Values(PacedDownload{"SPCA2620", spca2620Chip, Image2610, 1024, 16, 64, false},
                      PacedDownload{"SPCA2650", spca2650Chip, Image2650, 1024, 64, 256, false},
                      PacedDownload{"SPCA2282", spca2282Chip, Image2650, 1024, 64, 256, false},
                      PacedDownload{"SPCA2281", spca2281Chip, Image2088, 4096, 16, 16, true},
                      PacedDownload{"SPCA2085", spca2085Chip, Image2085, 1024, 16, 64, false},
                      PacedDownload{"SPCA2092", spca2092Chip, Image2085, 1024, 16, 64, false}),
    [](const ::testing::TestParamInfo<PacedDownload>& info) { return std::string(info.param.chip); });

}  // namespace
