// One ISP register read as the chip classes make it (two two-phase transfers from the request
// templates, with the retry rule around every query), against the same four driver queries
// issued directly. Both run on the emulated camera with a virtual clock, so the figure is the
// library's own cost per register access.
#include <benchmark/benchmark.h>

#include <linux/uvcvideo.h>

#include "Extension_Unit/ExtUnit.h"
#include "chip_profile.h"
#include "emulated_xu_rig.h"
#include "isp_register_read.h"

namespace {

constexpr XU_Request_Templates kTemplates = XU_Make_Request_Templates(4, 1024);

void KitRegisterRead(benchmark::State& state)
{
    EmulatedXuRig rig(basicChipProfile(4, {}));
    rig.chip.setTracing(false);
    rig.chip.setIspRegister(0x20FF, 0xD2);
    ExtUnit unit;
    unit.set_V4L2(rig.fd, 4);
    for (auto _ : state) {
        IspRegisterRead read(kTemplates, 0x20FF, 0);
        read.run(unit);
        benchmark::DoNotOptimize(read.registerValue);
    }
}

void RefRegisterRead(benchmark::State& state)
{
    EmulatedXuRig rig(basicChipProfile(4, {}));
    rig.chip.setTracing(false);
    rig.chip.setIspRegister(0x20FF, 0xD2);
    uint8_t address[2] = {0xFF, 0x20};
    uint8_t value = 0;
    uint8_t length[2] = {};
    uvc_xu_control_query queries[4] = {
        {4, 2, 0x85, 2, length}, {4, 2, 0x01, 2, address}, {4, 3, 0x85, 2, length}, {4, 3, 0x81, 1, &value}};
    for (auto _ : state) {
        for (uvc_xu_control_query& query : queries)
            rig.platform.Ioctl(rig.fd, UVCIOC_CTRL_QUERY, &query);
        benchmark::DoNotOptimize(value);
    }
}

}  // namespace

BENCHMARK(RefRegisterRead)->Name("Ref/IspRegisterRead")->UseRealTime()->Unit(benchmark::kNanosecond);
BENCHMARK(KitRegisterRead)->Name("Kit/IspRegisterRead")->UseRealTime()->Unit(benchmark::kNanosecond);
