// Malformed images: offsets that reach outside the image, string records with impossible
// lengths or indexes without a record. Every operation fails cleanly and never touches a byte
// outside the image (the sanitizer build watches the buffers).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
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

// Every byte is zeroed, padding included. This makes the memcmp against a zero Firmware_String
// meaningful, and no field starts from leftover stack contents.
Usb_Dev_Setting Zero_Setting()
{
    Usb_Dev_Setting set;
    std::memset(&set, 0, sizeof set);
    return set;
}

// The image in a buffer of exactly its length, so that the sanitizer sees any read past it.
std::unique_ptr<uint8_t[]> Exact_Copy(const std::vector<uint8_t>& bytes)
{
    // A vector's capacity can be larger than its size and would hide an over-read. A new[] of
    // exactly size bytes does not.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    return copy;
}

// Chips that find their records through an address list whose offset is at image byte 4,
// big-endian. Entry n of the list sits at list + 2 * n. The fields give the entry numbers of the
// device record, the first string and the CDSP-init block.
struct Address_List_Chip {
    const char* name;
    Image (*make)(const Identity&);
    int32_t (*read)(uint8_t*, Usb_Dev_Setting&);
    int32_t (*write)(uint8_t*, const Usb_Dev_Setting&);
    bool (*check)(uint8_t*);
    uint32_t deviceEntry;
    uint32_t firstString;
    uint32_t cdspEntry;
};

// The tests reach the product string, index 2, at entry firstString + 2: entry 22 on the 2610 and
// 18 on the 2092.
const Address_List_Chip List_Chips[] = {
    {"2610", Make_2610, Des2610::SettingAchieve, Des2610::SettingWrite, Des2610::checkBinFile, 13, 20, 69},
    {"2092", Make_2092, Des2092::SettingAchieve, Des2092::SettingWrite, Des2092::checkBinFile, 11, 16, 53},
};

TEST(MalformedFirmwareImages, OffsetsOutsideTheImageFailTheReaderAndTheCheck)
{
    struct Case {
        const char* name;
        void (*spoil)(Image& image, const Address_List_Chip& chip);
        // Whether the check must fail too. For the other cases only the reader's failure is
        // asserted.
        bool checkFails;
    };
    // 0xFFF0 leaves 16 bytes, too few for the list itself. 0xFFFE leaves 2 bytes for a record
    // head, and 0xFFFA 6 bytes for the CDSP-init block.
    const Case cases[] = {
        {"address list at the very end",
         [](Image& image, const Address_List_Chip&) { Put_BE16(image.bytes, 4, 0xFFF0); }, true},
        {"device record past the end",
         [](Image& image, const Address_List_Chip& chip) {
             Put_BE16(image.bytes, image.addressList + 2 * chip.deviceEntry, 0xFFF0);
         },
         false},
        {"product record header past the end",
         [](Image& image, const Address_List_Chip& chip) {
             Put_BE16(image.bytes, image.addressList + 2 * (chip.firstString + 2), 0xFFFE);
         },
         false},
        {"product characters past the end",
         [](Image& image, const Address_List_Chip& chip) {
             // The record itself fits at 0xFFF0. Its two length bytes, at +1 and +2, are then
             // raised to 40, more than the 16 bytes left.
             Put_BE16(image.bytes, image.addressList + 2 * (chip.firstString + 2), 0xFFF0);
             Put_String_Record(image.bytes, 0xFFF0, "123456");
             image.bytes[0xFFF1] = 40;
             image.bytes[0xFFF2] = 40;
         },
         false},
        {"CDSP-init block past the end",
         [](Image& image, const Address_List_Chip& chip) {
             Put_BE16(image.bytes, image.addressList + 2 * chip.cdspEntry, 0xFFFA);
         },
         true},
    };
    for (const Address_List_Chip& chip : List_Chips) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(chip.name) + ": " + c.name);
            Image image = chip.make(Identity());
            c.spoil(image, chip);
            auto exact = Exact_Copy(image.bytes);
            Usb_Dev_Setting set = Zero_Setting();
            // The reader's result is not asserted for the CDSP-init case. Only the check must fail
            // there.
            if (std::string(c.name) != "CDSP-init block past the end") {
                EXPECT_EQ(chip.read(exact.get(), set), -1);
            }
            if (c.checkFails) {
                EXPECT_FALSE(chip.check(exact.get()));
            }
        }
    }
}

TEST(MalformedFirmwareImages, SlotLimitsReachingOutsideTheImageFailTheReader)
{
    // The list ends two bytes after string 2's entry: string 2's slot ends at string 4's
    // record, whose entry lies outside the image.
    Identity id;
    // With no serial-number string, the reader does not need string 3's entry, at list byte 46,
    // which lies at 0x10000 and so outside the image.
    id.iSerialNumber = 0;
    Image image = Make_2610(id);
    // The list then ends exactly at the image's end: list + 44 + 2 = 0x10000.
    const uint32_t list = 0x10000 - 46;
    std::vector<uint8_t>& b = image.bytes;
    Put_BE16(b, 4, list);
    Put_BE16(b, list + 2 * 13, static_cast<uint16_t>(image.deviceRecord));
    Put_BE16(b, list + 42, static_cast<uint16_t>(image.stringRecord[1]));
    Put_BE16(b, list + 44, static_cast<uint16_t>(image.stringRecord[2]));
    auto exact = Exact_Copy(b);
    Usb_Dev_Setting set = Zero_Setting();
    // The limits start at 7 so that the test can see that the failing read did not overwrite the
    // product's limit.
    set.s_Str_Limit = {7, 7, 7};
    EXPECT_EQ(Des2610::SettingAchieve(exact.get(), set), -1);
    // The product text is still filled in although the read as a whole fails.
    EXPECT_EQ(Des2610::getProduct(set, nullptr), "Stereo Fisheye");
    EXPECT_EQ(+set.s_Str_Limit.iProduct, 7);
    EXPECT_FALSE(Des2610::Get_Str_Limit(exact.get(), set));
    EXPECT_EQ(Des2610::Str_Length(exact.get(), set, 2), 0u);
    // String 1's slot is a fixed 50 bytes and needs no list entry, while string 2's slot cannot be
    // bounded and gives 0.
    EXPECT_EQ(Des2610::Str_Length(exact.get(), set, 1), 50u);
}

TEST(MalformedFirmwareImages, WritersRefuseTargetsOutsideTheImage)
{
    for (const Address_List_Chip& chip : List_Chips) {
        SCOPED_TRACE(chip.name);
        Image image = chip.make(Identity());
        Usb_Dev_Setting good = Zero_Setting();
        // The good setting is read once. Each case spoils one address in a copy of it and writes
        // to a fresh exact copy of the image.
        ASSERT_EQ(chip.read(image.bytes.data(), good), 0);
        struct Case {
            const char* name;
            void (*spoil)(Usb_Dev_Setting& set);
        };
        const Case cases[] = {
            {"device record", [](Usb_Dev_Setting& set) { set.s_Addr.Usb_Dev = 0xFFF0; }},
            {"device record far away", [](Usb_Dev_Setting& set) { set.s_Addr.Usb_Dev = 0xFFFFFFF0u; }},
            {"string record", [](Usb_Dev_Setting& set) { set.s_Addr.iProduct = 0xFFFE; }},
            {"string record beyond the image", [](Usb_Dev_Setting& set) { set.s_Addr.iProduct = 0x12345678; }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Usb_Dev_Setting set = good;
            c.spoil(set);
            auto exact = Exact_Copy(image.bytes);
            EXPECT_EQ(chip.write(exact.get(), set), -1);
        }
        // A record longer than a string record holds is not written.
        Usb_Dev_Setting set = good;
        set.s_iProduct.bLength = 200;
        auto exact = Exact_Copy(image.bytes);
        EXPECT_EQ(chip.write(exact.get(), set), -1);
    }
}

TEST(MalformedFirmwareImages, SuperSpeedRecordOutsideTheImageFailsThe2610Writer)
{
    Image image = Make_2610();
    Usb_Dev_Setting set = Zero_Setting();
    ASSERT_EQ(Des2610::SettingAchieve(image.bytes.data(), set), 0);
    // Entry 12 of the 2610 list is moved to 0xFFF8 after the read, so the setting is good but the
    // image's SuperSpeed record would not fit.
    Put_BE16(image.bytes, image.addressList + 2 * 12, 0xFFF8);
    auto exact = Exact_Copy(image.bytes);
    EXPECT_EQ(Des2610::SettingWrite(exact.get(), set), -1);
    // The SuperSpeed writer refuses on its own as well, not only through SettingWrite.
    EXPECT_FALSE(Des2610::Set_USBDEVSS_Vid_Pid(exact.get(), set));
}

TEST(MalformedFirmwareImages, ImpossibleStringLengthsFailTheReader)
{
    struct Case {
        const char* name;
        uint8_t length;
    };
    // Each length goes into both length bytes of the product record. 0 and 1 are too short for a
    // record, and 131 and 255 too long.
    const Case cases[] = {{"length 0", 0}, {"length 1", 1}, {"length 131", 131}, {"length 255", 255}};
    struct Record_Chip {
        const char* name;
        Image (*make)(const Identity&);
        int32_t (*read)(uint8_t*, Usb_Dev_Setting&);
    };
    const Record_Chip chips[] = {{"2610", Make_2610, Des2610::SettingAchieve},
                                 {"2092", Make_2092, Des2092::SettingAchieve},
                                 {"2088", Make_2088, Des2088::SettingAchieve}};
    for (const Record_Chip& chip : chips) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(chip.name) + ": " + c.name);
            Image image = chip.make(Identity());
            uint32_t record = image.stringRecord[2];
            image.bytes[record + 1] = c.length;
            image.bytes[record + 2] = c.length;
            auto exact = Exact_Copy(image.bytes);
            Usb_Dev_Setting set = Zero_Setting();
            EXPECT_EQ(chip.read(exact.get(), set), -1);
            Firmware_String zero;
            std::memset(&zero, 0, sizeof zero);
            // After the failure, the product part of the setting is still all zeros, so nothing
            // partly read was left in it.
            EXPECT_EQ(std::memcmp(&set.s_iProduct, &zero, sizeof zero), 0);
            // The getters work on the setting alone, so the 2610 getter serves every chip here.
            // The manufacturer read stays in the setting.
            EXPECT_EQ(Des2610::getManufacturer(set, nullptr), "Korvell");
        }
    }
}

TEST(MalformedFirmwareImages, StringIndexesWithoutARecordFailTheReader)
{
    struct Case {
        const char* name;
        Image (*make)(const Identity&);
        int32_t (*read)(uint8_t*, Usb_Dev_Setting&);
        uint8_t index;
    };
    // The 2610 and 2092 have string indexes 0 to 11, so 12 names no record. The 2088 has 0 to 5,
    // so 6 and 200 name none.
    const Case cases[] = {
        {"2610 index 12", Make_2610, Des2610::SettingAchieve, 12},
        {"2610 index 254", Make_2610, Des2610::SettingAchieve, 254},
        {"2092 index 12", Make_2092, Des2092::SettingAchieve, 12},
        {"2088 index 6", Make_2088, Des2088::SettingAchieve, 6},
        {"2088 index 200", Make_2088, Des2088::SettingAchieve, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Identity id;
        id.iProduct = c.index;
        Image image = c.make(id);
        auto exact = Exact_Copy(image.bytes);
        Usb_Dev_Setting set = Zero_Setting();
        EXPECT_EQ(c.read(exact.get(), set), -1);
        EXPECT_EQ(set.s_iProduct.bLength, 0);
        EXPECT_EQ(Des2610::getManufacturer(set, nullptr), "Korvell");
    }
    // The highest indexes with a record still read.
    Identity id;
    id.iProduct = 11;
    Image image = Make_2610(id);
    Usb_Dev_Setting set = Zero_Setting();
    EXPECT_EQ(Des2610::SettingAchieve(image.bytes.data(), set), 0);
    EXPECT_EQ(Des2610::getProduct(set, nullptr), "Stereo Fisheye");
    // Index 11 has no slot, so its limit is 0xFFFE.
    EXPECT_EQ(+set.s_Str_Limit.iProduct, 0xFFFE);
    id.iProduct = 5;
    Image image2088 = Make_2088(id);
    // The setting is reused without zeroing, so the address is asserted as the value this read put
    // there.
    EXPECT_EQ(Des2088::SettingAchieve(image2088.bytes.data(), set), 0);
    EXPECT_EQ(+set.s_Addr.iProduct, 0x7970u);
}

TEST(MalformedFirmwareImages, The2650ReaderRefusesMoreCharactersThanARecordHolds)
{
    // 0x31A00 is the product's second length byte, and a record holds 128 bytes, so every length
    // here is too long.
    for (uint8_t length : {129, 130, 200, 255}) {
        SCOPED_TRACE(int(length));
        Image image = Make_2650();
        image.bytes[0x31A00] = length;
        auto exact = Exact_Copy(image.bytes);
        Usb_Dev_Setting set = Zero_Setting();
        EXPECT_EQ(Des2650::SettingAchieve(exact.get(), set), -1);
        EXPECT_EQ(set.s_iProduct.bLength, 0);
        EXPECT_EQ(Des2650::getManufacturer(set, nullptr), "Korvell");
    }
    // 128 bytes is a full record.
    Image image = Make_2650();
    image.bytes[0x31A00] = 128;
    Usb_Dev_Setting set = Zero_Setting();
    EXPECT_EQ(Des2650::SettingAchieve(image.bytes.data(), set), 0);
    EXPECT_EQ(set.s_iProduct.bLength, 128);
    EXPECT_EQ(Des2650::getProduct(set, nullptr), "Stereo Fisheye");
}

TEST(MalformedFirmwareImages, The2650WriterCopiesNoMoreThanTheRecord)
{
    Image image = Make_2650();
    Usb_Dev_Setting set = Zero_Setting();
    ASSERT_EQ(Des2650::SettingAchieve(image.bytes.data(), set), 0);
    // 130 is more than the 128-byte record, and the whole character buffer is filled with 'P' to
    // see how far the writer copies.
    set.s_iProduct.bLength = 130;
    std::memset(set.s_iProduct.Stringbuf, 'P', sizeof set.s_iProduct.Stringbuf);
    std::vector<uint8_t> before = image.bytes;
    OutputCapture capture;
    EXPECT_EQ(Des2650::SettingWrite(image.bytes.data(), set), 0);
    capture.finish();
    // Allowed changes: the two product length bytes, 0x30E55 and 0x31A00, and the 128 character
    // bytes from 0x31A02.
    for (uint32_t offset : Differences(before, image.bytes))
        EXPECT_TRUE(offset == 0x30E55 || offset == 0x31A00 || (offset >= 0x31A02 && offset < 0x31A02 + 128))
            << std::hex << offset;
    EXPECT_EQ(image.bytes[0x31A02 + 127], 'P');
    // The byte just after the record is unchanged, so the copy stopped at 128.
    EXPECT_EQ(image.bytes[0x31A02 + 128], before[0x31A02 + 128]);
}

TEST(MalformedFirmwareImages, RandomImagesNeverReachOutside)
{
    std::mt19937 random(15);
    for (int round = 0; round < 200; ++round) {
        // Rounds alternate between 64 KiB images for the address-list chips and the 2088, and 256
        // KiB images for the 2650.
        std::vector<uint8_t> noise(round % 2 ? 0x10000 : 0x40000);
        for (uint8_t& byte : noise)
            byte = static_cast<uint8_t>(random());
        auto exact = Exact_Copy(noise);
        // The setting is zeroed each round but is passed from chip to chip within it, so each
        // writer also sees what another chip's reader left.
        Usb_Dev_Setting set = Zero_Setting();
        OutputCapture capture;
        if (noise.size() == 0x10000) {
            for (const Address_List_Chip& chip : List_Chips) {
                int32_t read = chip.read(exact.get(), set);
                // Any result other than 0 or -1 fails. An out-of-image access is left to the
                // sanitizer build.
                EXPECT_TRUE(read == 0 || read == -1);
                int32_t written = chip.write(exact.get(), set);
                EXPECT_TRUE(written == 0 || written == -1);
                // The check's result on noise is not asserted for these two chips.
                chip.check(exact.get());
            }
            Des2088::SettingAchieve(exact.get(), set);
            Des2088::SettingWrite(exact.get(), set);
            // Unlike the address-list chips, the 2088 check must reject noise, and so must the
            // 2650's in the other branch.
            EXPECT_FALSE(Des2088::checkBinFile(exact.get()));
        } else {
            Des2650::SettingAchieve(exact.get(), set);
            EXPECT_LE(set.s_iManufacturer.bLength, 128);
            EXPECT_LE(set.s_iProduct.bLength, 128);
            EXPECT_LE(set.s_iSerialNumber.bLength, 128);
            Des2650::SettingWrite(exact.get(), set);
            EXPECT_FALSE(Des2650::checkBinFile(exact.get()));
        }
        capture.finish();
    }
}

} // namespace
