/*
 * Checks the pair of extension units built around one descriptor. Construction records the
 * descriptor and marks the chip and the framework as unknown. init() then binds the first unit to
 * node 3 and the second to node 4 on that descriptor. Deletion leaves the descriptor open for its
 * owner to close, and the last test pins the numeric values of the chip kinds.
 */
#include <gtest/gtest.h>

#include "Extension_Unit_Integrate/Extension_Unit_Base_Class.h"
#include "chip_profile.h"
#include "emulated_xu_rig.h"

namespace {

TEST(UnitPair, FreshPairReportsUnknownChipOnItsDescriptor)
{
    Extension_Unit_Base_Class pair(42);
    EXPECT_EQ(pair.Get_Pair_Chip(), static_cast<uint32_t>(Extension_Unit_Base_Class::UNKNOW));
    EXPECT_EQ(pair.FrameWorkVersion, static_cast<uint32_t>(Extension_Unit_Base_Class::UNDefine));
    EXPECT_EQ(pair.dev_fd, 42);
    EXPECT_EQ(pair.EXT_UNIT1.dev_fd, 0) << "units are bound by init()";
}

TEST(UnitPair, InitBindsUnitThreeAndUnitFourToTheDescriptor)
{
    Extension_Unit_Base_Class pair(42);
    pair.init();
    EXPECT_EQ(pair.EXT_UNIT1.dev_fd, 42);
    EXPECT_EQ(pair.EXT_UNIT1.m_dwNodeId, 3);
    EXPECT_EQ(pair.EXT_UNIT2.dev_fd, 42);
    EXPECT_EQ(pair.EXT_UNIT2.m_dwNodeId, 4);
}

TEST(UnitPair, DestroyingThePairLeavesItsDescriptorOpen)
{
    EmulatedXuRig rig(basicChipProfile(4, {}));
    {
        auto* pair = new Extension_Unit_Base_Class(rig.fd);
        pair->init();
        delete pair;
    }
    // The rig still holds its descriptor after delete, so the pair never closes the descriptor it
    // was given.
    EXPECT_EQ(rig.platform.openDescriptors().count(rig.fd), 1u);
}

TEST(UnitPair, ChipKindsHaveTheirWireValues)
{
    EXPECT_EQ(Extension_Unit_Base_Class::SPCA2620, 0x100u);
    EXPECT_EQ(Extension_Unit_Base_Class::SPCA2281, 0x101u);
    EXPECT_EQ(Extension_Unit_Base_Class::SPCA2085, 0x102u);
    EXPECT_EQ(Extension_Unit_Base_Class::SPCA2092, 0x103u);
    EXPECT_EQ(Extension_Unit_Base_Class::SPCA2089, 0x104u);
    EXPECT_EQ(Extension_Unit_Base_Class::SPCA2650, 0x105u);
    EXPECT_EQ(Extension_Unit_Base_Class::SPCA2282, 0x106u);
    EXPECT_EQ(Extension_Unit_Base_Class::SOC_Vatic_M5S, 0x200u);
    // A chip kind converts to Chip_Enum with its value unchanged.
    const Chip_Enum kind = Extension_Unit_Base_Class::SPCA2650;
    EXPECT_EQ(kind, 0x105u);
}

}  // namespace
