// Every entry of each chip's string tables, one row per string index as the chip's images
// have them: the table holds the value, and the reader finds the string that the value names
// and gives it the slot the chip's images give it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "firmware_images.h"
#include "output_capture.h"

#include "firmware/ISP_Class/Class2088/Firmware_Massage_2088_class_usb_des.h"
#include "firmware/ISP_Class/Class2092/Firmware_Massage_2092_class_usb_des.h"
#include "firmware/ISP_Class/Class2610/Firmware_Massage_2610_class_usb_des.h"
#include "firmware/ISP_Class/Class2650/Firmware_Massage_2650_class_usb_des.h"
#include "firmware/Usb_Des_Layout.h"

namespace {

using namespace firmware_images;

constexpr const char* Absent_Text = "该段字节没有被使用";
// The string indexes of the manufacturer in the device record (bytes 2 + 14 of the record).
constexpr uint32_t Manufacturer_Index_Byte = 16;

// Where the address-list test images keep the record of string index k: the gaps between
// neighbours all differ, so a slot that ends at the wrong record has another size.
constexpr uint32_t Records[12] = {0x0500, 0x0520, 0x0548, 0x0578, 0x05B0, 0x05F0,
                                  0x0638, 0x0688, 0x06E0, 0x0740, 0x07A8, 0x0818};

std::string Text_Of(uint32_t k)
{
    return "Index " + std::to_string(k);
}

Usb_Dev_Setting Zero_Setting()
{
    Usb_Dev_Setting set;
    std::memset(&set, 0, sizeof set);
    return set;
}

// One string index of a chip whose strings are found through the address list.
struct Listed_String {
    uint32_t k;
    uint32_t position; // byte position in the address list
    uint16_t shift;    // slot rule
    uint16_t limit;    // s_Str_Limit of a string of index k in the test image
};

// An image of the chip with a record of its own at Records[k] for every index k, each linked
// at the list position its row gives, and the manufacturer naming index k.
template <Usb_Des_Chip Chip>
void Check_Listed_Strings(Image (*make)(const Identity&), const Listed_String (&rows)[12])
{
    using Des = Usb_Des_Operations<Chip>;
    const Usb_Des_Layout& layout = Layout_Of<Chip>();
    ASSERT_EQ(layout.stringCount, 12u);
    for (const Listed_String& row : rows) {
        SCOPED_TRACE("string index " + std::to_string(row.k));
        EXPECT_EQ(layout.stringAddr[row.k], row.position);
        EXPECT_EQ(layout.addrShift[row.k], row.shift);

        Image image = make(Identity());
        for (const Listed_String& other : rows) {
            Put_String_Record(image.bytes, Records[other.k], Text_Of(other.k));
            Put_BE16(image.bytes, image.addressList + other.position, static_cast<uint16_t>(Records[other.k]));
        }
        image.bytes[image.deviceRecord + Manufacturer_Index_Byte] = static_cast<uint8_t>(row.k);
        Usb_Dev_Setting set = Zero_Setting();
        ASSERT_EQ(Des::SettingAchieve(image.bytes.data(), set), 0);
        EXPECT_EQ(+set.s_Str_Limit.iManufacturer, row.limit);
        if (row.k == 0) {
            EXPECT_EQ(+set.s_Addr.iManufacturer, 0u);
            continue;
        }
        EXPECT_EQ(+set.s_Addr.iManufacturer, Records[row.k]);
        EXPECT_EQ(Des::getManufacturer(set, nullptr), Text_Of(row.k));
    }
}

TEST(StringTables, EveryEntryOf2610)
{
    // Strings 1 and 3 have 50-byte slots, string 2's reaches to string 4's record, strings 4
    // to 10 reach to the next record; index 11 (the UsbStr238 record) has no slot.
    const Listed_String rows[12] = {
        {0, 40, 0, 0xFFFE},  {1, 42, 50, 48},  {2, 44, 2, 102},  {3, 46, 50, 48},
        {4, 48, 1, 62},      {5, 50, 1, 70},   {6, 52, 1, 78},   {7, 54, 1, 86},
        {8, 56, 1, 94},      {9, 58, 1, 102},  {10, 60, 1, 110}, {11, 62, 1, 0xFFFE},
    };
    Check_Listed_Strings<Usb_Des_Chip::Chip2610>(Make_2610, rows);
}

TEST(StringTables, EveryEntryOf2092)
{
    // Every slot from string 1 to 10 reaches to the next record; index 11 has none.
    const Listed_String rows[12] = {
        {0, 32, 0, 0xFFFE}, {1, 34, 1, 38},  {2, 36, 1, 46},  {3, 38, 1, 54},
        {4, 40, 1, 62},     {5, 42, 1, 70},  {6, 44, 1, 78},  {7, 46, 1, 86},
        {8, 48, 1, 94},     {9, 50, 1, 102}, {10, 52, 1, 110}, {11, 54, 1, 0xFFFE},
    };
    Check_Listed_Strings<Usb_Des_Chip::Chip2092>(Make_2092, rows);
}

TEST(StringTables, EveryEntryOf2088)
{
    // Image offsets of the string records of index 0 to 5.
    const uint32_t offsets[6] = {0x7800, 0x7830, 0x7880, 0x78D0, 0x7920, 0x7970};
    const Usb_Des_Layout& layout = Layout_Of<Usb_Des_Chip::Chip2088>();
    ASSERT_EQ(layout.stringCount, 6u);
    for (uint32_t k = 0; k < 6; ++k) {
        SCOPED_TRACE("string index " + std::to_string(k));
        EXPECT_EQ(layout.stringAddr[k], offsets[k]);

        Image image = Make_2088();
        for (uint32_t other = 0; other < 6; ++other)
            Put_String_Record(image.bytes, offsets[other], Text_Of(other));
        image.bytes[image.deviceRecord + Manufacturer_Index_Byte] = static_cast<uint8_t>(k);
        Usb_Dev_Setting set = Zero_Setting();
        ASSERT_EQ(Firmware_Massage_2088_class_usb_des::SettingAchieve(image.bytes.data(), set), 0);
        EXPECT_EQ(+set.s_Addr.iManufacturer, k == 0 ? 0u : offsets[k]);
        EXPECT_EQ(Firmware_Massage_2088_class_usb_des::getManufacturer(set, nullptr),
                  k == 0 ? Absent_Text : Text_Of(k));
    }
}

TEST(StringTables, EveryEntryOf2650)
{
    struct Place {
        const char* string;
        uint32_t firstLength;
        uint32_t secondLength;
        uint32_t characters;
        FW_STR (*get)(Usb_Dev_Setting&, Operate_Error_Enum*);
        Operate_Error_Enum (*set)(Usb_Dev_Setting&, const FW_STR&, FW_STR&);
        uint32_t (*offset)(const Usb_Dev_Setting&); // the string's offset in s_Addr (a packed field)
    };
    using Des = Firmware_Massage_2650_class_usb_des;
    const Place places[3] = {
        {"manufacturer", 0x30E43, 0x31880, 0x31882, Des::getManufacturer, Des::setManufacturer,
         [](const Usb_Dev_Setting& set) -> uint32_t { return set.s_Addr.iManufacturer; }},
        {"product", 0x30E55, 0x31A00, 0x31A02, Des::getProduct, Des::setProduct,
         [](const Usb_Dev_Setting& set) -> uint32_t { return set.s_Addr.iProduct; }},
        {"serial number", 0x30E4F, 0x31980, 0x31982, Des::getSerialNumber, Des::setSerialNumber,
         [](const Usb_Dev_Setting& set) -> uint32_t { return set.s_Addr.iSerialNumber; }},
    };
    const Usb_Des_Layout& layout = Layout_Of<Usb_Des_Chip::Chip2650>();
    for (int s = 0; s < 3; ++s) {
        const Place& place = places[s];
        SCOPED_TRACE(place.string);
        EXPECT_EQ(layout.lengthByteStrings[s].firstLength, place.firstLength);
        EXPECT_EQ(layout.lengthByteStrings[s].secondLength, place.secondLength);
        EXPECT_EQ(layout.lengthByteStrings[s].characters, place.characters);

        // The string's own text at its places, with length bytes of 2 x 3 + 2.
        Image image = Make_2650();
        const std::string text = std::string("T") + char('0' + s) + "x";
        image.bytes[place.firstLength] = 8;
        image.bytes[place.secondLength] = 8;
        for (size_t i = 0; i < text.size(); ++i) {
            image.bytes[place.characters + 2 * i] = static_cast<uint8_t>(text[i]);
            image.bytes[place.characters + 2 * i + 1] = 0;
        }
        Usb_Dev_Setting set = Zero_Setting();
        ASSERT_EQ(Des::SettingAchieve(image.bytes.data(), set), 0);
        EXPECT_EQ(place.get(set, nullptr), text);
        EXPECT_EQ(place.offset(set), place.characters);

        // Written back, a two-character text lands at the same places.
        FW_STR error;
        ASSERT_EQ(place.set(set, "Qz", error), NoError);
        OutputCapture quiet;
        ASSERT_EQ(Des::SettingWrite(image.bytes.data(), set), 0);
        quiet.finish();
        EXPECT_EQ(image.bytes[place.firstLength], 6);
        EXPECT_EQ(image.bytes[place.secondLength], 6);
        EXPECT_EQ(image.bytes[place.characters], 'Q');
        EXPECT_EQ(image.bytes[place.characters + 2], 'z');
    }
}

// Index 0 and index 255 both name no string: the reader leaves the string absent instead of
// looking for a record, and reads the other strings.
TEST(StringTables, IndexesZeroAnd255NameNoString)
{
    struct Chip {
        const char* name;
        Image (*make)(const Identity&);
        int32_t (*read)(uint8_t*, Usb_Dev_Setting&);
    };
    const Chip chips[] = {
        {"2610", Make_2610, Firmware_Massage_2610_class_usb_des::SettingAchieve},
        {"2092", Make_2092, Firmware_Massage_2092_class_usb_des::SettingAchieve},
        {"2088", Make_2088, Firmware_Massage_2088_class_usb_des::SettingAchieve},
    };
    for (const Chip& chip : chips) {
        for (uint8_t none : {0, 255}) {
            SCOPED_TRACE(std::string(chip.name) + " index " + std::to_string(none));
            Image image = chip.make(Identity());
            image.bytes[image.deviceRecord + Manufacturer_Index_Byte] = none;
            Usb_Dev_Setting set = Zero_Setting();
            set.s_Addr.iManufacturer = 0x1234;
            ASSERT_EQ(chip.read(image.bytes.data(), set), 0);
            EXPECT_EQ(+set.s_Addr.iManufacturer, 0u);
            Operate_Error_Enum stat = NoError;
            EXPECT_EQ(Firmware_Massage_2610_class_usb_des::getManufacturer(set, &stat), Absent_Text);
            EXPECT_EQ(stat, notExist);
            EXPECT_EQ(Firmware_Massage_2610_class_usb_des::getProduct(set, nullptr), "Stereo Fisheye");
            EXPECT_EQ(Firmware_Massage_2610_class_usb_des::getSerialNumber(set, nullptr), "SN0099");
        }
    }
}

} // namespace
