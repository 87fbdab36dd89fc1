// A whole firmware download on the emulated SPCA2620 camera (64 KB, 1024-byte chunks: command
// set, length query, 16 sector erases, 63 + 1 chunks programmed, read back and compared,
// progress lines), against the same chunk traffic issued as plain driver queries. Both run on
// the virtual clock, so the figure is the library's own cost of a download.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include <linux/uvcvideo.h>

#include "chip_profiles.h"
#include "download_camera_rig.h"
#include "firmware_images.h"

using namespace firmware_images;

namespace {

// The progress lines go to standard error; the benchmark's own report must stay readable.
class QuietStandardError {
public:
    QuietStandardError() : saved(dup(STDERR_FILENO))
    {
        std::fflush(stderr);
        const int sink = open("/dev/null", O_WRONLY);
        dup2(sink, STDERR_FILENO);
        close(sink);
    }
    ~QuietStandardError()
    {
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
    }

private:
    int saved;
};

void KitDownload(benchmark::State& state)
{
    DownloadCameraRig rig(spca2620Chip(kAllCapabilities), mx25l512Part());
    rig.chip.setTracing(false);
    FirmwareBytes image = image2610(0x10000);
    QuietStandardError quiet;
    for (auto _ : state) {
        const int32_t result = rig.protocol->Download_Firmware(image.data(), static_cast<uint32_t>(image.size()), nullptr);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 0x10000);
}

void RefChunkQueries(benchmark::State& state)
{
    DownloadCameraRig rig(spca2620Chip(kAllCapabilities), mx25l512Part());
    rig.chip.setTracing(false);
    // The command set in force, as the download sends it first.
    rig.protocol->Set_Flash_type(false);
    FirmwareBytes image = image2610(0x10000);
    std::vector<uint8_t> back(1024);
    uint8_t length[2] = {};
    uint8_t address[4] = {};
    auto query = [&](uint8_t selector, uint8_t code, uint16_t size, uint8_t* data) {
        uvc_xu_control_query q{4, selector, code, size, data};
        rig.bed.platform.Ioctl(rig.fd, UVCIOC_CTRL_QUERY, &q);
    };
    auto put = [&](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            address[i] = static_cast<uint8_t>(value >> (8 * i));
    };
    for (auto _ : state) {
        for (uint32_t sector = 0x10000; sector > 0;) {
            put(sector -= 0x1000);
            query(13, 0x85, 2, length);
            query(13, 0x01, 4, address);
        }
        for (uint32_t n = 1; n <= 64; ++n) {
            const uint32_t offset = (n % 64) * 1024;
            put(offset);
            query(14, 0x85, 2, length);
            query(14, 0x01, 4, address);
            query(15, 0x85, 2, length);
            query(15, 0x01, 1024, image.data() + offset);
            query(14, 0x85, 2, length);
            query(14, 0x01, 4, address);
            query(15, 0x85, 2, length);
            query(15, 0x81, 1024, back.data());
            benchmark::DoNotOptimize(back.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 0x10000);
}

}  // namespace

BENCHMARK(RefChunkQueries)->Name("Ref/Download64K")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(KitDownload)->Name("Kit/Download64K")->UseRealTime()->Unit(benchmark::kMicrosecond);
