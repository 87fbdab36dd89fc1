// The field operations of the descriptor classes on a descriptor block in memory: ids as
// numbers and hexadecimal text, the three strings with their limits, and counting up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "firmware/ISP_Class/Class2088/Firmware_Massage_2088_class_usb_des.h"
#include "firmware/ISP_Class/Class2092/Firmware_Massage_2092_class_usb_des.h"
#include "firmware/ISP_Class/Class2610/Firmware_Massage_2610_class_usb_des.h"
#include "firmware/ISP_Class/Class2650/Firmware_Massage_2650_class_usb_des.h"

namespace {

// Expected error text, compared verbatim, whenever a setter returns LengthOverflow, whether from
// the hexadecimal rule or from a string's slot or record size.
const std::string Too_Long = "字符长度超限制。";
// Expected error text whenever a hexadecimal id setter returns Unlawful because of a character
// outside 0 to 9, A to F and a to f.
const std::string Not_Hex = "输入非法，请输入0~F不区分大小写。";
// Text returned by string getters and adders, and written to the error argument by string setters,
// when the string is absent (notExist).
const std::string Unused = "该段字节没有被使用";

using Des2610 = Firmware_Massage_2610_class_usb_des;
using Des2088 = Firmware_Massage_2088_class_usb_des;

// A block with all three strings present (indexes 1, 2, 3 at made-up offsets), each holding
// a text, and the given slot limit for every string.
Usb_Dev_Setting Block(uint16_t limit = 0xFFFE)
{
    Usb_Dev_Setting set;
    // Zeroing the whole block, padding included, lets Same compare two blocks byte for byte with
    // no stray bytes from the stack.
    std::memset(&set, 0, sizeof set);
    set.s_Usb_Dev.iManufacturer = 1;
    set.s_Usb_Dev.iProduct = 2;
    set.s_Usb_Dev.iSerialNumber = 3;
    set.s_Addr.iManufacturer = 0x510;
    set.s_Addr.iProduct = 0x590;
    set.s_Addr.iSerialNumber = 0x550;
    // Every string shares one limit. The default 0xFFFE acts as no slot at all, so only the
    // 64-unit record bounds the text, as the slot-limit table shows.
    set.s_Str_Limit = {limit, limit, limit};
    // Each record gets a header that passes the string record check (ULength_H 0, ULength_L and
    // bLength both 4, type 3) and one unit 'Q'. That unit is a non-zero start, so a test that
    // expects zeros sees that a writer put them there.
    Firmware_String* records[] = {&set.s_iManufacturer, &set.s_iProduct, &set.s_iSerialNumber};
    for (Firmware_String* record : records) {
        *record = Firmware_String{0x00, 0x04, 0x04, 0x03, {'Q', 0x00}};
    }
    return set;
}

void Put_Text(Firmware_String& record, const std::string& text)
{
    // Each character takes one two-byte unit after the two header bytes, so "SN0099" gives 2 + 12
    // = 14. Sixty-four characters give 130, which still fits in a byte. ULength_H, the descriptor
    // type and the units past the text are left as they were.
    record.bLength = static_cast<uint8_t>(2 + 2 * text.size());
    record.ULength_L = record.bLength;
    for (size_t i = 0; i < text.size(); ++i) {
        record.Stringbuf[2 * i] = static_cast<uint8_t>(text[i]);
        record.Stringbuf[2 * i + 1] = 0;
    }
}

bool Same(const Usb_Dev_Setting& a, const Usb_Dev_Setting& b)
{
    // A byte comparison of the whole block, padding included. It is meaningful only for blocks
    // built by Block or copied from one.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(FirmwareIdFields, NumbersAreStoredLittleEndianAndReadBack)
{
    Usb_Dev_Setting set = Block();
    // Starting stat at notExist shows that the getter itself sets it to NoError. The test resets
    // it before each read for the same reason.
    Operate_Error_Enum stat = notExist;
    EXPECT_EQ(Des2610::setVid(set, 0x1234), NoError);
    EXPECT_EQ(Des2610::setPid(set, 0xABCD), NoError);
    EXPECT_EQ(Des2610::setBcd(set, 0x0102), NoError);
    // Each two-byte id is stored low byte first, so 0x1234 becomes 0x34 then 0x12.
    EXPECT_EQ(set.s_Usb_Dev.VID[0], 0x34);
    EXPECT_EQ(set.s_Usb_Dev.VID[1], 0x12);
    EXPECT_EQ(set.s_Usb_Dev.PID[0], 0xCD);
    EXPECT_EQ(set.s_Usb_Dev.PID[1], 0xAB);
    EXPECT_EQ(set.s_Usb_Dev.BCD[0], 0x02);
    EXPECT_EQ(set.s_Usb_Dev.BCD[1], 0x01);
    EXPECT_EQ(Des2610::getVid(set, &stat), 0x1234);
    EXPECT_EQ(stat, NoError);
    stat = notExist;
    EXPECT_EQ(Des2610::getPid(set, &stat), 0xABCD);
    EXPECT_EQ(stat, NoError);
    stat = notExist;
    EXPECT_EQ(Des2610::getBcd(set, &stat), 0x0102);
    EXPECT_EQ(stat, NoError);
    // stat may be null.
    EXPECT_EQ(Des2610::getVid(set, nullptr), 0x1234);
}

TEST(FirmwareIdFields, HexadecimalTextRule)
{
    struct Case {
        const char* name;
        std::string text;
        Operate_Error_Enum result;
        std::string error;
        // Only checked when result is NoError. On failure the whole block must be unchanged
        // instead.
        uint16_t stored; // when the result is NoError
    };
    // Up to four hexadecimal digits are accepted in either case, and empty text stores 0. Five or
    // more characters give LengthOverflow even when a character is also invalid, so the length
    // test comes before the digit test.
    const Case cases[] = {
        {"upper case", "0C45", NoError, "", 0x0C45},
        {"lower case", "0c45", NoError, "", 0x0C45},
        {"short text", "7", NoError, "", 0x0007},
        {"empty text stores 0", "", NoError, "", 0x0000},
        {"all F", "FFFF", NoError, "", 0xFFFF},
        {"five digits", "12345", LengthOverflow, Too_Long, 0},
        {"not hexadecimal", "12G4", Unlawful, Not_Hex, 0},
        {"blank inside", "1 2", Unlawful, Not_Hex, 0},
        {"length is tested first", "12345G", LengthOverflow, Too_Long, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int field = 0; field < 3; ++field) {
            Usb_Dev_Setting set = Block();
            // Presetting all three ids to 0x5A5A means a stored 0 from empty text shows a real
            // write, and a refused text must leave 0x5A5A in place.
            Des2610::setVid(set, 0x5A5A);
            Des2610::setPid(set, 0x5A5A);
            Des2610::setBcd(set, 0x5A5A);
            Usb_Dev_Setting before = set;
            // A non-empty start shows that the setter clears the error text to "" on success and
            // replaces it on failure.
            FW_STR error = "left over";
            Operate_Error_Enum result = field == 0   ? Des2610::setVid(set, c.text, error)
                                        : field == 1 ? Des2610::setPid(set, c.text, error)
                                                     : Des2610::setBcd(set, c.text, error);
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(error, c.error);
            uint16_t value = field == 0 ? Des2610::getVid(set, nullptr)
                             : field == 1 ? Des2610::getPid(set, nullptr)
                                          : Des2610::getBcd(set, nullptr);
            if (c.result == NoError)
                EXPECT_EQ(value, c.stored);
            else
                EXPECT_TRUE(Same(set, before));
        }
    }
}

TEST(FirmwareIdFields, VendorTextGivesTheDescriptorBytes)
{
    Usb_Dev_Setting set = Block();
    FW_STR error;
    // The 2088 setter parses lower-case text the same way and stores the value low byte first:
    // "0c45" gives 0x45 then 0x0C.
    ASSERT_EQ(Des2088::setVid(set, "0c45", error), NoError);
    EXPECT_EQ(set.s_Usb_Dev.VID[0], 0x45);
    EXPECT_EQ(set.s_Usb_Dev.VID[1], 0x0C);
}

TEST(FirmwareStrings, ReadingTakesTheLowBytesUpToTheFirstZeroUnit)
{
    struct Case {
        const char* name;
        uint8_t bLength;
        std::string units; // low byte, high byte, ...
        std::string text;
    };
    // The getter reads (bLength - 2) / 2 units and keeps each low byte, stopping early at the
    // first all-zero unit. bLength 7 gives (7 - 2) / 2 = 2 units, "AB". A bLength below 2 wraps to
    // the whole record, so length 1 reads on until the zero unit after "XY".
    const Case cases[] = {
        {"three characters", 8, std::string("A\0B\0C\0", 6), "ABC"},
        {"first unit zero", 8, std::string("\0\0B\0C\0", 6), ""},
        {"zero unit ends early", 8, std::string("A\0\0\0C\0", 6), "A"},
        {"high bytes dropped", 6, std::string("\xE9\x00\x41\x01", 4), "\xE9" "A"},
        {"odd length rounds down", 7, std::string("A\0B\0C\0", 6), "AB"},
        {"length 1 reads all units", 1, std::string("XY\0\0", 4), "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Usb_Dev_Setting set = Block();
        set.s_iProduct.bLength = c.bLength;
        // Clearing the buffer first puts a zero unit right after each case's bytes, so the
        // reader's stop depends only on the case.
        std::memset(set.s_iProduct.Stringbuf, 0, sizeof set.s_iProduct.Stringbuf);
        std::memcpy(set.s_iProduct.Stringbuf, c.units.data(), c.units.size());
        Operate_Error_Enum stat = notExist;
        EXPECT_EQ(Des2610::getProduct(set, &stat), c.text);
        EXPECT_EQ(stat, NoError);
    }
}

TEST(FirmwareStrings, AllSixtyFourUnitsAreReadWhenNoneIsZero)
{
    Usb_Dev_Setting set = Block();
    Put_Text(set.s_iSerialNumber, std::string(64, 'x'));
    // With no zero unit among 64 'x' units, the read stops only at the end of the record. This
    // shows the record holds 64 units.
    set.s_iSerialNumber.bLength = 0; // wraps to the full record
    EXPECT_EQ(Des2610::getSerialNumber(set, nullptr), std::string(64, 'x'));
}

TEST(FirmwareStrings, AbsentStringsAreReportedAndLeftAlone)
{
    struct Case {
        const char* name;
        uint8_t index;
        uint32_t offset;
    };
    // A string counts as absent when its index is 0 or 255, or when its recorded offset is 0, even
    // with a valid record in place.
    const Case cases[] = {{"index 0", 0, 0x510}, {"index 255", 255, 0x510}, {"offset 0", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Usb_Dev_Setting set = Block();
        set.s_Usb_Dev.iManufacturer = c.index;
        set.s_Addr.iManufacturer = c.offset;
        Usb_Dev_Setting before = set;
        // Starting at NoError shows that the getter reports notExist itself. The null call shows
        // the getter accepts a missing stat.
        Operate_Error_Enum stat = NoError;
        EXPECT_EQ(Des2610::getManufacturer(set, &stat), Unused);
        EXPECT_EQ(stat, notExist);
        EXPECT_EQ(Des2610::getManufacturer(set, nullptr), Unused);
        // Both the 2610 and the 2088 setters must refuse an absent string, set the same error text
        // and leave the block untouched.
        for (auto set_string : {&Des2610::setManufacturer, &Des2088::setManufacturer}) {
            FW_STR error;
            EXPECT_EQ(set_string(set, "ABC", error), notExist);
            EXPECT_EQ(error, Unused);
        }
        EXPECT_TRUE(Same(set, before));
    }
}

TEST(FirmwareStrings, AddOnAnAbsentZeroRecordChangesNothing)
{
    Usb_Dev_Setting set = Block();
    set.s_Usb_Dev.iSerialNumber = 0;
    std::memset(&set.s_iSerialNumber, 0, sizeof set.s_iSerialNumber);
    Usb_Dev_Setting before = set;
    // With the index 0 the adder reports the string as unused and writes nothing, even though the
    // zeroed record holds no text.
    EXPECT_EQ(Des2610::addSerialNumber(set, 5), Unused);
    EXPECT_TRUE(Same(set, before));
}

TEST(FirmwareStrings, SlotWritingKeepsTheHeaderAndUnitsBeyondTheText)
{
    Usb_Dev_Setting set = Block();
    Put_Text(set.s_iProduct, "UVWXYZ");
    set.s_iProduct.ULength_H = 0x7E; // kept as found
    set.s_iProduct.bDescriptorType = 0x7D;
    FW_STR error = "left over";
    ASSERT_EQ(Des2610::setProduct(set, "ABC", error), NoError);
    EXPECT_EQ(error, "");
    // The expected record is ULength_H 0x7E kept, ULength_L and bLength 2 + 2 * 3 = 8, type 0x7D
    // kept, then "ABC". The unit after the text is zeroed as a terminator, and the old units 'Y'
    // and 'Z' beyond it remain.
    const uint8_t expected[] = {0x7E, 8, 8, 0x7D, 'A', 0, 'B', 0, 'C', 0, 0, 0, 'Y', 0, 'Z', 0};
    EXPECT_EQ(std::memcmp(&set.s_iProduct, expected, sizeof expected), 0);
    EXPECT_EQ(Des2610::getProduct(set, nullptr), "ABC");
}

TEST(FirmwareStrings, HighBytesAreWidenedAsSignedAndReadBack)
{
    for (auto set_string : {&Des2610::setManufacturer, &Des2088::setManufacturer}) {
        Usb_Dev_Setting set = Block();
        FW_STR error;
        // The character 0xE9 is widened as a signed char, so its unit becomes E9 FF rather than E9
        // 00. The getter keeps only the low byte, so the text reads back unchanged.
        ASSERT_EQ(set_string(set, "a\xE9", error), NoError);
        EXPECT_EQ(set.s_iManufacturer.Stringbuf[2], 0xE9);
        EXPECT_EQ(set.s_iManufacturer.Stringbuf[3], 0xFF);
        EXPECT_EQ(Des2610::getManufacturer(set, nullptr), "a\xE9");
    }
}

TEST(FirmwareStrings, SlotLimitsOf2610And2092)
{
    struct Case {
        const char* name;
        uint16_t limit;
        bool present;
        size_t characters;
        Operate_Error_Enum result;
    };
    // A slot limit counts bytes of 2 + 2n, so a limit of 48 takes 23 characters (48) and refuses
    // 24 (50). A limit of 62 takes 30 and refuses 31. With no slot the 64-unit record is the
    // bound. For an absent string, lengths up to 126 reach the presence test and give notExist,
    // while 127 characters, or text too long for the slot, give LengthOverflow first.
    const Case cases[] = {
        {"slot of 50 takes 23", 48, true, 23, NoError},
        {"slot of 50 refuses 24", 48, true, 24, LengthOverflow},
        {"slot of 64 takes 30", 62, true, 30, NoError},
        {"slot of 64 refuses 31", 62, true, 31, LengthOverflow},
        {"no slot takes 64", 0xFFFE, true, 64, NoError},
        {"no slot refuses 65", 0xFFFE, true, 65, LengthOverflow},
        {"130 takes 64", 130, true, 64, NoError},
        {"limit 0 allows 127 before the record test", 0, true, 65, LengthOverflow},
        {"absent and 65 characters", 0xFFFE, false, 65, notExist},
        {"absent and 126 characters", 0xFFFE, false, 126, notExist},
        {"absent and 127 characters", 0xFFFE, false, 127, LengthOverflow},
        {"absent and too long for the slot", 48, false, 24, LengthOverflow},
    };
    // The 2092 setter is held to the same table as the 2610 one.
    for (auto set_string : {&Des2610::setSerialNumber, &Firmware_Massage_2092_class_usb_des::setSerialNumber}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Usb_Dev_Setting set = Block(c.limit);
            if (!c.present)
                set.s_Usb_Dev.iSerialNumber = 0;
            Usb_Dev_Setting before = set;
            FW_STR error = "left over";
            EXPECT_EQ(set_string(set, std::string(c.characters, '7'), error), c.result);
            if (c.result == NoError) {
                EXPECT_EQ(error, "");
                // Both length bytes become 2n + 2, for example 48 for 23 characters.
                EXPECT_EQ(set.s_iSerialNumber.bLength, 2 * c.characters + 2);
                EXPECT_EQ(set.s_iSerialNumber.ULength_L, 2 * c.characters + 2);
                EXPECT_EQ(Des2610::getSerialNumber(set, nullptr), std::string(c.characters, '7'));
            } else {
                EXPECT_EQ(error, c.result == notExist ? Unused : Too_Long);
                EXPECT_TRUE(Same(set, before));
            }
        }
    }
}

TEST(FirmwareStrings, WholeRecordWritingOf2088And2650)
{
    // The 2088 and 2650 setters rebuild the whole record. They set ULength_H to 0, both lengths to
    // 2n + 2 and the type to 3, and zero every byte past the text. Empty text gives a length of 2
    // and an all-zero buffer.
    for (auto set_string : {&Des2088::setProduct, &Firmware_Massage_2650_class_usb_des::setProduct}) {
        for (size_t n : {0u, 1u, 20u}) {
            SCOPED_TRACE(n);
            Usb_Dev_Setting set = Block(48);
            // Filling with 0x66 and giving ULength_H and the type the odd value 9 shows that every
            // byte of the record is rewritten.
            std::memset(set.s_iProduct.Stringbuf, 0x66, sizeof set.s_iProduct.Stringbuf);
            set.s_iProduct.ULength_H = 9;
            set.s_iProduct.bDescriptorType = 9;
            FW_STR error = "left over";
            ASSERT_EQ(set_string(set, std::string(n, 'Z'), error), NoError);
            EXPECT_EQ(error, "");
            EXPECT_EQ(set.s_iProduct.ULength_H, 0);
            EXPECT_EQ(set.s_iProduct.ULength_L, 2 * n + 2);
            EXPECT_EQ(set.s_iProduct.bLength, 2 * n + 2);
            EXPECT_EQ(set.s_iProduct.bDescriptorType, 3);
            for (size_t i = 0; i < 128; ++i)
                ASSERT_EQ(set.s_iProduct.Stringbuf[i], i < 2 * n && i % 2 == 0 ? 'Z' : 0) << i;
        }
        Usb_Dev_Setting set = Block(48);
        Usb_Dev_Setting before = set;
        FW_STR error;
        // Twenty-one characters are refused here, although 2 * 21 + 2 = 44 is within the block's
        // limit of 48, while twenty characters are accepted.
        EXPECT_EQ(set_string(set, std::string(21, 'Z'), error), LengthOverflow);
        EXPECT_EQ(error, Too_Long);
        EXPECT_TRUE(Same(set, before));
    }
}

TEST(FirmwareStrings, SettingThreeCharactersGivesTheirUnits)
{
    Usb_Dev_Setting set = Block();
    FW_STR error;
    ASSERT_EQ(Des2088::setManufacturer(set, "ABC", error), NoError);
    EXPECT_EQ(set.s_iManufacturer.bLength, 8);
    // Three units for "ABC" followed by a zero unit, with bLength 2 + 3 * 2 = 8.
    const uint8_t units[] = {0x41, 0x00, 0x42, 0x00, 0x43, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(set.s_iManufacturer.Stringbuf, units, sizeof units), 0);
    EXPECT_EQ(Des2088::getManufacturer(set, nullptr), "ABC");
}

TEST(FirmwareStrings, CountingUpTheTrailingNumber)
{
    struct Case {
        std::string text;
        uint32_t add;
        std::string result;
    };
    // Counting adds to the digits from the end, carrying leftwards, stepping over blanks and bytes
    // from 0x80, and stopping at any other character. For example, "12 34" plus 66 goes 4 + 66 =
    // 70, giving 0 and carry 7; then 3 + 7 = 10, giving 0 and carry 1; the blank is passed; then 2
    // + 1 = 3, giving "13 00".
    const Case cases[] = {
        {"SN0099", 1, "SN0100"},
        {"A-999", 1, "A-000"},   // the carry out of the number is dropped
        {"12 34", 66, "13 00"},  // the blank is stepped over
        {"XY9", 99, "XY8"},      // the carry stops at the Y
        {"99", 1, "00"},
        {"0", 4294967295u, "5"}, // 4294967295 mod 10 is 5
        {"AB", 3, "AB"},         // no digits: nothing changes
        {"7\xE9" "1", 9, "8\xE9" "0"}, // a byte from 0x80 is stepped over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (auto add : {&Des2610::addProduct, &Des2088::addProduct}) {
            Usb_Dev_Setting set = Block();
            Put_Text(set.s_iProduct, c.text);
            // The adder returns the new text and also writes it into the record, as the following
            // read confirms.
            EXPECT_EQ(add(set, c.add), c.result);
            EXPECT_EQ(Des2610::getProduct(set, nullptr), c.result);
        }
    }
}

TEST(FirmwareStrings, CountingUpNeedsAtLeastOneCharacter)
{
    // bLength 0, 2 and 3 all give (bLength - 2) / 2 = 0 units for the adder, so nothing is
    // counted. Unlike the getter, the adder does not treat 0 as the whole record.
    for (uint8_t length : {0, 2, 3}) {
        Usb_Dev_Setting set = Block();
        Put_Text(set.s_iProduct, "9");
        set.s_iProduct.bLength = length;
        Usb_Dev_Setting before = set;
        Des2610::addProduct(set, 1);
        EXPECT_TRUE(Same(set, before)) << int(length);
    }
}

TEST(FirmwareStrings, StringRecordCheck)
{
    struct Case {
        const char* name;
        Firmware_String record;
        bool valid;
    };
    // A record is valid only with ULength_H 0, ULength_L equal to bLength, and type 3. Each case
    // breaks exactly one of these.
    const Case cases[] = {
        {"valid", {0x00, 0x08, 0x08, 0x03, {}}, true},
        {"record length high byte", {0x01, 0x08, 0x08, 0x03, {}}, false},
        {"lengths differ", {0x00, 0x0A, 0x08, 0x03, {}}, false},
        {"not a string descriptor", {0x00, 0x08, 0x08, 0x02, {}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Firmware_String record = c.record;
        // The reference, pointer and raw-byte overloads must agree on every record, and a null
        // pointer is invalid.
        EXPECT_EQ(PublicUsbDevClass::FirmwareStringCheck(record), c.valid);
        EXPECT_EQ(PublicUsbDevClass::FirmwareStringCheck(&record), c.valid);
        EXPECT_EQ(PublicUsbDevClass::FirmwareStringCheck(reinterpret_cast<const uint8_t*>(&record)), c.valid);
    }
    EXPECT_FALSE(PublicUsbDevClass::FirmwareStringCheck(static_cast<pFirmware_String>(nullptr)));
}

} // namespace
