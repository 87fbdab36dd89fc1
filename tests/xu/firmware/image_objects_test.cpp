// Image objects of the four chips through their interface: the user's record, the prepared
// image, the checks, and the extended serial number.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "descriptor_images.h"
#include "output_capture.h"

#include "firmware/ISP_Class/Class2088/Firmware_Massage_2088_ExID_class.h"
#include "firmware/ISP_Class/Class2092/Firmware_Massage_2092_ExID_class.h"
#include "firmware/ISP_Class/Class2610/Firmware_Massage_2610_ExID_class.h"
#include "firmware/ISP_Class/Class2650/Firmware_Massage_2650_ExID_class.h"

namespace {

using namespace firmware_images;
using Object = std::unique_ptr<Firmware_Massage_Base_class_Usb_Des>;

// The exact error text that the setters put into their error argument on a length overflow.
// FailedEditsChangeNothing and SixteenCharactersAtMost compare it byte for byte, so it must match
// that text exactly.
const std::string Too_Long = "字符长度超限制。";

// One row per chip: its image builder, the full image length, the bin type it reports, the offset
// of the 16 bytes of extended serial number in the prepared image, and factories for the plain
// object and the object with the serial number.
struct Chip {
    const char* name;
    Image (*make)(const Identity&);
    uint32_t length;
    int32_t binType;
    uint32_t serialOffset;
    Object (*plain)(const uint8_t*, uint32_t);
    Object (*withSerial)(const uint8_t*, uint32_t);
};

// Turns a constructor taking the image pointer and its size into a plain function, so that it fits
// Chip's plain and withSerial fields.
template <class T>
Object Make_Object(const uint8_t* image, uint32_t size)
{
    return Object(new T(image, size));
}

// The order is relied on elsewhere: UnreadableDescriptorBlockIsNotPreparedWithEdits takes Chips[0]
// as the 2610, [1] as the 2092, [2] as the 2088 and [3] as the 2650. The 2650 is the only
// 262144-byte chip, and the 2088 the only one whose serial number is not at 0xDE00.
const Chip Chips[] = {
    {"2610", Make_2610, 65536, 256, 0xDE00, Make_Object<Firmware_Massage_2610_class>,
     Make_Object<Firmware_Massage_2610_ExID_class>},
    {"2092", Make_2092, 65536, 259, 0xDE00, Make_Object<Firmware_Massage_2092_class>,
     Make_Object<Firmware_Massage_2092_ExID_class>},
    {"2088", Make_2088, 65536, 257, 0x6316, Make_Object<Firmware_Massage_2088_class>,
     Make_Object<Firmware_Massage_2088_ExID_class>},
    {"2650", Make_2650, 262144, 261, 0xDE00, Make_Object<Firmware_Massage_2650_class>,
     Make_Object<Firmware_Massage_2650_ExID_class>},
};

// The prepared image as a vector; preparing a 2650 image prints its trace lines.
std::vector<uint8_t> Prepared(Firmware_Massage_Base_class_Usb_Des& object)
{
    // The capture covers only std_get_FW, so that the trace lines a 2650 prints stay out of the
    // test log.
    OutputCapture capture;
    uint8_t* image = object.std_get_FW();
    capture.finish();
    // A null image means the object refused to prepare, for example after an oversized input. It
    // becomes an empty vector, so a comparison with the loaded bytes fails instead of
    // dereferencing null.
    if (image == nullptr)
        return {};
    // Copies std_get_FWLenght bytes, which is the chip's full length rather than the size given to
    // the constructor. ShortImagesAreFilledWithZeros depends on this to see the zero padding.
    return std::vector<uint8_t>(image, image + object.std_get_FWLenght());
}

Firmware_Message_UNStd_ExId_class& Serial(const Object& object)
{
    // Only for objects made by withSerial: on a plain object the cast gives null and the
    // dereference is undefined.
    return *dynamic_cast<Firmware_Message_UNStd_ExId_class*>(object.get());
}

std::vector<uint8_t> Serial_Bytes(const std::vector<uint8_t>& image, uint32_t offset)
{
    // The caller must pass an image at least offset + 16 bytes long.
    return std::vector<uint8_t>(image.begin() + offset, image.begin() + offset + 16);
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    // Keeps embedded zero bytes when the string was built with an explicit length, as the tests on
    // a shorter serial number need.
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(FirmwareImageObjects, FreshObjectPreparesTheImageAsGiven)
{
    for (const Chip& chip : Chips) {
        for (bool serial : {false, true}) {
            SCOPED_TRACE(std::string(chip.name) + (serial ? " with serial number" : ""));
            Image image = chip.make(Identity());
            // The constructor gets the full chip length, so the prepared image needs no padding
            // and must equal the generated one.
            Object object = (serial ? chip.withSerial : chip.plain)(image.bytes.data(), chip.length);
            EXPECT_FALSE(object->std_get_usbDesUserEnable());
            EXPECT_EQ(Prepared(*object), image.bytes);
            // stat starts as notExist so the test can see the getter overwrite it with NoError.
            Operate_Error_Enum stat = notExist;
            // The flag chooses the source of the value. true reads the user's record and false the
            // value loaded from the image, as EditsReachThePreparedImageOnlyWhenEnabled shows
            // after a set.
            EXPECT_EQ(object->std_get_Vid(true, &stat), 0x0C45);
            EXPECT_EQ(stat, NoError);
            EXPECT_EQ(object->std_get_Vid(false, nullptr), 0x0C45);
            EXPECT_EQ(object->std_get_Product(false, nullptr), "Stereo Fisheye");
            EXPECT_EQ(object->std_get_BinType(), chip.binType);
            EXPECT_EQ(object->std_get_FWLenght(), chip.length);
            // Operation type 1 marks the object with the extended serial number and 0 the plain
            // one.
            EXPECT_EQ(object->std_get_oper_type(), serial ? 1u : 0u);
            EXPECT_EQ(object->std_save_UserSetFile(), 0u);
            EXPECT_EQ(object->std_get_Version(), "");
            EXPECT_FALSE(object->std_erasure_Flash());
            EXPECT_FALSE(object->std_support_ExSet(true));
            EXPECT_EQ(object->std_get_MCM_FLASH(), nullptr);
            EXPECT_EQ(object->std_get_MCM_FLASH_Lenght(), 0u);
            EXPECT_TRUE(object->std_get_Check(false));
            // Only the withSerial factories give objects of the serial-number interface.
            EXPECT_EQ(dynamic_cast<Firmware_Message_UNStd_ExId_class*>(object.get()) != nullptr, serial);
        }
    }
}

TEST(FirmwareImageObjects, EditsReachThePreparedImageOnlyWhenEnabled)
{
    for (const Chip& chip : Chips) {
        SCOPED_TRACE(chip.name);
        Image image = chip.make(Identity());
        Object object = chip.plain(image.bytes.data(), chip.length);
        // The new vendor id goes into the user's record only. Until the user flag is on, the image
        // value (false) and the prepared image keep 0x0C45.
        EXPECT_EQ(object->std_set_Vid(0x1D6B), NoError);
        EXPECT_EQ(object->std_get_Vid(true, nullptr), 0x1D6B);
        EXPECT_EQ(object->std_get_Vid(false, nullptr), 0x0C45);
        std::vector<uint8_t> unchanged = Prepared(*object);
        EXPECT_EQ(unchanged, image.bytes);
        EXPECT_FALSE(object->std_get_usbDesUserEnable());

        // The setter returns the flag's new state: true here and false at the later call.
        EXPECT_TRUE(object->std_set_usbDesUserEnable(true));
        EXPECT_TRUE(object->std_get_usbDesUserEnable());
        std::vector<uint8_t> edited = Prepared(*object);
        ASSERT_EQ(edited.size(), chip.length);
        // The vendor id sits little-endian at bytes 10 and 11 of the device record, so 0x1D6B is
        // written as 0x6B then 0x1D.
        EXPECT_EQ(edited[image.deviceRecord + 10], 0x6B);
        EXPECT_EQ(edited[image.deviceRecord + 11], 0x1D);
        // Preparing again starts from the loaded image: the same bytes.
        EXPECT_EQ(Prepared(*object), edited);
        // Turning the flag off brings back the loaded image, so the edits are never baked into the
        // object's own copy.
        EXPECT_FALSE(object->std_set_usbDesUserEnable(false));
        EXPECT_EQ(Prepared(*object), image.bytes);
    }
}

TEST(FirmwareImageObjects, RoundTripChangesOnlyTheEditedFields)
{
    for (const Chip& chip : Chips) {
        SCOPED_TRACE(chip.name);
        Image image = chip.make(Identity());
        Object object = chip.plain(image.bytes.data(), chip.length);
        FW_STR error;
        // The product id given as hex text "2a01" reads back as the number 0x2A01.
        ASSERT_EQ(object->std_set_Pid("2a01", error), NoError);
        ASSERT_EQ(object->std_set_Bcd(0x0203), NoError);
        ASSERT_EQ(object->std_set_Manufacturer("Acme", error), NoError);
        // Counting up by one carries through the digits: the generated "SN0099" becomes "SN0100".
        EXPECT_EQ(object->std_add_SerialNumber(1), "SN0100");
        object->std_set_usbDesUserEnable(true);
        std::vector<uint8_t> edited = Prepared(*object);
        ASSERT_FALSE(edited.empty());

        // A fresh object on the edited image reads each edit from the image itself (false), which
        // proves that the edits were written and not only kept in the user's record.
        Object again = chip.plain(edited.data(), chip.length);
        EXPECT_EQ(again->std_get_Pid(false, nullptr), 0x2A01);
        EXPECT_EQ(again->std_get_Bcd(false, nullptr), 0x0203);
        EXPECT_EQ(again->std_get_Vid(false, nullptr), 0x0C45);
        EXPECT_EQ(again->std_get_Manufacturer(false, nullptr), "Acme");
        EXPECT_EQ(again->std_get_Product(false, nullptr), "Stereo Fisheye");
        EXPECT_EQ(again->std_get_SerialNumber(false, nullptr), "SN0100");
        EXPECT_TRUE(again->std_get_Check(false));

        // Nothing outside the device record, the SuperSpeed record, and the two strings.
        auto within = [](uint32_t offset, uint32_t start, uint32_t count) {
            // A half-open range: start + count itself lies outside.
            return offset >= start && offset < start + count;
        };
        // The 2650 keeps its strings at fixed offsets: length bytes at 0x30E43 and 0x31880, and
        // 16-byte character areas at 0x31882 and 0x31982. The other chips keep records found
        // through stringRecord, of which the manufacturer (index 1) and the serial number (index
        // 3) may change here.
        const bool is2650 = std::string(chip.name) == "2650";
        for (uint32_t offset : Differences(image.bytes, edited)) {
            bool device = within(offset, image.deviceRecord, 20);
            // A superSpeedRecord of 0 means the image has no SuperSpeed record. Otherwise only its
            // bytes 12 and 13 may change.
            bool superSpeed = image.superSpeedRecord != 0 && within(offset, image.superSpeedRecord + 12, 2);
            bool strings = is2650 ? offset == 0x30E43 || offset == 0x31880 || within(offset, 0x31882, 16) ||
                                        within(offset, 0x31982, 16)
                                  : within(offset, image.stringRecord[1], 4 + 10) ||
                                        within(offset, image.stringRecord[3], 4 + 12);
            // Printed in hex so that a stray offset can be matched against the layout offsets
            // above.
            EXPECT_TRUE(device || superSpeed || strings) << std::hex << offset;
        }
    }
}

TEST(FirmwareImageObjects, FailedEditsChangeNothing)
{
    for (const Chip& chip : Chips) {
        SCOPED_TRACE(chip.name);
        Image image = chip.make(Identity());
        Object object = chip.plain(image.bytes.data(), chip.length);
        FW_STR error;
        // 65 characters is more than the product accepts. The call fails with LengthOverflow and
        // puts Too_Long into error.
        EXPECT_EQ(object->std_set_Product(std::string(65, 'x'), error), LengthOverflow);
        EXPECT_EQ(error, Too_Long);
        // "XYZ" is not hex, so the vendor id is Unlawful. "12345" has five digits, one more than a
        // 16-bit bcd holds in four.
        EXPECT_EQ(object->std_set_Vid("XYZ", error), Unlawful);
        EXPECT_EQ(object->std_set_Bcd("12345", error), LengthOverflow);
        // Even with edits enabled, the prepared image equals the loaded one, so none of the failed
        // setters touched the user's record.
        object->std_set_usbDesUserEnable(true);
        EXPECT_EQ(Prepared(*object), image.bytes);
    }
}

TEST(FirmwareImageObjects, ShortImagesAreFilledWithZeros)
{
    for (const Chip& chip : Chips) {
        SCOPED_TRACE(chip.name);
        Image image = chip.make(Identity());
        const uint32_t size = 1000;
        // Only 1000 bytes are given; the object is still expected to prepare a full chip.length
        // image.
        Object object = chip.plain(image.bytes.data(), size);
        std::vector<uint8_t> prepared = Prepared(*object);
        ASSERT_EQ(prepared.size(), chip.length);
        EXPECT_TRUE(std::equal(prepared.begin(), prepared.begin() + size, image.bytes.begin()));
        // Every byte past the given ones must be zero. For a 65536-byte chip that is 64536 zeros,
        // and for the 2650 261144.
        EXPECT_EQ(std::count(prepared.begin() + size, prepared.end(), 0), static_cast<long>(chip.length - size));
    }
}

TEST(FirmwareImageObjects, ChecksAndTheRootBypass)
{
    // A fixed seed gives the same noise on every run. 262144 bytes cover the longest chip, and the
    // shorter chips take only the first chip.length bytes.
    std::mt19937 random(88);
    std::vector<uint8_t> noise(262144);
    for (uint8_t& byte : noise)
        byte = static_cast<uint8_t>(random());
    for (const Chip& chip : Chips) {
        SCOPED_TRACE(chip.name);
        Object object = chip.plain(noise.data(), chip.length);
        // With true the check passes even on noise.
        EXPECT_TRUE(object->std_get_Check(true));
        // Without the bypass, only the 2092 passes noise, since its check does not test the
        // image's content.
        EXPECT_EQ(object->std_get_Check(false), std::string(chip.name) == "2092");
    }
}

TEST(FirmwareImageObjects, ImagesLongerThanTheChipsAreRefused)
{
    for (const Chip& chip : Chips) {
        for (bool serial : {false, true}) {
            SCOPED_TRACE(std::string(chip.name) + (serial ? " with serial number" : ""));
            Image image = chip.make(Identity());
            std::vector<uint8_t> longer = image.bytes;
            longer.push_back(0xAA);
            // One byte more than the chip length: both checks fail and no image is prepared, yet
            // the object still reports the chip's own length.
            Object object = (serial ? chip.withSerial : chip.plain)(longer.data(), chip.length + 1);
            EXPECT_FALSE(object->std_get_Check(false));
            EXPECT_FALSE(object->std_get_Check(true));
            EXPECT_EQ(object->std_get_FW(), nullptr);
            EXPECT_EQ(object->std_get_FWLenght(), chip.length);
            // 512 KiB, the longest file the download by file takes.
            std::vector<uint8_t> file(0x80000, 0x5A);
            // The 512 KiB file is refused as well, even with the bypass.
            Object big = (serial ? chip.withSerial : chip.plain)(file.data(), 0x80000);
            EXPECT_FALSE(big->std_get_Check(true));
            EXPECT_EQ(big->std_get_FW(), nullptr);
        }
    }
}

TEST(FirmwareImageObjects, UnreadableDescriptorBlockIsNotPreparedWithEdits)
{
    struct Case {
        const char* name;
        const Chip* chip;
        void (*spoil)(Image& image);
    };
    // Each case damages one part that preparing with edits must read. A 2610 device entry or
    // address list pointing too close to the end (0xFFF8 leaves 8 bytes for a 20-byte record), a
    // broken 2092 product record head, equal impossible length bytes in the 2088 serial-number
    // record, or a 2650 product length of 200.
    const Case cases[] = {
        {"2610 device record outside", &Chips[0],
         [](Image& image) { Put_BE16(image.bytes, image.addressList + 2 * 13, 0xFFF8); }},
        {"2610 address list outside", &Chips[0], [](Image& image) { Put_BE16(image.bytes, 4, 0xFFFF); }},
        {"2092 bad product record", &Chips[1], [](Image& image) { image.bytes[image.stringRecord[2]] = 1; }},
        {"2088 bad serial-number length", &Chips[2],
         [](Image& image) { image.bytes[image.stringRecord[3] + 1] = image.bytes[image.stringRecord[3] + 2] = 1; }},
        {"2650 product too long", &Chips[3], [](Image& image) { image.bytes[0x31A00] = 200; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image = c.chip->make(Identity());
        c.spoil(image);
        for (bool serial : {false, true}) {
            // Both flavours share the spoiled image, so the serial-number object may not be more
            // tolerant than the plain one.
            Object object = (serial ? c.chip->withSerial : c.chip->plain)(image.bytes.data(), c.chip->length);
            // Without edits the image is prepared as loaded.
            EXPECT_EQ(Prepared(*object), image.bytes);
            object->std_set_usbDesUserEnable(true);
            // With edits enabled, preparing must read the damaged block, and it refuses instead of
            // writing.
            EXPECT_EQ(object->std_get_FW(), nullptr);
            object->std_set_usbDesUserEnable(false);
            // Turning the flag off again gives the plain copy, so the refusal left no state
            // behind.
            EXPECT_EQ(Prepared(*object), image.bytes);
        }
    }
}

TEST(FirmwareImageObjects, TruncatedImagesAreHandledSafely)
{
    for (const Chip& chip : Chips) {
        // The sizes cut the image inside its header, its address list and its records. Sizes above
        // the chip's length are skipped, so 0x31000 runs only for the 2650.
        for (uint32_t size : {0u, 3u, 6u, 0x200u, 0x1000u, 0x6790u, 0x31000u}) {
            if (size > chip.length)
                continue;
            SCOPED_TRACE(std::string(chip.name) + " " + std::to_string(size));
            Image image = chip.make(Identity());
            // Only the first size bytes are copied, and the object is told size, so anything it
            // reads past them lies outside its input.
            std::unique_ptr<uint8_t[]> exact(new uint8_t[size + 1]);
            std::memcpy(exact.get(), image.bytes.data(), size);
            Object object = chip.withSerial(exact.get(), size);
            // The getter, the counter and the setter run on the truncated image only to show that
            // they do not crash. Their results are not asserted.
            object->std_get_Manufacturer(true, nullptr);
            object->std_add_Product(3);
            FW_STR error;
            object->std_set_SerialNumber("12", error);
            object->std_set_usbDesUserEnable(true);
            std::vector<uint8_t> prepared = Prepared(*object);
            // An empty result is a refusal. Anything else must be padded to the chip's full
            // length.
            if (!prepared.empty()) {
                EXPECT_EQ(prepared.size(), chip.length);
            }
            // Cut before the bytes its check tests, an image fails it (a 2092 image is not tested).
            const std::string name = chip.name;
            // The end of the bytes each check tests: 0x090A for the 2610, 0x6784 for the 2088, and
            // 0x31002 for the 2650, so even the 0x31000 cut fails the 2650 check.
            uint32_t checked = name == "2610" ? 0x0900 + 10 : name == "2088" ? 0x6780 + 4 : 0x30FFE + 4;
            if (name != "2092" && size < checked) {
                EXPECT_FALSE(object->std_get_Check(false));
            }
        }
    }
}

TEST(ExtendedSerialNumber, ReadAndCountedUp)
{
    for (const Chip& chip : Chips) {
        SCOPED_TRACE(chip.name);
        Image image = chip.make(Identity());
        Object object = chip.withSerial(image.bytes.data(), chip.length);
        Firmware_Message_UNStd_ExId_class& serial = Serial(object);
        Operate_Error_Enum stat = notExist;
        // The generated images carry "ABCD000000000001" as the extended serial number.
        EXPECT_EQ(serial.unstd_get_ExSerialNumber(true, &stat), "ABCD000000000001");
        EXPECT_EQ(stat, NoError);
        EXPECT_TRUE(serial.unstd_get_support_ExSerialNumber());
        // Adding 9 carries 1 + 9 = 10 into the next digit, giving "ABCD000000000010".
        EXPECT_EQ(serial.unstd_add_ExSerialNumber(9), "ABCD000000000010");
        EXPECT_EQ(serial.unstd_get_ExSerialNumber(false, nullptr), "ABCD000000000010");
        // The user flag is never enabled here, yet the counted value is in the prepared image.
        std::vector<uint8_t> prepared = Prepared(*object);
        EXPECT_EQ(Serial_Bytes(prepared, chip.serialOffset), Bytes("ABCD000000000010"));
        // Only the last two characters differ, "01" against "10", at serialOffset + 14 and + 15.
        const std::vector<uint32_t> changed = {chip.serialOffset + 14, chip.serialOffset + 15};
        EXPECT_EQ(Differences(image.bytes, prepared), changed);
    }
}

TEST(ExtendedSerialNumber, SetThenCountUp)
{
    struct Case {
        std::string set;
        uint32_t add;
        std::string result;
    };
    // The expected results, as the test checks them. "12 34" plus 66 gives "13 00": the digits
    // count as 1234 + 66 = 1300 and the space stays in place. "999" plus 1 wraps to "000" with the
    // carry dropped, "X99" plus 99 gives "X98" with the X unchanged, and an empty number stays
    // empty.
    const Case cases[] = {
        {"12 34", 66, "13 00"},
        {"999", 1, "000"},
        {"X99", 99, "X98"},
        {"", 5, ""},
        {"0000000000000009", 1, "0000000000000010"},
    };
    for (const Chip& chip : Chips) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(chip.name) + " " + c.set);
            Image image = chip.make(Identity());
            Object object = chip.withSerial(image.bytes.data(), chip.length);
            // Pre-filled so that the test sees a successful set clear the error text.
            FW_STR error = "left over";
            ASSERT_EQ(Serial(object).unstd_set_ExSerialNumber(c.set, error), NoError);
            EXPECT_EQ(error, "");
            EXPECT_EQ(Serial(object).unstd_get_ExSerialNumber(true, nullptr), c.set);
            EXPECT_EQ(Serial(object).unstd_add_ExSerialNumber(c.add), c.result);
        }
    }
}

TEST(ExtendedSerialNumber, SixteenCharactersAtMost)
{
    for (const Chip& chip : Chips) {
        SCOPED_TRACE(chip.name);
        Image image = chip.make(Identity());
        Object object = chip.withSerial(image.bytes.data(), chip.length);
        FW_STR error;
        ASSERT_EQ(Serial(object).unstd_set_ExSerialNumber("FEDCBA9876543210", error), NoError);
        EXPECT_EQ(Serial(object).unstd_get_ExSerialNumber(true, nullptr), "FEDCBA9876543210");
        // Seventeen characters fail with LengthOverflow, and the earlier 16-character value stays,
        // both in the record and in the prepared image.
        EXPECT_EQ(Serial(object).unstd_set_ExSerialNumber("FEDCBA98765432100", error), LengthOverflow);
        EXPECT_EQ(error, Too_Long);
        EXPECT_EQ(Serial(object).unstd_get_ExSerialNumber(true, nullptr), "FEDCBA9876543210");
        EXPECT_EQ(Serial_Bytes(Prepared(*object), chip.serialOffset), Bytes("FEDCBA9876543210"));
    }
}

TEST(ExtendedSerialNumber, ShorterSerialKeepsTheOldTailInTheImage)
{
    for (const Chip& chip : Chips) {
        SCOPED_TRACE(chip.name);
        Identity id;
        id.exSerialNumber = "0123456789ABCDEF";
        Image image = chip.make(id);
        Object object = chip.withSerial(image.bytes.data(), chip.length);
        FW_STR error;
        ASSERT_EQ(Serial(object).unstd_set_ExSerialNumber("AB", error), NoError);
        EXPECT_EQ(Serial(object).unstd_get_ExSerialNumber(true, nullptr), "AB");
        // Only "AB" and a zero are written, and bytes 3 to 15 keep the old value's tail. The
        // literal is split so that "\0" is not read together with the following "3" as one octal
        // escape.
        EXPECT_EQ(Serial_Bytes(Prepared(*object), chip.serialOffset), Bytes(std::string("AB\0" "3456789ABCDEF", 16)));
    }
}

TEST(ExtendedSerialNumber, ZeroByteEndsTheTextButTheImageKeepsAllSixteen)
{
    for (const Chip& chip : Chips) {
        SCOPED_TRACE(chip.name);
        Identity id;
        // The explicit length 16 keeps the zero byte inside the string.
        id.exSerialNumber = std::string("ABCDE\0GHIJKLMNOP", 16);
        Image image = chip.make(id);
        Object object = chip.withSerial(image.bytes.data(), chip.length);
        // The text stops at the zero, but preparing writes all 16 loaded bytes back unchanged.
        EXPECT_EQ(Serial(object).unstd_get_ExSerialNumber(true, nullptr), "ABCDE");
        EXPECT_EQ(Prepared(*object), image.bytes);
    }
}

TEST(ExtendedSerialNumber, WrittenWhateverTheUserFlag)
{
    for (const Chip& chip : Chips) {
        SCOPED_TRACE(chip.name);
        Image image = chip.make(Identity());
        Object object = chip.withSerial(image.bytes.data(), chip.length);
        FW_STR error;
        ASSERT_EQ(Serial(object).unstd_set_ExSerialNumber("ZZZZ", error), NoError);
        object->std_set_Vid(0x0001);
        std::vector<uint8_t> prepared = Prepared(*object);
        // The serial number is written although the flag is off. "ZZZZ", a zero, then the old tail
        // "00000000001" of "ABCD000000000001".
        EXPECT_EQ(Serial_Bytes(prepared, chip.serialOffset), Bytes(std::string("ZZZZ\0" "00000000001", 16)));
        EXPECT_EQ(prepared[image.deviceRecord + 10], 0x45); // the vendor id is not enabled
    }
}

} // namespace
