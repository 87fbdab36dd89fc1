/*
 * Exercises how an Extension_Unit_Base_Class pair recognises which chip it is talking to, and how
 * the factory turns that into a protocol object. initControl runs the chip probes in turn. Each
 * probe reads ISP registers 0x20FF, 0x2051 and 0x20D9 through two-phase transfers, looks the three
 * values up in its own table and sets the chip kind. It also logs the name of the probe that
 * answered. Each This_Is_Me probe is also tested alone against its table. Get_Extension_Unit
 * builds the matching protocol class and reads its identification, returns null with an error line
 * when nothing matches, and never closes the caller's descriptor.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <linux/usb/video.h>

#include "Extension_Unit_Class/Extension_Unit_SPCA2085_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2281_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2282_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2620_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_Factory.h"
#include "chip_profile.h"
#include "chip_profiles.h"
#include "emulated_xu_rig.h"
#include "log_capture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A chip whose ISP registers answer on unit 4 only (unit 3 has no register selectors of
// that length, so a probe there fails).
ChipProfile Unit4Chip(uint8_t a, uint8_t b, uint8_t c)
{
    // All five identification words are zero, and the three probed registers hold a, b and c in
    // that order.
    ChipProfile profile = basicChipProfile(4, {0, 0, 0, 0, 0});
    profile.ispRegisters = {{0x20FF, a}, {0x2051, b}, {0x20D9, c}};
    return profile;
}

// One detection scenario: the register values, whether the first probe is made to fail, the
// expected chip kind and the probe name expected in the log.
struct DetectionCase {
    const char* proves;
    uint8_t a, b, c;
    // The SPCA2650 probe's three reads fail, so later probes get their turn.
    bool firstProbeFails;
    uint32_t chip;
    const char* probeName;
};

class ChipDetection : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(ChipDetection, ProbesInOrderSetTheChipAndLogTheAnsweringProbe)
{
    const DetectionCase& c = GetParam();
    EmulatedXuRig rig(Unit4Chip(c.a, c.b, c.c));
    if (c.firstProbeFails)
        rig.chip.faults().failNext({4, 3, UVC_GET_CUR}, {EIO, EIO, EIO});
    LogCapture log;
    Extension_Unit_Base_Class pair(rig.fd);
    pair.init();
    ASSERT_EQ(pair.initControl(), 0) << c.proves;
    EXPECT_EQ(pair.Get_Pair_Chip(), c.chip) << c.proves;
    const std::string name = c.probeName;
    // The banner written by the answering probe: a CR LF, the quoted name, then the same name
    // between runs of asterisks. For example:
    // \r\n["KAVR_QA_2"]=*****************\tKAVR_QA_2\t*******************
    const std::string line = "\r\n[\"" + name + "\"]=*****************\t" + name + "\t*******************";
    EXPECT_NE(log.text().find(line), std::string::npos) << c.proves << "\n" << log.text();
}

// The expected log name is that of the probe that answered, not the chip's model name; for
// example, a chip of kind 0x101 found by the first probe logs KAVR_QA_2. The rows whose first
// probe fails show the later probes' own tables deciding.
INSTANTIATE_TEST_SUITE_P(
    Rows, ChipDetection,
    ::testing::Values(
        DetectionCase{"0x00 is an SPCA2650 whatever the others hold", 0x00, 0x77, 0x66, false, 0x105, "KAVR_QA_2"},
        DetectionCase{"0x04 is an SPCA2650", 0x04, 0, 0, false, 0x105, "KAVR_QA_2"},
        DetectionCase{"0xA8 on unit 4 is an SPCA2281 by the first probe", 0xA8, 0, 0, false, 0x101, "KAVR_QA_2"},
        DetectionCase{"0xC5 is an SPCA2092", 0xC5, 0, 0, false, 0x103, "KAVR_QA_2"},
        DetectionCase{"0xC9 is an SPCA2085", 0xC9, 0, 0, false, 0x102, "KAVR_QA_2"},
        DetectionCase{"0xD2 is an SPCA2620", 0xD2, 0, 0, false, 0x100, "KAVR_QA_2"},
        DetectionCase{"0xFF is an SPCA2282", 0xFF, 0, 0, false, 0x106, "KAVR_QA_2"},
        DetectionCase{"the SPCA2085 probe knows an SPCA2650 by 0x2051 = 0 and 0x20D9 = 2", 0x33, 0, 2, true, 0x105,
                      "KAV_QD_hd_2"},
        DetectionCase{"the SPCA2085 probe's own rows", 0xC5, 1, 0, true, 0x103, "KAV_QD_hd_2"},
        DetectionCase{"0xC9 with other registers falls to the SPCA2620 probe, not to the any-value row", 0xC9, 0, 2,
                      true, 0x102, "KAV_QF_1"},
        DetectionCase{"the SPCA2282 probe's own row", 0xFF, 0xFF, 0, true, 0x106, "KAVR_QC_chip_0"}),
    [](const ::testing::TestParamInfo<DetectionCase>& info) { return "Case" + std::to_string(info.index); });

TEST(ChipDetectionTraffic, FirstProbeReadsThreeRegistersOnUnit4AndLogsEachValue)
{
    EmulatedXuRig rig(Unit4Chip(0x00, 0x12, 0xAB));
    LogCapture log;
    Extension_Unit_Base_Class pair(rig.fd);
    pair.init();
    ASSERT_EQ(pair.initControl(), 0);
    // Register addresses go out on unit 4, selector 2, low byte first: 0x20FF becomes {0xFF,
    // 0x20}.
    EXPECT_EQ(rig.chip.trace().writes(4, 2), (std::vector<Bytes>{{0xFF, 0x20}, {0x51, 0x20}, {0xD9, 0x20}}));
    EXPECT_TRUE(rig.clock.pauses().empty()) << "register reads are two-phase transfers without pauses";
    // Each read value is logged as "\t this <address> <value>!" in lowercase hex, followed by the
    // answering probe's banner.
    EXPECT_EQ(log.text(),
              "\t this 20ff 00!\r\n\t this 2051 12!\r\n\t this 20d9 ab!\r\n"
              "\r\n[\"KAVR_QA_2\"]=*****************\tKAVR_QA_2\t*******************");
}

TEST(ChipDetectionTraffic, ChipAnsweringOnlyOnUnit3IsAnSpca2281FromTheSecondProbe)
{
    ChipProfile profile = basicChipProfile(3, {0, 0, 0, 0, 0});
    profile.ispRegisters = {{0x20FF, 0xA8}};
    EmulatedXuRig rig(profile);
    // Unit 4 carries only customer channels here: every register query there fails.
    Extension_Unit_Base_Class pair(rig.fd);
    pair.init();
    LogCapture log;
    ASSERT_EQ(pair.initControl(), 0);
    EXPECT_EQ(pair.Get_Pair_Chip(), 0x101u);
    EXPECT_NE(log.text().find("[\"KAV_QE_1\"]"), std::string::npos);
}

TEST(ChipDetectionTraffic, CameraOnWhichEveryTransferFailsIsNotRecognised)
{
    EmulatedXuRig rig(Unit4Chip(0x00, 0, 0));
    rig.chip.faults().failAlways({}, EIO);
    LogCapture log;
    Extension_Unit_Base_Class pair(rig.fd);
    pair.init();
    // With no probe matching, initControl returns -1 and the chip kind stays 0.
    EXPECT_EQ(pair.initControl(), -1);
    EXPECT_EQ(pair.Get_Pair_Chip(), 0u);
    // Three rounds of the same three register lines are logged, one round for each probe that
    // reads these registers, all showing 0xFE.
    EXPECT_EQ(log.text(), "\t this 20ff fe!\r\n\t this 2051 fe!\r\n\t this 20d9 fe!\r\n"
                          "\t this 20ff fe!\r\n\t this 2051 fe!\r\n\t this 20d9 fe!\r\n"
                          "\t this 20ff fe!\r\n\t this 2051 fe!\r\n\t this 20d9 fe!\r\n")
        << "unread registers keep the preset 0xFE, which no row names";
}

// A single probe run alone on one chip: the probe function, the three register values, whether it
// matches and the kind it should set.
struct ProbeCase {
    const char* proves;
    bool (*probe)(Extension_Unit_Base_Class*);
    uint8_t a, b, c;
    bool matches;
    uint32_t chip;
};

class SingleProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(SingleProbe, DecidesByItsTableAndLeavesTheKindAloneWithoutAMatch)
{
    const ProbeCase& c = GetParam();
    EmulatedXuRig rig(Unit4Chip(c.a, c.b, c.c));
    Extension_Unit_Base_Class pair(rig.fd);
    pair.init();
    // 0x777 is a marker value: a probe that finds no row must leave it untouched.
    pair.ChipType = 0x777;
    EXPECT_EQ(c.probe(&pair), c.matches) << c.proves;
    EXPECT_EQ(pair.ChipType, c.matches ? c.chip : 0x777u) << c.proves;
}

// The SPCA2085 probe also has a row for 0x2051 = 0 and 0x20D9 = 2 that yields kind 0x105, but 0xC9
// with those values does not match it. The SPCA2281 probe reads unit 3, so a unit-4 chip never
// matches it.
INSTANTIATE_TEST_SUITE_P(
    Tables, SingleProbe,
    ::testing::Values(
        ProbeCase{"SPCA2085 probe: 0xC9 1 0", Extension_Unit_SPCA2085_Protocol::This_Is_Me, 0xC9, 1, 0, true, 0x102},
        ProbeCase{"SPCA2085 probe: 0xD2 0 0", Extension_Unit_SPCA2085_Protocol::This_Is_Me, 0xD2, 0, 0, true, 0x100},
        ProbeCase{"SPCA2085 probe: 0xC9 never falls to the any-value row", Extension_Unit_SPCA2085_Protocol::This_Is_Me, 0xC9, 0, 2, false, 0},
        ProbeCase{"SPCA2085 probe: 0xD2 0 2 has no row", Extension_Unit_SPCA2085_Protocol::This_Is_Me, 0xD2, 0, 2, false, 0},
        ProbeCase{"SPCA2085 probe: 0xFF has no row of its own there", Extension_Unit_SPCA2085_Protocol::This_Is_Me, 0xFF, 0, 2, true, 0x105},
        ProbeCase{"SPCA2282 probe: 0xFF 0xFF 0", Extension_Unit_SPCA2282_Protocol::This_Is_Me, 0xFF, 0xFF, 0, true, 0x106},
        ProbeCase{"SPCA2282 probe: 0xFF never falls to the any-value row", Extension_Unit_SPCA2282_Protocol::This_Is_Me, 0xFF, 0, 2, false, 0},
        ProbeCase{"SPCA2282 probe: any other value, 0 and 2", Extension_Unit_SPCA2282_Protocol::This_Is_Me, 0x10, 0, 2, true, 0x105},
        ProbeCase{"SPCA2620 probe decides on 0x20FF alone", Extension_Unit_SPCA2620_Protocol::This_Is_Me, 0xC5, 9, 9, true, 0x103},
        ProbeCase{"SPCA2620 probe: 0x00 has no row", Extension_Unit_SPCA2620_Protocol::This_Is_Me, 0x00, 0, 0, false, 0},
        ProbeCase{"SPCA2281 probe asks unit 3, where this chip has no registers", Extension_Unit_SPCA2281_Protocol::This_Is_Me, 0xA8, 0, 0, false,
                  0}),
    [](const ::testing::TestParamInfo<ProbeCase>& info) { return "Case" + std::to_string(info.index); });

TEST(ProtocolFactory, NoChipAnsweredGivesNullAndTheUnknownErrorLine)
{
    EmulatedXuRig rig(Unit4Chip(0x00, 0, 0));
    rig.chip.faults().failAlways({}, EIO);
    LogCapture log;
    // With every transfer failing, the factory returns null and its last log line reports an
    // unknown mate.
    EXPECT_EQ(Get_Extension_Unit(rig.fd), nullptr);
    const std::string text = log.text();
    const std::string line = "\r\n\t\t Protocol mate unknown error\r\n";
    ASSERT_GE(text.size(), line.size());
    EXPECT_EQ(text.substr(text.size() - line.size()), line) << "the line ends the detection's log";
    // The factory must not close the descriptor it was given.
    EXPECT_EQ(rig.platform.openDescriptors().count(rig.fd), 1u) << "the descriptor stays the caller's";
}

}  // namespace

namespace {

// One chip for the factory test: the profile builder that takes the five identification words, and
// the model name This_is should report.
struct FactoryRow {
    const char* chip;
    ChipProfile (*profile)(std::array<uint16_t, 5>);
    const char* modelName;
};

class ProtocolFactoryRows : public ::testing::TestWithParam<FactoryRow> {};

TEST_P(ProtocolFactoryRows, MakesTheChipsClassDetectsItsFlashAndReadsItsIdentification)
{
    const FactoryRow& row = GetParam();
    // kAllCapabilities is passed as the five identification words, which are read back through
    // Get_Customer below.
    EmulatedXuRig rig(row.profile(kAllCapabilities));
    LogCapture log;
    Extension_Unit_Base_Protocol* protocol = Get_Extension_Unit(rig.fd);
    ASSERT_NE(protocol, nullptr) << row.chip;
    EXPECT_STREQ(protocol->This_is(), row.modelName);
    EXPECT_EQ(protocol->Get_Customer(), 0x0100u) << "the identification was read";
    EXPECT_NE(log.text().find(std::string("\r\n\t\t Protocol mate ") + row.modelName + "\r\n"), std::string::npos);
    // At least one query went to selector 4 on the chip's ISP unit, which is where the
    // identification words are read.
    EXPECT_GT(rig.chip.trace().of(rig.chip.profile().ispUnit, 4).size(), 0u) << "sensor words asked";
    // Delete_Extension_Unit frees the protocol object, and the descriptor must still be open
    // afterwards.
    Delete_Extension_Unit(protocol);
    EXPECT_EQ(rig.platform.openDescriptors().count(rig.fd), 1u) << "deleting the protocol leaves the descriptor";
}

INSTANTIATE_TEST_SUITE_P(Chips, ProtocolFactoryRows,
                         ::testing::Values(FactoryRow{"SPCA2620", spca2620Chip, "KAV_QF_1"},
                                           FactoryRow{"SPCA2650", spca2650Chip, "KAVR_QA_2"},
                                           FactoryRow{"SPCA2282", spca2282Chip, "KAVR_QB_twins"},
                                           FactoryRow{"SPCA2281", spca2281Chip, "KAV_QE_1"},
                                           FactoryRow{"SPCA2085", spca2085Chip, "KAV_QD_hd_1"},
                                           FactoryRow{"SPCA2092", spca2092Chip, "KAV_QD_hd_2"}),
                         [](const ::testing::TestParamInfo<FactoryRow>& info) { return info.param.chip; });

}  // namespace
