/*
 * Checks the exact register steps each chip's protocol class sends for its flash status sequences,
 * listed by chip, operation and flash family. The expected lists are built by concatenating the
 * building-block step lists below with the helpers' operator+. Each case runs on a fresh
 * FlashCameraRig whose family is forced with setFamily. The rig's trace is then filtered to the
 * chip's extension unit, and the resulting steps, pauses and end time are compared against the
 * case.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Extension_Unit_Class/Extension_Unit_SPCA2085_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2092_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2281_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2282_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2650_Protocol.h"
#include "chip_profiles.h"
#include "exposed_chip.h"
#include "flash_camera_rig.h"
#include "log_capture.h"
#include "register_steps.h"

namespace {

using Steps = std::vector<SeenStep>;

// The building blocks, spelled out as the flash expects them.
const Steps kStatusRead = {Wr(0x2020, 0x80), Wr(0x2025, 0x00), Wr(0x2022, 0x05), Rd(0x2021),
                           Rd(0x2023),       Rd(0x2021),       Rd(0x2024),       Wr(0x2025, 0x02)};
// One framed command byte: select, send c, read back once, release. The Command(0x50) and
// Command(0x06) forms are what separate kUnprotectStatusEnable from kUnprotectWriteEnable.
Steps Command(uint8_t c)
{
    return {Wr(0x2020, 0x80), Wr(0x2025, 0x00), Wr(0x2022, c), Rd(0x2021), Wr(0x2025, 0x02)};
}
// Like Command, but sends the byte 0x01 and then the value s, with one read of 0x2021 after each
// write.
Steps StatusWrite(uint8_t s)
{
    return {Wr(0x2020, 0x80), Wr(0x2025, 0x00), Wr(0x2022, 0x01), Rd(0x2021), Wr(0x2022, s), Rd(0x2021), Wr(0x2025, 0x02)};
}
// Unlike the other blocks, this one writes 0x2022 with 0x04 before clearing 0x2025. It then reads
// three bytes, each byte taking four reads.
Steps Identification()
{
    Steps s = {Wr(0x2020, 0x80), Wr(0x2022, 0x04), Rd(0x2021), Wr(0x2025, 0x00), Wr(0x2022, 0x9F)};
    for (int i = 0; i < 3; ++i)
        s = s + Steps{Rd(0x2023), Rd(0x2021), Rd(0x2024), Rd(0x2021)};
    return s + Steps{Wr(0x2025, 0x02)};
}
// Each of these three sequences reads the status, sends one command, writes a status value, and
// reads the status again. Only the command byte and the written value differ between them.
const Steps kUnprotectStatusEnable = kStatusRead + Command(0x50) + StatusWrite(0x00) + kStatusRead;
const Steps kUnprotectWriteEnable = kStatusRead + Command(0x06) + StatusWrite(0x00) + kStatusRead;
const Steps kProtect = kStatusRead + Command(0x50) + StatusWrite(0x0C) + kStatusRead;
// A 27-step list on the 0x2C2x registers, used for the non-SST families on the SPCA2650 class.
// StatusSequenceEffect shows that it clears the protect bits of an MX part.
const Steps kEngine = {
    Wr(0x2C25, 0x10), Wr(0x2C24, 0x9F), Wr(0x2C26, 0x03), Wr(0x2C27, 0x00), Wr(0x2C2A, 0x00), Wr(0x2C25, 0x01),
    Rd(0x2C25),       Rd(0x2C24),       Rd(0x2C24),       Rd(0x2C24),       Wr(0x2C25, 0x10), Wr(0x2C24, 0x06),
    Wr(0x2C26, 0x00), Wr(0x2C27, 0x00), Wr(0x2C2A, 0x00), Wr(0x2C25, 0x01), Rd(0x2C25),       Wr(0x2C25, 0x10),
    Wr(0x2C24, 0x01), Wr(0x2C24, 0x00), Wr(0x2C24, 0x05), Wr(0x2C26, 0x01), Wr(0x2C27, 0x00), Wr(0x2C2B, 0x01),
    Wr(0x2C2C, 0x00), Wr(0x2C2A, 0x01), Wr(0x2C25, 0x01)};
// Framing reads that surround the SST download sequence and make up the whole SPCA2085 read
// sequence.
const Steps kOpening = {Rd(0x20DA), Rd(0x20D9)};
const Steps kClosing = {Rd(0x041B), Rd(0x04D2), Wr(0x2091, 0x54), Rd(0x2051)};
const Steps kNothing = {};

enum class Chip { C2650, C2282, C2281, C2085, C2092 };
enum class Op { Read, Write, Download };

struct SequenceCase {
    const char* name;
    Chip chip;
    Op op;
    uint8_t family;
    Steps expected;
};
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

// Runs one sequence on a fresh camera of the case's chip; gives the rig's trace and clock.
struct Ran {
    Steps steps;
    std::vector<uint64_t> pauses;
    int32_t result;
    uint64_t endUs;
};

// The flash part is always an MX part here; only the forced family chooses the sequence.
template <class P>
Ran Run(const ChipProfile& profile, uint8_t unit, Op op, uint8_t family, bool failEverything = false)
{
    FlashCameraRig<ExposedChip<P>> rig(profile, mx25l512Part());
    rig.protocol->setFamily(family);
    // An empty filter with EPIPE makes every transfer fail, so a test can check that the sequence
    // keeps going instead of stopping.
    if (failEverything)
        rig.chip().faults().failAlways({}, EPIPE);
    // If no branch assigns the result, -99 stays in it, so a call that never ran cannot pass as 0.
    int32_t result = -99;
    // Any class that is, or derives from, the SPCA2085 protocol is driven through Read_Flash_Reg
    // alone, whatever the case's op says.
    if constexpr (std::is_base_of_v<Extension_Unit_SPCA2085_Protocol, P>) {
        result = rig.protocol->Read_Flash_Reg();
    } else {
        switch (op) {
        case Op::Read: result = rig.protocol->Read_Flash_Reg(); break;
        case Op::Write: result = rig.protocol->Write_Flash_Reg(); break;
        case Op::Download: result = rig.protocol->DownLoad_Flash_Reg(); break;
        }
    }
    // Only steps on the given unit are kept, so traffic on other units cannot pad the comparison.
    return {registerSteps(rig.chip().trace(), unit), rig.xu.clock.pauses(), result, rig.xu.clock.nowUs()};
}

Ran RunCase(const SequenceCase& c, bool failEverything = false)
{
    switch (c.chip) {
    case Chip::C2650: return Run<Extension_Unit_SPCA2650_Protocol>(spca2650Chip(), 4, c.op, c.family, failEverything);
    case Chip::C2282: return Run<Extension_Unit_SPCA2282_Protocol>(spca2282Chip(), 4, c.op, c.family, failEverything);
    // The SPCA2281 class talks on unit 3; the others all use unit 4.
    case Chip::C2281: return Run<Extension_Unit_SPCA2281_Protocol>(spca2281Chip(), 3, c.op, c.family, failEverything);
    case Chip::C2085: return Run<Extension_Unit_SPCA2085_Protocol>(spca2085Chip(), 4, c.op, c.family, failEverything);
    case Chip::C2092: return Run<Extension_Unit_SPCA2092_Protocol>(spca2092Chip(), 4, c.op, c.family, failEverything);
    }
    // This line is only reached for a value outside the enum.
    return {};
}

class StatusSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(StatusSequence, SendsItsStepListWithFiveMillisecondsAfterEveryStep)
{
    const SequenceCase& c = GetParam();
    const Ran ran = RunCase(c);
    EXPECT_EQ(ran.result, 0);
    EXPECT_EQ(ran.steps, c.expected);
    // Register steps are two-phase transfers (no pause of their own): the pauses are the
    // sequence's, one after every step, the last included, none before the first.
    EXPECT_EQ(ran.pauses, std::vector<uint64_t>(c.expected.size(), 5000));
    // Timestamps start at zero and advance 5000 µs per step. For kStatusRead's 8 steps, step 7
    // comes at 35000 µs and endUs is 40000 µs.
    for (size_t i = 0; i < ran.steps.size(); ++i)
        EXPECT_EQ(ran.steps[i].timeUs, 5000 * i) << "step " << i;
    EXPECT_EQ(ran.endUs, 5000 * c.expected.size());
}

// Even with every transfer failing, the sequence issues all of its steps, pauses after each one,
// and returns 0.
TEST_P(StatusSequence, GoesOnThroughFailedTransfersAndStillAnswersZero)
{
    const SequenceCase& c = GetParam();
    const Ran ran = RunCase(c, true);
    EXPECT_EQ(ran.result, 0);
    EXPECT_EQ(ran.steps.size(), c.expected.size());
    EXPECT_EQ(ran.pauses.size(), c.expected.size());
}

// Short aliases that keep the case tables readable; UNKNOWN maps to the library's SF_UNKNOW.
constexpr uint8_t PMC = SF_PMC, SST = SF_SST, MX = SF_MX, EON = SF_EON, AMIC = SF_AMIC, MX32 = SF_MX32,
                  UNKNOWN = SF_UNKNOW;

// SST reads protect and SST writes unprotect. PMC, MX and MX32 get the engine list for every op.
// Any other family value, 7 and 200 included, sends nothing. The SPCA2282 rows expect the same
// lists as the SPCA2650.
INSTANTIATE_TEST_SUITE_P(
    Spca2650, StatusSequence,
    ::testing::Values(
        SequenceCase{"ReadPmcEngine", Chip::C2650, Op::Read, PMC, kEngine},
        SequenceCase{"ReadMxEngine", Chip::C2650, Op::Read, MX, kEngine},
        SequenceCase{"ReadMx32Engine", Chip::C2650, Op::Read, MX32, kEngine},
        SequenceCase{"ReadSstProtects", Chip::C2650, Op::Read, SST, kProtect},
        SequenceCase{"WritePmcEngine", Chip::C2650, Op::Write, PMC, kEngine},
        SequenceCase{"WriteMxEngine", Chip::C2650, Op::Write, MX, kEngine},
        SequenceCase{"WriteMx32Engine", Chip::C2650, Op::Write, MX32, kEngine},
        SequenceCase{"WriteSstUnprotects", Chip::C2650, Op::Write, SST, kUnprotectStatusEnable},
        SequenceCase{"DownloadPmcEngine", Chip::C2650, Op::Download, PMC, kEngine},
        SequenceCase{"DownloadMxEngine", Chip::C2650, Op::Download, MX, kEngine},
        SequenceCase{"DownloadMx32Engine", Chip::C2650, Op::Download, MX32, kEngine},
        SequenceCase{"DownloadSstFramedUnprotect", Chip::C2650, Op::Download, SST,
                     kOpening + kUnprotectStatusEnable + kClosing},
        SequenceCase{"ReadEonNothing", Chip::C2650, Op::Read, EON, kNothing},
        SequenceCase{"WriteAmicNothing", Chip::C2650, Op::Write, AMIC, kNothing},
        SequenceCase{"DownloadUnknownNothing", Chip::C2650, Op::Download, UNKNOWN, kNothing},
        SequenceCase{"ReadFamily7Nothing", Chip::C2650, Op::Read, 7, kNothing},
        SequenceCase{"WriteFamily200Nothing", Chip::C2650, Op::Write, 200, kNothing},
        SequenceCase{"Spca2282ReadSstAsSpca2650", Chip::C2282, Op::Read, SST, kProtect},
        SequenceCase{"Spca2282DownloadMxAsSpca2650", Chip::C2282, Op::Download, MX, kEngine}));

// Only PMC reads identify the flash, then read 0x0700 to 0x0703. SST reads protect. Non-SST writes
// use the 0x06 command form, while SST writes use the 0x50 form.
INSTANTIATE_TEST_SUITE_P(
    Spca2281, StatusSequence,
    ::testing::Values(
        SequenceCase{"ReadPmcIdentification", Chip::C2281, Op::Read, PMC,
                     Steps{Rd(0x20D0)} + Identification() + Steps{Rd(0x0700), Rd(0x0701), Rd(0x0702), Rd(0x0703)}},
        SequenceCase{"ReadSstProtects", Chip::C2281, Op::Read, SST, kProtect},
        SequenceCase{"ReadMxLeavesTheFlashAlone", Chip::C2281, Op::Read, MX, kNothing},
        SequenceCase{"ReadMx32LeavesTheFlashAlone", Chip::C2281, Op::Read, MX32, kNothing},
        SequenceCase{"ReadEonNothing", Chip::C2281, Op::Read, EON, kNothing},
        SequenceCase{"WritePmcWriteEnableForm", Chip::C2281, Op::Write, PMC, kUnprotectWriteEnable},
        SequenceCase{"WriteMxWriteEnableForm", Chip::C2281, Op::Write, MX, kUnprotectWriteEnable},
        SequenceCase{"WriteMx32WriteEnableForm", Chip::C2281, Op::Write, MX32, kUnprotectWriteEnable},
        SequenceCase{"WriteSstStatusEnableForm", Chip::C2281, Op::Write, SST, kUnprotectStatusEnable},
        SequenceCase{"WriteUnknownNothing", Chip::C2281, Op::Write, UNKNOWN, kNothing}));

// PMC and MX reads send only the framing reads; SST, MX32 and EON send nothing. The SPCA2092 row
// is expected to match the SPCA2085 one.
INSTANTIATE_TEST_SUITE_P(
    Spca2085, StatusSequence,
    ::testing::Values(SequenceCase{"ReadPmcFramings", Chip::C2085, Op::Read, PMC, kOpening + kClosing},
                      SequenceCase{"ReadMxFramings", Chip::C2085, Op::Read, MX, kOpening + kClosing},
                      SequenceCase{"ReadSstNothing", Chip::C2085, Op::Read, SST, kNothing},
                      SequenceCase{"ReadMx32Nothing", Chip::C2085, Op::Read, MX32, kNothing},
                      SequenceCase{"ReadEonNothing", Chip::C2085, Op::Read, EON, kNothing},
                      SequenceCase{"Spca2092AsSpca2085", Chip::C2092, Op::Read, MX, kOpening + kClosing}));

// EON sends no steps, yet the name still appears twice in the log: once on entry and once on exit.
TEST(StatusSequenceLog, Spca2650NamesItselfOnEntryAndExitEvenWithoutSteps)
{
    FlashCameraRig<ExposedChip<Extension_Unit_SPCA2650_Protocol>> rig(spca2650Chip(), mx25l512Part());
    rig.protocol->setFamily(SF_EON);
    LogCapture log;
    rig.protocol->Write_Flash_Reg();
    const std::string text = log.text();
    const std::string name = "-Write_Flash_Reg\r\n";
    const size_t first = text.find(name);
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find(name, first + 1), std::string::npos) << text;
    // Calling rfind at position 0 tests whether the captured text starts with "\r\n ".
    EXPECT_EQ(text.rfind("\r\n ", 0), 0u) << "a trace line";
}

TEST(StatusSequenceLog, Spca2085WritesNoTraceLine)
{
    FlashCameraRig<ExposedChip<Extension_Unit_SPCA2085_Protocol>> rig(spca2085Chip(), mx25l512Part());
    rig.protocol->setFamily(SF_MX);
    LogCapture log;
    rig.protocol->Read_Flash_Reg();
    EXPECT_EQ(log.text(), "");
}

// What the sequences do to the flash.
TEST(StatusSequenceEffect, SstProtectThenUnprotectMovesTheBlockProtectBits)
{
    // The real SST part lets the test observe the bits the two sequences leave in the status
    // register.
    FlashCameraRig<ExposedChip<Extension_Unit_SPCA2650_Protocol>> rig(spca2650Chip(), sst25vf512Part());
    rig.protocol->setFamily(SF_SST);
    rig.protocol->Read_Flash_Reg();
    EXPECT_EQ(rig.flash().status() & 0x0C, 0x0C);
    rig.protocol->Write_Flash_Reg();
    // The wider 0x1C mask also checks that the unprotect write leaves the third status bit clear.
    EXPECT_EQ(rig.flash().status() & 0x1C, 0x00);
}

TEST(StatusSequenceEffect, TransferEngineClearsProtectionOfAnMxFlash)
{
    FlashCameraRig<ExposedChip<Extension_Unit_SPCA2650_Protocol>> rig(spca2650Chip(), mx25l512Part());
    // Setting the status to 0x0C first makes the part start protected, so the check below shows
    // that the engine sequence cleared the protection.
    rig.flash().setStatus(0x0C);
    rig.protocol->setFamily(SF_MX);
    rig.protocol->DownLoad_Flash_Reg();
    EXPECT_EQ(rig.flash().status() & SerialNorFlash::kProtectBits, 0);
}

}  // namespace
