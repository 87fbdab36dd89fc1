// Reading and writing the descriptor block of well-formed images of the four chips, the
// comparison of two blocks, and the image checks.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "descriptor_images.h"
#include "output_capture.h"

#include "firmware/ISP_Class/Class2088/Firmware_Massage_2088_class_usb_des.h"
#include "firmware/ISP_Class/Class2092/Firmware_Massage_2092_class_usb_des.h"
#include "firmware/ISP_Class/Class2610/Firmware_Massage_2610_class_usb_des.h"
#include "firmware/ISP_Class/Class2650/Firmware_Massage_2650_class_usb_des.h"

namespace {

using namespace firmware_images;
using Des2610 = Firmware_Massage_2610_class_usb_des;
using Des2092 = Firmware_Massage_2092_class_usb_des;
using Des2088 = Firmware_Massage_2088_class_usb_des;
using Des2650 = Firmware_Massage_2650_class_usb_des;

// One chip's operations and generator, for the tests that hold for all four.
struct Chip {
    const char* name;
    Image (*make)(const Identity&);
    int32_t (*read)(uint8_t*, Usb_Dev_Setting&);
    int32_t (*write)(uint8_t*, const Usb_Dev_Setting&);
    Operate_Error_Enum (*setProduct)(Usb_Dev_Setting&, const FW_STR&, FW_STR&);
    Operate_Error_Enum (*setVid)(Usb_Dev_Setting&, const uint16_t&);
    // The block comparison is taken by pointer, unlike the reader and writer, which take the block
    // by reference.
    bool (*compare)(pUsb_Dev_Setting, pUsb_Dev_Setting);
};

// The order matters: NewIdsReachTheSuperSpeedRecordOf2610Only takes entries 1 to 3 as the chips
// other than the 2610.
const Chip Chips[] = {
    {"2610", Make_2610, Des2610::SettingAchieve, Des2610::SettingWrite, Des2610::setProduct, Des2610::setVid,
     Des2610::settingAttributeCmp},
    {"2092", Make_2092, Des2092::SettingAchieve, Des2092::SettingWrite, Des2092::setProduct, Des2092::setVid,
     Des2092::settingAttributeCmp},
    {"2088", Make_2088, Des2088::SettingAchieve, Des2088::SettingWrite, Des2088::setProduct, Des2088::setVid,
     Des2088::settingAttributeCmp},
    {"2650", Make_2650, Des2650::SettingAchieve, Des2650::SettingWrite, Des2650::setProduct, Des2650::setVid,
     Des2650::settingAttributeCmp},
};

Usb_Dev_Setting Zero_Setting()
{
    Usb_Dev_Setting set;
    // A zeroed block makes any field the reader does not set read as 0, which several tests check.
    std::memset(&set, 0, sizeof set);
    return set;
}

// Writing prints two trace lines for the 2650; keep them out of the test output.
int32_t Quiet_Write(const Chip& chip, uint8_t* image, const Usb_Dev_Setting& set)
{
    OutputCapture capture;
    int32_t result = chip.write(image, set);
    capture.finish();
    return result;
}

TEST(FirmwareLayouts, ReadersFindTheIdentityOfEveryChip)
{
    Identity id;
    for (const Chip& chip : Chips) {
        SCOPED_TRACE(chip.name);
        Image image = chip.make(id);
        Usb_Dev_Setting set = Zero_Setting();
        ASSERT_EQ(chip.read(image.bytes.data(), set), 0);
        // The 2610 getters read only the block, so they decode the block of every chip. Every
        // image made from a default Identity must give these values.
        EXPECT_EQ(Des2610::getVid(set, nullptr), 0x0C45);
        EXPECT_EQ(Des2610::getPid(set, nullptr), 0x6366);
        EXPECT_EQ(Des2610::getBcd(set, nullptr), 0x0100);
        EXPECT_EQ(Des2610::getManufacturer(set, nullptr), "Korvell");
        EXPECT_EQ(Des2610::getProduct(set, nullptr), "Stereo Fisheye");
        EXPECT_EQ(Des2610::getSerialNumber(set, nullptr), "SN0099");
        // The unary plus passes a copy of the field's value to EXPECT_EQ, which takes its
        // arguments by reference.
        EXPECT_EQ(+set.s_Addr.Usb_Dev, image.deviceRecord);
    }
}

TEST(FirmwareLayouts, OffsetsAndLimitsOfTheAddressListImages)
{
    Image image = Make_2610();
    Usb_Dev_Setting set = Zero_Setting();
    ASSERT_EQ(Des2610::SettingAchieve(image.bytes.data(), set), 0);
    // The 2610 address list starts at 0x0100. The reader records where the device record and the
    // three string records sit.
    EXPECT_EQ(+set.s_Addr.Addr_List, 0x0100);
    EXPECT_EQ(+set.s_Addr.Usb_Dev, 0x0420u);
    EXPECT_EQ(+set.s_Addr.iManufacturer, 0x0510u);
    EXPECT_EQ(+set.s_Addr.iProduct, 0x0590u);
    EXPECT_EQ(+set.s_Addr.iSerialNumber, 0x0550u);
    // Strings 1 and 3 have 50-byte slots; string 2's reaches to string 4's record at 0x05F0.
    EXPECT_EQ(+set.s_Str_Limit.iManufacturer, 48);
    // The product slot runs to the next record at 0x05F0, so 0x05F0 - 0x0590 = 96 bytes, less 2
    // for the header, gives a limit of 94.
    EXPECT_EQ(+set.s_Str_Limit.iProduct, 0x05F0 - 0x0590 - 2);
    EXPECT_EQ(+set.s_Str_Limit.iSerialNumber, 48);
    // String 2's length is the 96-byte distance to the next record, while index 11 and index 0
    // both give 0.
    EXPECT_EQ(Des2610::Str_Length(image.bytes.data(), set, 2), 0x60u);
    EXPECT_EQ(Des2610::Str_Length(image.bytes.data(), set, 11), 0u);
    EXPECT_EQ(Des2610::Str_Length(image.bytes.data(), set, 0), 0u);

    Image image2092 = Make_2092();
    set = Zero_Setting();
    ASSERT_EQ(Des2092::SettingAchieve(image2092.bytes.data(), set), 0);
    // The 2092 list starts at 0x0200 and its product slot limit is 62, so the 30-character text
    // fits and 31 characters do not.
    EXPECT_EQ(+set.s_Addr.Addr_List, 0x0200);
    EXPECT_EQ(+set.s_Addr.iProduct, 0x0580u);
    EXPECT_EQ(+set.s_Str_Limit.iProduct, 62);
}

TEST(FirmwareLayouts, StringOneOf2610HasLimit48WhateverSurroundsIt)
{
    Image image = Make_2610();
    // Move string 1's record far from everything else.
    Put_String_Record(image.bytes, 0x2000, "Moved");
    // Entries in the 2610 list are big-endian 16-bit offsets, with string n's entry at position 20
    // + n. Here string 1's entry is pointed at the moved record.
    Put_BE16(image.bytes, 0x0100 + 2 * 21, 0x2000);
    Usb_Dev_Setting set = Zero_Setting();
    ASSERT_EQ(Des2610::SettingAchieve(image.bytes.data(), set), 0);
    // The 2610 limit for string 1 stays 48 even though the moved record is far from any other. The
    // getter follows the new offset.
    EXPECT_EQ(+set.s_Str_Limit.iManufacturer, 48);
    EXPECT_EQ(Des2610::getManufacturer(set, nullptr), "Moved");
}

TEST(FirmwareLayouts, SlotOf2092StringFourReachesStringFive)
{
    Identity id;
    id.iManufacturer = 4;
    Image image = Make_2092(id);
    Put_String_Record(image.bytes, 0x1200, "Four");
    Put_String_Record(image.bytes, 0x1240, "Five");
    // In the 2092 list string n's entry is at position 16 + n. String 4's slot runs to string 5's
    // record: 0x1240 - 0x1200 = 64, minus 2, gives 62.
    Put_BE16(image.bytes, 0x0200 + 2 * (16 + 4), 0x1200);
    Put_BE16(image.bytes, 0x0200 + 2 * (16 + 5), 0x1240);
    Usb_Dev_Setting set = Zero_Setting();
    ASSERT_EQ(Des2092::SettingAchieve(image.bytes.data(), set), 0);
    EXPECT_EQ(+set.s_Str_Limit.iManufacturer, 62);
    FW_STR error;
    EXPECT_EQ(Des2092::setManufacturer(set, std::string(30, 'x'), error), NoError);
    EXPECT_EQ(Des2092::setManufacturer(set, std::string(31, 'x'), error), LengthOverflow);
}

TEST(FirmwareLayouts, ReadAndWrittenWithoutEditsTheImageIsUnchanged)
{
    for (const Chip& chip : Chips) {
        SCOPED_TRACE(chip.name);
        Image image = chip.make(Identity());
        std::vector<uint8_t> original = image.bytes;
        Usb_Dev_Setting set = Zero_Setting();
        ASSERT_EQ(chip.read(image.bytes.data(), set), 0);
        ASSERT_EQ(Quiet_Write(chip, image.bytes.data(), set), 0);
        // A read followed by an unedited write must reproduce the image exactly, so the writer
        // changes no byte the reader did not take.
        EXPECT_EQ(Differences(original, image.bytes), std::vector<uint32_t>());
    }
}

TEST(FirmwareLayouts, EditedProductChangesOnlyItsRecord)
{
    for (const Chip& chip : Chips) {
        SCOPED_TRACE(chip.name);
        Image image = chip.make(Identity());
        std::vector<uint8_t> original = image.bytes;
        Usb_Dev_Setting set = Zero_Setting();
        ASSERT_EQ(chip.read(image.bytes.data(), set), 0);
        FW_STR error;
        ASSERT_EQ(chip.setProduct(set, "Rig", error), NoError);
        ASSERT_EQ(Quiet_Write(chip, image.bytes.data(), set), 0);

        Usb_Dev_Setting again = Zero_Setting();
        ASSERT_EQ(chip.read(image.bytes.data(), again), 0);
        EXPECT_EQ(Des2610::getProduct(again, nullptr), "Rig");
        EXPECT_EQ(Des2610::getManufacturer(again, nullptr), "Korvell");
        // "Rig" in place of "Stereo Fisheye": the lengths and the first four units change.
        uint32_t start = 0, end = 0;
        if (std::string(chip.name) == "2650") {
            start = 0x31A02;
            end = 0x31A02 + 8;
        } else {
            start = set.s_Addr.iProduct;
            end = start + 4 + 8;
        }
        for (uint32_t offset : Differences(original, image.bytes)) {
            bool lengthByte = std::string(chip.name) == "2650" && (offset == 0x30E55 || offset == 0x31A00);
            bool inRecord = offset >= start && offset < end;
            EXPECT_TRUE(lengthByte || inRecord) << std::hex << offset;
        }
        // At least one byte must differ, so an empty difference list cannot pass the loop above.
        EXPECT_FALSE(Differences(original, image.bytes).empty());
    }
}

TEST(FirmwareLayouts, NewIdsReachTheSuperSpeedRecordOf2610Only)
{
    Image image = Make_2610();
    std::vector<uint8_t> original = image.bytes;
    Usb_Dev_Setting set = Zero_Setting();
    ASSERT_EQ(Des2610::SettingAchieve(image.bytes.data(), set), 0);
    Des2610::setVid(set, 0x1D6B);
    Des2610::setPid(set, 0x0102);
    ASSERT_EQ(Des2610::SettingWrite(image.bytes.data(), set), 0);
    const uint32_t ss = 0x0400, dev = 0x0420;
    // The 2610 writer puts both ids into two records, at 0x0400 and at 0x0420, each low byte first
    // at bytes 10 to 13 of the record. No other byte changes.
    const std::vector<uint32_t> expected = {ss + 10, ss + 11, ss + 12, ss + 13, dev + 10, dev + 11, dev + 12, dev + 13};
    EXPECT_EQ(Differences(original, image.bytes), expected);
    EXPECT_EQ(image.bytes[ss + 10], 0x6B);
    EXPECT_EQ(image.bytes[ss + 11], 0x1D);
    EXPECT_EQ(image.bytes[ss + 12], 0x02);
    EXPECT_EQ(image.bytes[ss + 13], 0x01);

    for (const Chip& chip : {Chips[1], Chips[2], Chips[3]}) {
        SCOPED_TRACE(chip.name);
        Image other = chip.make(Identity());
        std::vector<uint8_t> before = other.bytes;
        Usb_Dev_Setting s = Zero_Setting();
        ASSERT_EQ(chip.read(other.bytes.data(), s), 0);
        chip.setVid(s, 0x1D6B);
        ASSERT_EQ(Quiet_Write(chip, other.bytes.data(), s), 0);
        const uint32_t d = other.deviceRecord;
        // The other chips write the VID only to the device record, bytes 10 and 11.
        EXPECT_EQ(Differences(before, other.bytes), (std::vector<uint32_t>{d + 10, d + 11}));
    }
}

TEST(FirmwareLayouts, SerialNumberIndexZeroIsSkippedBy2610)
{
    Identity id;
    id.iSerialNumber = 0;
    Image image = Make_2610(id);
    std::vector<uint8_t> original = image.bytes;
    Usb_Dev_Setting set = Zero_Setting();
    set.s_Addr.iSerialNumber = 0x1234; // the reader clears it
    ASSERT_EQ(Des2610::SettingAchieve(image.bytes.data(), set), 0);
    // With serial number index 0, the reader sets the serial offset to 0 and its limit to 0xFFFE.
    // The write then changes only the PID bytes of the two records.
    EXPECT_EQ(+set.s_Addr.iSerialNumber, 0u);
    EXPECT_EQ(+set.s_Str_Limit.iSerialNumber, 0xFFFE);
    Des2610::setPid(set, 0x0777);
    ASSERT_EQ(Des2610::SettingWrite(image.bytes.data(), set), 0);
    const std::vector<uint32_t> expected = {0x0400 + 12, 0x0400 + 13, 0x0420 + 12, 0x0420 + 13};
    EXPECT_EQ(Differences(original, image.bytes), expected);
}

TEST(FirmwareLayouts, BadManufacturerRecordFailsTheRead)
{
    Image image = Make_2610();
    image.bytes[0x0510 + 3] = 2; // bDescriptorType
    Usb_Dev_Setting set = Zero_Setting();
    set.s_Addr.iProduct = 0x1111;
    set.s_Addr.iSerialNumber = 0x2222;
    // A descriptor type other than 3 in the manufacturer record makes the read return -1. The
    // device fields and the manufacturer offset are already filled, while all three string records
    // are zeroed and the product and serial offsets keep their preset values.
    ASSERT_EQ(Des2610::SettingAchieve(image.bytes.data(), set), -1);
    Firmware_String zero;
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&set.s_iManufacturer, &zero, sizeof zero), 0);
    EXPECT_EQ(std::memcmp(&set.s_iProduct, &zero, sizeof zero), 0);
    EXPECT_EQ(std::memcmp(&set.s_iSerialNumber, &zero, sizeof zero), 0);
    EXPECT_EQ(+set.s_Addr.iManufacturer, 0x0510u);
    EXPECT_EQ(+set.s_Addr.iProduct, 0x1111u);
    EXPECT_EQ(+set.s_Addr.iSerialNumber, 0x2222u);
    EXPECT_EQ(Des2610::getVid(set, nullptr), 0x0C45);
}

TEST(FirmwareLayouts, AbsentSerialNumberOf2650IsLeftAlone)
{
    Identity id;
    id.iSerialNumber = 0;
    Image image = Make_2650(id);
    std::vector<uint8_t> original = image.bytes;
    Usb_Dev_Setting set = Zero_Setting();
    ASSERT_EQ(Des2650::SettingAchieve(image.bytes.data(), set), 0);
    EXPECT_EQ(+set.s_Addr.iSerialNumber, 0u);
    EXPECT_EQ(+set.s_Addr.iManufacturer, 0x31882u);
    EXPECT_EQ(+set.s_Addr.iProduct, 0x31A02u);
    EXPECT_EQ(+set.s_Addr.Usb_Dev, 0x30FFEu);
    // 30 = 2 + 2 * 14, the length of "Stereo Fisheye".
    EXPECT_EQ(set.s_iProduct.bLength, 30);
    // Serial text placed in the block is not written, because the serial string is absent in this
    // image.
    std::memset(set.s_iSerialNumber.Stringbuf, 'Z', 16);
    set.s_iSerialNumber.bLength = 18;
    OutputCapture capture;
    ASSERT_EQ(Des2650::SettingWrite(image.bytes.data(), set), 0);
    capture.finish();
    EXPECT_EQ(Differences(original, image.bytes), std::vector<uint32_t>());
}

TEST(FirmwareLayouts, The2650WriterTracesEveryPreparation)
{
    Image image = Make_2650();
    Usb_Dev_Setting set = Zero_Setting();
    ASSERT_EQ(Des2650::SettingAchieve(image.bytes.data(), set), 0);
    FW_STR error;
    ASSERT_EQ(Des2650::setProduct(set, "\xE9Q", error), NoError);
    OutputCapture capture;
    Des2650::SettingWrite(image.bytes.data(), set);
    capture.finish();
    // The writer prints the manufacturer offset in hexadecimal without a prefix, then the
    // product's unit bytes, with E9 widened to an FF high byte. Each line ends in "\r\n", and both
    // lines go to stderr.
    EXPECT_EQ(capture.err(), "set.s_Addr.iManufacturer:31882\r\ne9 ff 51 0\r\n");
    EXPECT_EQ(capture.out(), "");
}

TEST(FirmwareLayouts, SettingsOfTheSameLayoutCompareEqual)
{
    for (const Chip& chip : Chips) {
        SCOPED_TRACE(chip.name);
        Image image = chip.make(Identity());
        Usb_Dev_Setting a = Zero_Setting();
        ASSERT_EQ(chip.read(image.bytes.data(), a), 0);
        Usb_Dev_Setting b = a;
        // The comparison ignores the VID. A changed product text counts only for the 2088 and
        // 2650, whose rebuilt records change their lengths. A changed BCD, product index or device
        // record offset always makes the blocks differ.
        EXPECT_TRUE(chip.compare(&a, &a));
        chip.setVid(b, 0x4242);
        EXPECT_TRUE(chip.compare(&a, &b));
        FW_STR error;
        ASSERT_EQ(chip.setProduct(b, "Other length", error), NoError);
        bool lengthsCount = std::string(chip.name) == "2088" || std::string(chip.name) == "2650";
        EXPECT_EQ(chip.compare(&a, &b), !lengthsCount);
        Usb_Dev_Setting c = a;
        Des2610::setBcd(c, 0x0999);
        EXPECT_FALSE(chip.compare(&a, &c));
        Usb_Dev_Setting d = a;
        d.s_Usb_Dev.iProduct = 9;
        EXPECT_FALSE(chip.compare(&a, &d));
        Usb_Dev_Setting e = a;
        e.s_Addr.Usb_Dev += 1;
        EXPECT_FALSE(chip.compare(&a, &e));
    }
}

TEST(FirmwareLayouts, CdspInitCheckBytes)
{
    Image image2610 = Make_2610();
    Image image2092 = Make_2092();
    EXPECT_TRUE(Des2610::checkBinFile(image2610.bytes.data()));
    EXPECT_TRUE(Des2092::checkBinFile(image2092.bytes.data()));
    // Each image fails the other chip's check.
    EXPECT_FALSE(Des2610::checkBinFile(image2092.bytes.data()));
    EXPECT_FALSE(Des2092::checkBinFile(image2610.bytes.data()));
    // The 2610 and 2092 checks cover bytes 2 to 9 of the block at 0x0900, and a single flipped bit
    // in any of them fails the check.
    for (uint32_t i = 2; i < 10; ++i) {
        Image changed = Make_2610();
        changed.bytes[0x0900 + i] ^= 0x01;
        EXPECT_FALSE(Des2610::checkBinFile(changed.bytes.data())) << i;
        Image changed2092 = Make_2092();
        changed2092.bytes[0x0900 + i] ^= 0x80;
        EXPECT_FALSE(Des2092::checkBinFile(changed2092.bytes.data())) << i;
    }
    // Bytes 0 and 1 of the block are not part of the check.
    image2610.bytes[0x0900] ^= 0xFF;
    image2610.bytes[0x0901] ^= 0xFF;
    EXPECT_TRUE(Des2610::checkBinFile(image2610.bytes.data()));
}

TEST(FirmwareLayouts, StructuralChecksOf2088And2650)
{
    Image image2088 = Make_2088();
    Image image2650 = Make_2650();
    EXPECT_TRUE(Des2088::checkBinFile(image2088.bytes.data()));
    EXPECT_TRUE(Des2650::checkBinFile(image2650.bytes.data()));
    // Besides the default form, the 2650 check accepts the signature bytes 0x95 0x27 at 0x100
    // together with this word at 0x30000.
    Identity shortForm;
    Image other2650 = Make_2650(shortForm);
    other2650.bytes[0x100] = 0x95;
    other2650.bytes[0x101] = 0x27;
    const uint8_t word[] = {0x01, 0x02, 0x33, 0xCC};
    std::memcpy(&other2650.bytes[0x30000], word, 4);
    EXPECT_TRUE(Des2650::checkBinFile(other2650.bytes.data()));

    struct Case {
        const char* name;
        bool is2650;
        uint32_t offset;
        uint8_t value;
    };
    // Each case breaks one checked byte of an otherwise good image. The mixed signature shows that
    // the two bytes at 0x100 and 0x101 are accepted only as a pair.
    const Case broken[] = {
        {"2088 signature", false, 1, 0x26},
        {"2088 first signature byte", false, 0, 0x88},
        {"2088 descriptor length", false, 0x6782, 0x11},
        {"2088 descriptor type", false, 0x6783, 0x02},
        {"2650 signature", true, 0x100, 0x44},
        {"2650 mixed signature", true, 0x101, 0x27},
        {"2650 end word", true, 0x30000, 0x56},
        {"2650 descriptor length", true, 0x31000, 0x11},
        {"2650 descriptor type", true, 0x31001, 0x03},
    };
    for (const Case& c : broken) {
        SCOPED_TRACE(c.name);
        Image image = c.is2650 ? Make_2650() : Make_2088();
        image.bytes[c.offset] = c.value;
        EXPECT_FALSE(c.is2650 ? Des2650::checkBinFile(image.bytes.data()) : Des2088::checkBinFile(image.bytes.data()));
    }

    // Images of the other chips, and random images, fail.
    Image foreign2610 = Make_2610();
    Image foreign2092 = Make_2092();
    EXPECT_FALSE(Des2088::checkBinFile(foreign2610.bytes.data()));
    EXPECT_FALSE(Des2088::checkBinFile(foreign2092.bytes.data()));
    // The 2650 check reads as far as 0x31001, so smaller images are copied into a zero-padded
    // buffer of 0x40000 bytes before being checked.
    std::vector<uint8_t> big2610(0x40000, 0);
    std::copy(foreign2610.bytes.begin(), foreign2610.bytes.end(), big2610.begin());
    EXPECT_FALSE(Des2650::checkBinFile(big2610.data()));
    std::vector<uint8_t> big2088(0x40000, 0);
    std::copy(image2088.bytes.begin(), image2088.bytes.end(), big2088.begin());
    EXPECT_FALSE(Des2650::checkBinFile(big2088.data()));
    // A fixed seed makes the random images the same on every run.
    std::mt19937 random(2650);
    for (int round = 0; round < 20; ++round) {
        std::vector<uint8_t> noise(0x40000);
        for (uint8_t& byte : noise)
            byte = static_cast<uint8_t>(random());
        EXPECT_FALSE(Des2088::checkBinFile(noise.data()));
        EXPECT_FALSE(Des2650::checkBinFile(noise.data()));
    }
}

} // namespace
