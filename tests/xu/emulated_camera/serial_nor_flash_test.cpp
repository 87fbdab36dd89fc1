/*
 * Tests SerialNorFlash, a model of an SPI NOR flash driven one byte at a time between select and
 * release. The Command helper sends one whole command and collects the answer by clocking out 0xFF
 * bytes. The tests cover identification, the write-enable rule, programming and erase, protection
 * and status writes. They also cover per-family opcodes, busy handling and bytes sent while the
 * flash is deselected.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "serial_nor_flash.h"

namespace {

// One command with the flash selected; returns what the flash drove back.
std::vector<uint8_t> Command(SerialNorFlash& flash, std::initializer_list<uint8_t> out, size_t answers = 0)
{
    std::vector<uint8_t> back;
    flash.select();
    for (uint8_t byte : out)
        flash.transfer(byte);
    // Answer bytes are clocked out only after every command byte has gone.
    for (size_t i = 0; i < answers; ++i)
        back.push_back(flash.transfer(0xFF));
    flash.release();
    return back;
}

void FinishOperation(SerialNorFlash& flash)
{
    // A one-byte status read; as the busy test shows, this read ends a pending erase or program,
    // so later commands are not ignored.
    Command(flash, {0x05}, 1);
}

TEST(SerialNorFlash, AnswersItsIdentificationCommands)
{
    SerialNorFlash flash(mx25l512Part());
    EXPECT_EQ(Command(flash, {0x9F}, 3), (std::vector<uint8_t>{0xC2, 0x20, 0x10}));
    EXPECT_EQ(Command(flash, {0x90, 0, 0, 0}, 3), (std::vector<uint8_t>{0xC2, 0x05, 0xC2}));
    EXPECT_EQ(Command(flash, {0xAB, 0, 0, 0}, 2), (std::vector<uint8_t>{0x05, 0x05}));
    flash.scriptIdentification({1, 2, 3, 4, 5, 6});
    EXPECT_EQ(Command(flash, {0x9F}, 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST(SerialNorFlash, ProgramsByAndSoAMissingEraseShows)
{
    SerialNorFlash flash(mx25l512Part());
    Command(flash, {0x06});
    Command(flash, {0x02, 0x00, 0x10, 0x00, 0x0F, 0xF0});
    FinishOperation(flash);
    Command(flash, {0x06});
    Command(flash, {0x02, 0x00, 0x10, 0x00, 0xF0, 0xFF});
    FinishOperation(flash);
    // Programming only clears bits: 0x0F then 0xF0 leaves 0x00, and 0xF0 then 0xFF leaves 0xF0,
    // which is what the read returns.
    EXPECT_EQ(Command(flash, {0x03, 0x00, 0x10, 0x00}, 2), (std::vector<uint8_t>{0x00, 0xF0}));

    Command(flash, {0x06});
    Command(flash, {0x20, 0x00, 0x1F, 0xFF});  // any address in the sector
    FinishOperation(flash);
    EXPECT_EQ(Command(flash, {0x03, 0x00, 0x10, 0x00}, 2), (std::vector<uint8_t>{0xFF, 0xFF}));
    ASSERT_EQ(flash.erases().size(), 1u);
    // 0x1FFF lies in the sector that starts at 0x1000, and the erase is logged under that start.
    EXPECT_EQ(flash.erases()[0].address, 0x1000u);
}

TEST(SerialNorFlash, NeedsWriteEnableForEveryEraseAndProgram)
{
    SerialNorFlash flash(mx25l512Part());
    // Without a prior 0x06 the program is dropped and counted, and the byte stays erased.
    Command(flash, {0x02, 0x00, 0x00, 0x00, 0x00});
    EXPECT_EQ(flash.bytes()[0], 0xFF);
    EXPECT_EQ(flash.refusedPrograms(), 1u);
    Command(flash, {0x06});
    EXPECT_EQ(flash.status() & SerialNorFlash::kWriteEnable, SerialNorFlash::kWriteEnable);
    Command(flash, {0x04});
    EXPECT_EQ(flash.status() & SerialNorFlash::kWriteEnable, 0);
}

TEST(SerialNorFlash, RefusesEraseAndProgramSilentlyWhileProtected)
{
    SerialNorFlash flash(mx25l512Part());
    flash.bytes()[0x3000] = 0x12;
    // Status 0x0C sets the protect bits. The erase is still logged, with done false and that
    // status, while the program leaves neither a record nor a change.
    flash.setStatus(0x0C);
    Command(flash, {0x06});
    Command(flash, {0x20, 0x00, 0x30, 0x00});
    Command(flash, {0x06});
    Command(flash, {0x02, 0x00, 0x30, 0x00, 0x00});
    EXPECT_EQ(flash.bytes()[0x3000], 0x12);
    ASSERT_EQ(flash.erases().size(), 1u);
    EXPECT_FALSE(flash.erases()[0].done);
    EXPECT_EQ(flash.erases()[0].statusOnArrival & SerialNorFlash::kProtectBits, 0x0C);
}

TEST(SerialNorFlash, StatusWriteNeedsWriteEnableOrTheSstEnable)
{
    SerialNorFlash mx(mx25l512Part());
    // The mx25l512Part takes a status write only after 0x06, while the sst25vf512Part also takes
    // it after its own 0x50.
    Command(mx, {0x01, 0x0C});
    EXPECT_EQ(mx.status(), 0x00) << "not enabled";
    Command(mx, {0x50});
    Command(mx, {0x01, 0x0C});
    EXPECT_EQ(mx.status(), 0x00) << "0x50 is unknown to this part";
    Command(mx, {0x06});
    Command(mx, {0x01, 0x0C});
    FinishOperation(mx);
    EXPECT_EQ(mx.status(), 0x0C);

    SerialNorFlash sst(sst25vf512Part());
    Command(sst, {0x50});
    Command(sst, {0x01, 0x0C});
    FinishOperation(sst);
    EXPECT_EQ(sst.status(), 0x0C);
}

TEST(SerialNorFlash, EachFamilyErasesWithItsOwnOpcodeAndIgnoresOthers)
{
    SerialNorFlash pmc(pm25ld512Part());
    pmc.bytes()[0] = 0x00;
    Command(pmc, {0x06});
    Command(pmc, {0x20, 0, 0, 0});
    EXPECT_EQ(pmc.bytes()[0], 0x00) << "0x20 is not this part's sector erase";
    EXPECT_TRUE(pmc.erases().empty());
    Command(pmc, {0x06});
    Command(pmc, {0xD7, 0, 0, 0});
    EXPECT_EQ(pmc.bytes()[0], 0xFF);
}

TEST(SerialNorFlash, FlagsEveryChipErase)
{
    SerialNorFlash flash(mx25l512Part());
    // Both chip-erase opcodes are counted even though no write enable came first.
    Command(flash, {0xC7});
    Command(flash, {0x60});
    EXPECT_EQ(flash.chipErases(), 2u);
}

TEST(SerialNorFlash, BusyIgnoresEverythingButItsStatusRead)
{
    SerialNorFlash flash(mx25l512Part());
    Command(flash, {0x06});
    Command(flash, {0x20, 0, 0, 0});
    EXPECT_TRUE(flash.busy());
    // While the flash is busy, 0x9F drives back 0xFF and the following 0x06 is ignored too, which
    // makes two.
    EXPECT_EQ(Command(flash, {0x9F}, 1), std::vector<uint8_t>{0xFF});
    Command(flash, {0x06});
    EXPECT_EQ(flash.ignoredWhileBusy(), 2u);
    EXPECT_EQ(Command(flash, {0x05}, 1)[0] & SerialNorFlash::kBusy, SerialNorFlash::kBusy);
    EXPECT_FALSE(flash.busy());
}

TEST(SerialNorFlash, BytesSentWhileNotSelectedAreLost)
{
    SerialNorFlash flash(mx25l512Part());
    // Without select the byte is lost and 0xFF comes back, so write enable stays clear.
    EXPECT_EQ(flash.transfer(0x06), 0xFF);
    flash.release();
    EXPECT_EQ(flash.status() & SerialNorFlash::kWriteEnable, 0);
}

}  // namespace
