#include <gtest/gtest.h>

#include <cerrno>

#include "Extension_Unit_Class/Extension_Unit_SPCA2281_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2620_Protocol.h"
#include "chip_profiles.h"
#include "flash_camera_rig.h"

namespace {

TEST(ChipRegisters, IspRegisterTravelsOnTheChipsIspUnitLowByteFirst)
{
    FlashCameraRig<Extension_Unit_SPCA2281_Protocol> rig(spca2281Chip(), mx25l512Part());
    ASSERT_EQ(rig.protocol->Write_ISP_Register(0x1234, 0x5A), 0);
    EXPECT_EQ(rig.chip().ispRegister(0x1234), 0x5A);
    const auto& t = rig.chip().trace();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].unit, 3);
    EXPECT_EQ(t[1].bytes, (std::vector<uint8_t>{0x34, 0x12}));
    EXPECT_TRUE(rig.xu.clock.pauses().empty()) << "two-phase transfers make no pause";
}
}  // namespace
