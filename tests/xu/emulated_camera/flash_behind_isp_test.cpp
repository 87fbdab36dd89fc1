/*
 * Tests FlashBehindIsp, a flash model attached to an spca2620Chip ChipModel and driven through
 * unit 4 selectors. The command table is filled slot by slot: selector 7 picks the slot and
 * selector 8 stores its opcode. Selector 13 takes an erase address and 14 a memory address.
 * Selector 15 moves chunks of the configured length, 1024 in this rig.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include <linux/usb/video.h>

#include "chip_profiles.h"
#include "flash_behind_isp.h"

namespace {

struct IspWithFlash {
    IspWithFlash() : chip(spca2620Chip()), isp(mx25l512Part(), 1024) { isp.attach(chip); }
    int set(uint8_t selector, std::vector<uint8_t> bytes)
    {
        return chip.query(4, selector, UVC_SET_CUR, static_cast<uint16_t>(bytes.size()), bytes.data());
    }
    void loadSlot(uint8_t slot, uint8_t opcode)
    {
        set(7, {slot});
        set(8, {opcode});
    }
    ChipModel chip;
    FlashBehindIsp isp;
};

TEST(FlashBehindIsp, AnEmptyCommandTableReachesTheFlashAsIgnoredOpcodes)
{
    IspWithFlash rig;
    rig.isp.flash().bytes()[0x2000] = 0x00;
    // With no opcodes loaded, an erase request at 0x2000, sent low byte first, reaches the flash
    // as nothing it acts on.
    ASSERT_EQ(rig.set(13, {0x00, 0x20, 0x00, 0x00}), 0);
    EXPECT_TRUE(rig.isp.flash().erases().empty());
    EXPECT_EQ(rig.isp.flash().bytes()[0x2000], 0x00);

    // Loading write enable 0x06 and sector erase 0x20 into slots 4 and 6 makes the same request
    // erase the byte.
    rig.loadSlot(4, 0x06);
    rig.loadSlot(6, 0x20);
    ASSERT_EQ(rig.set(13, {0x00, 0x20, 0x00, 0x00}), 0);
    EXPECT_EQ(rig.isp.flash().bytes()[0x2000], 0xFF);
}

TEST(FlashBehindIsp, ProgramsAndReadsChunksAtTheMemoryAddress)
{
    IspWithFlash rig;
    rig.loadSlot(1, 0x03);
    rig.loadSlot(4, 0x06);
    rig.loadSlot(9, 0x02);
    rig.set(14, {0x00, 0x04, 0x00, 0x00});
    std::vector<uint8_t> chunk(1024, 0x5A);
    ASSERT_EQ(rig.chip.query(4, 15, UVC_SET_CUR, 1024, chunk.data()), 0);
    std::vector<uint8_t> back(1024, 0);
    ASSERT_EQ(rig.chip.query(4, 15, UVC_GET_CUR, 1024, back.data()), 0);
    EXPECT_EQ(back, chunk);
    EXPECT_EQ(rig.isp.flash().bytes()[0x400], 0x5A);
    // The byte just below 0x400 stays erased, so the chunk landed exactly at the memory address.
    EXPECT_EQ(rig.isp.flash().bytes()[0x3FF], 0xFF);
}

TEST(FlashBehindIsp, AnswersTheChunkLengthAndRefusesOtherSizes)
{
    IspWithFlash rig;
    rig.isp.setChunkLength(512);
    uint8_t length[2] = {};
    ASSERT_EQ(rig.chip.query(4, 15, UVC_GET_LEN, 2, length), 0);
    EXPECT_EQ(length[0] | (length[1] << 8), 512);
    std::vector<uint8_t> chunk(1024);
    EXPECT_EQ(rig.chip.query(4, 15, UVC_GET_CUR, 1024, chunk.data()), ENOBUFS);
}

TEST(FlashBehindIsp, StallsOnACommandSlotOutsideItsTable)
{
    IspWithFlash rig;
    // Slots 14 and 0 both lie outside the table, and the stall shows on the opcode write.
    rig.set(7, {14});
    EXPECT_EQ(rig.set(8, {0x06}), EPIPE);
    rig.set(7, {0});
    EXPECT_EQ(rig.set(8, {0x06}), EPIPE);
}

}  // namespace
