// One 4 KB flash piece read as the SPCA2281 class makes it (command table, chunk-length
// query, one 4096-byte chunk; all driven by the chip's profile), against the same 55 driver
// queries issued directly in a straight line. Both run on the emulated camera and its flash
// with a virtual clock, so the figure is the library's own cost per piece.
#include <benchmark/benchmark.h>

#include <vector>

#include <linux/uvcvideo.h>

#include "Extension_Unit_Class/Extension_Unit_SPCA2281_Protocol.h"
#include "chip_profiles.h"
#include "flash_camera_rig.h"

namespace {

constexpr uint16_t kChunk = 4096;

void KitPieceRead(benchmark::State& state)
{
    FlashCameraRig<Extension_Unit_SPCA2281_Protocol> rig(spca2281Chip(), mx25l512Part(), kChunk);
    rig.detect();
    rig.chip().setTracing(false);
    std::vector<uint8_t> piece(kChunk);
    for (auto _ : state) {
        rig.protocol->Read_ISP_Mem_Piece(3, piece.data());
        rig.xu.clock.clearPauses();
        benchmark::DoNotOptimize(piece.data());
    }
}

void RefPieceRead(benchmark::State& state)
{
    FlashCameraRig<Extension_Unit_SPCA2281_Protocol> rig(spca2281Chip(), mx25l512Part(), kChunk);
    rig.detect();
    rig.chip().setTracing(false);
    std::vector<uint8_t> piece(kChunk);
    const uint8_t commands[12] = {0x03, 0x0B, 0x05, 0x06, 0x04, 0x20, 0xD8, 0xFF, 0x02, 0xFF, 0xFF, 0x01};
    uint8_t slots[12];
    for (uint8_t i = 0; i < 12; ++i)
        slots[i] = static_cast<uint8_t>(i + 1);
    uint8_t length[2] = {};
    uint8_t mode = 0;
    uint8_t address[4] = {0x00, 0x30, 0x00, 0x00};
    std::vector<uvc_xu_control_query> queries;
    for (uint8_t i = 0; i < 12; ++i) {
        queries.push_back({3, 7, 0x85, 2, length});
        queries.push_back({3, 7, 0x01, 1, &slots[i]});
        queries.push_back({3, 8, 0x85, 2, length});
        queries.push_back({3, 8, 0x01, 1, const_cast<uint8_t*>(&commands[i])});
    }
    queries.push_back({3, 16, 0x85, 2, length});
    queries.push_back({3, 16, 0x01, 1, &mode});
    queries.push_back({3, 15, 0x85, 2, length});
    queries.push_back({3, 14, 0x85, 2, length});
    queries.push_back({3, 14, 0x01, 4, address});
    queries.push_back({3, 15, 0x85, 2, length});
    queries.push_back({3, 15, 0x81, kChunk, piece.data()});
    for (auto _ : state) {
        for (uvc_xu_control_query& query : queries) {
            rig.xu.platform.Usleep(1000);
            rig.xu.platform.Ioctl(rig.xu.fd, UVCIOC_CTRL_QUERY, &query);
        }
        rig.xu.clock.clearPauses();
        benchmark::DoNotOptimize(piece.data());
    }
}

}  // namespace

BENCHMARK(RefPieceRead)->Name("Ref/FlashPieceRead4096")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(KitPieceRead)->Name("Kit/FlashPieceRead4096")->UseRealTime()->Unit(benchmark::kMicrosecond);
