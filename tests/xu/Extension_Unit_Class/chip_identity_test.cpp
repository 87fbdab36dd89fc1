/*
 * Checks the identity behaviour shared by the chip protocol classes. This covers each model name,
 * the decoding of the five identification words by Get_permission, and the customer-function
 * dispatch table that decides which unit and selector a KAVR_Customer_Protocol call uses. It also
 * checks ownership of the bound Extension_Unit_Base_Class pair: Remove_Bind hands it out once,
 * leaving the protocol inert. Neither deleting the protocol nor removing the pair closes the
 * camera's descriptor.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include <linux/usb/video.h>

#include "Extension_Unit_Class/Extension_Unit_SPCA2620_Protocol.h"
#include "chip_kinds.h"
#include "log_capture.h"

namespace {

TEST(ChipIdentity, EveryClassAnswersItsModelName)
{
    // Each chip kind is paired with the string its class returns from This_is.
    const std::pair<ChipKind, const char*> names[] = {
        {ChipKind::SPCA2620, "KAV_QF_1"},    {ChipKind::SPCA2650, "KAVR_QA_2"},   {ChipKind::SPCA2282, "KAVR_QB_twins"},
        {ChipKind::SPCA2281, "KAV_QE_1"},    {ChipKind::SPCA2085, "KAV_QD_hd_1"}, {ChipKind::SPCA2092, "KAV_QD_hd_2"}};
    for (const auto& [kind, name] : names) {
        AnyChipCamera camera(kind, mx25l512Part());
        EXPECT_STREQ(camera.protocol->This_is(), name);
        EXPECT_EQ(camera.chip().trace().size(), 0u) << "construction sends nothing";
    }
}

TEST(ChipIdentity, PermissionReadsTheFiveWordsAndDecodesThem)
{
    // 0xF807, 0x2A00, 0xFF00, 0x7F80, 0xFF00 is a word set that decodes; its second word, 0x2A00,
    // comes back as the customer.
    AnyChipCamera camera(ChipKind::SPCA2281, mx25l512Part(), 4096, {0xF807, 0x2A00, 0xFF00, 0x7F80, 0xFF00});
    EXPECT_EQ(camera.protocol->Get_permission(), 255);
    // The five words are fetched by writing the indices 0 to 4, one per transfer, to unit 3,
    // selector 4.
    EXPECT_EQ(camera.chip().trace().writes(3, 4),
              (std::vector<std::vector<uint8_t>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    EXPECT_EQ(camera.protocol->Get_Customer(), 0x2A00u);
}

TEST(ChipIdentity, AllOddWordsLeaveTheIdentificationUndecodedWithATraceLine)
{
    // This word set does not decode: Get_permission still returns 255, logs a -Get_Oper_Permission
    // line and leaves the customer at 0.
    AnyChipCamera camera(ChipKind::SPCA2650, mx25l512Part(), 1024, {0xFFFF, 0x0101, 0x0303, 0x0505, 0x0707});
    LogCapture log;
    EXPECT_EQ(camera.protocol->Get_permission(), 255);
    EXPECT_NE(log.text().find("-Get_Oper_Permission\r\n"), std::string::npos) << log.text();
    EXPECT_EQ(camera.protocol->Get_Customer(), 0u);
}

TEST(ChipIdentity, WordsThatCannotBeReadGrantNothing)
{
    AnyChipCamera camera(ChipKind::SPCA2620, mx25l512Part());
    // When every word read fails, Get_permission returns 255 and nothing is granted. After the
    // faults are cleared, GPIO still gives -7 because the capability was never decoded.
    camera.chip().faults().failAlways({}, EPIPE);
    EXPECT_EQ(camera.protocol->Get_permission(), 255);
    EXPECT_EQ(camera.protocol->Get_Customer(), 0u);
    camera.chip().faults().clear();
    EXPECT_EQ(camera.protocol->Output_GPIO_Init_Api(0), -7);
}

TEST(ChipIdentity, RemoveBindHandsThePairOverOnce)
{
    AnyChipCamera camera(ChipKind::SPCA2620, mx25l512Part());
    // The first Remove_Bind returns the pair, and a second call returns null.
    Extension_Unit_Base_Class* pair = static_cast<ChipProtocol*>(camera.protocol.get())->Remove_Bind();
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(static_cast<ChipProtocol*>(camera.protocol.get())->Remove_Bind(), nullptr);
    // Without its pair the object sends nothing and reports failure.
    uint8_t value = 0;
    // Once its pair is removed, the protocol returns -1 and null without sending anything.
    EXPECT_EQ(camera.protocol->Read_ISP_Register(0x2000, &value), -1);
    EXPECT_EQ(camera.protocol->KAVR_Customer_Protocol(0xF000, nullptr, 0), nullptr);
    camera.protocol.reset();
    // The pair outlived the object and still works.
    Extension_Unit_SPCA2620_Protocol again(pair);
    EXPECT_EQ(again.Write_ISP_Register(0x2000, 1), 0);
    EXPECT_EQ(camera.xu.platform.openDescriptors().count(camera.xu.fd), 1u);
}

TEST(ChipIdentity, DeletingTheObjectKeepsTheDescriptorOpen)
{
    AnyChipCamera camera(ChipKind::SPCA2085, mx25l512Part());
    Delete_Extension_Unit(camera.protocol.release());
    EXPECT_EQ(camera.xu.platform.openDescriptors().count(camera.xu.fd), 1u);
}

// ---- Customer dispatch: the row of the class's table on the unit it names.
struct DispatchCase {
    ChipKind chip;
    uint8_t unit, selector;
};
void PrintTo(const DispatchCase& c, std::ostream* os) { *os << chipName(c.chip); }
class AccessCodeDispatch : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(AccessCodeDispatch, TravelsOnTheClassesOwnSelector)
{
    const DispatchCase& c = GetParam();
    // Customer firm 0x4A00 with function bit 7 and nothing else: the access-code command.
    AnyChipCamera camera(c.chip, mx25l512Part(), 1024, {0xF807, 0x4A00, 0xFF00, 0x7F80, 0xFF00});
    camera.detect();
    uint8_t code[16] = {};
    camera.protocol->KAVR_Customer_Protocol(0xF005, code, sizeof code);
    ASSERT_FALSE(camera.chip().trace().entries().empty());
    EXPECT_EQ(camera.chip().trace()[0].unit, c.unit);
    EXPECT_EQ(camera.chip().trace()[0].selector, c.selector);
}

// Expected first transfer of function 0xF005 per chip: SPCA2281 uses unit 4, selector 1, and every
// other kind uses unit 3, with selector 3 or 5.
INSTANTIATE_TEST_SUITE_P(EveryChip, AccessCodeDispatch,
                         ::testing::Values(DispatchCase{ChipKind::SPCA2620, 3, 3}, DispatchCase{ChipKind::SPCA2650, 3, 5},
                                           DispatchCase{ChipKind::SPCA2282, 3, 5}, DispatchCase{ChipKind::SPCA2281, 4, 1},
                                           DispatchCase{ChipKind::SPCA2085, 3, 3}, DispatchCase{ChipKind::SPCA2092, 3, 3}));

TEST(CustomerDispatch, Function0xF000RunsOnlyWhereTheTableHasIt)
{
    for (ChipKind kind : {ChipKind::SPCA2620, ChipKind::SPCA2650, ChipKind::SPCA2281, ChipKind::SPCA2085}) {
        AnyChipCamera camera(kind, mx25l512Part());
        camera.detect();
        uint8_t packet[64] = {};
        void* done = camera.protocol->KAVR_Customer_Protocol(0xF000, packet, sizeof packet);
        // Only the SPCA2650 and SPCA2281 tables have a 0xF000 row; only they return non-null and
        // send traffic on unit 4, selector 28.
        const bool hasRow = kind == ChipKind::SPCA2650 || kind == ChipKind::SPCA2281;
        EXPECT_EQ(done != nullptr, hasRow) << chipName(kind);
        EXPECT_EQ(camera.chip().trace().of(4, 28).empty(), !hasRow) << chipName(kind);
    }
}

TEST(CustomerDispatch, NotEnabledIdsReturnNullWithoutATransfer)
{
    AnyChipCamera camera(ChipKind::SPCA2650, mx25l512Part());
    camera.detect();
    uint8_t data[16] = {};
    // With the default identification words, these function ids are not enabled, so both calls
    // return null before any transfer.
    EXPECT_EQ(camera.protocol->KAVR_Customer_Protocol(0x8000, data, 16), nullptr);
    EXPECT_EQ(camera.protocol->KAVR_Customer_Protocol(0xF005, data, 16), nullptr);
    EXPECT_EQ(camera.chip().trace().size(), 0u);
}

}  // namespace
