/*
 * Checks FirmwareType and FW_Support_Device against images built by the firmware_images helpers.
 * FirmwareType is driven by KindCase rows, each holding what it proves, the image bytes and the
 * expected kind. A separate test holds FirmwareType to the size it is given rather than to the
 * buffer's length. FW_Support_Device is driven by SupportCase rows that pair an image with a
 * customer number and an expected result. Its last argument turns the marker check off, and only
 * the final test sets it.
 */
#include <gtest/gtest.h>

#include <string>

#include "camera_api.h"
#include "firmware_images.h"

using namespace firmware_images;

namespace {

// One FirmwareType row: proves is printed when the row fails, and kind is the expected return,
// with -1 meaning no kind was found.
struct KindCase {
    const char* proves;
    FirmwareBytes image;
    int32_t kind;
};

class FirmwareKind : public ::testing::TestWithParam<KindCase> {};

// The size is narrowed to the uint32_t the function takes; the largest image here is 0x40000
// bytes, well inside that range.
TEST_P(FirmwareKind, IsFoundByTheTableInOrderWithinTheImage)
{
    const KindCase& c = GetParam();
    EXPECT_EQ(FirmwareType(c.image.data(), static_cast<uint32_t>(c.image.size())), c.kind) << c.proves;
}

// Builds a short image byte by byte, for rows that need only a signature or no bytes at all.
FirmwareBytes Bytes(std::initializer_list<uint8_t> bytes)
{
    return FirmwareBytes(bytes);
}

// A 0x89 image whose second byte names no kind but that carries KUN.
FirmwareBytes KunAfter89()
{
    // Starts from a complete KUN image with its end mark and overwrites only the first two bytes,
    // so the KUN signature further in stays intact.
    FirmwareBytes image = imageKun(0x10000, true);
    image[0] = 0x89;
    image[1] = 0x55;
    return image;
}

// Rows are named by index because the proves text holds spaces, which gtest does not accept in a
// test name. In the 2650 rows, size and end word decide together. With 0xCC33AA55, 0x34001 bytes
// give 110, but 0x34000 bytes give 0xFF6E. With 0xCC330201, sizes from 0x31801 up give 0x16E,
// while 0x31800 does not fit.
INSTANTIATE_TEST_SUITE_P(
    Rows, FirmwareKind,
    ::testing::Values(
        KindCase{"0x89 0x17 is a 2085 image", image2085(0x10000), SPCA_2085},
        KindCase{"0x89 0x16 is a 2088 image", image2088(0x10000), SPCA_2088},
        KindCase{"0x89 0x26 is a 2610 image", image2610(0x10000), SPCA_2610},
        KindCase{"two bytes are enough for the 0x89 kinds", Bytes({0x89, 0x26}), SPCA_2610},
        KindCase{"one byte holds no signature", Bytes({0x89}), -1},
        KindCase{"an empty image is no kind", Bytes({}), -1},
        KindCase{"KUN with its end mark is 108", imageKun(0x10000, true), SPCA_2089},
        KindCase{"KUN without the end mark is 0x16C", imageKun(0x10000, false), 0x16C},
        KindCase{"KUN too short to hold the end mark is 0x16C", imageKun(0xFFFF, true), 0x16C},
        KindCase{"KUN cut inside its signature is no kind", imageKun(0x2002, false), -1},
        KindCase{"0x89 with another second byte goes on to the KUN test", KunAfter89(), SPCA_2089},
        KindCase{"2650 of 0x34001 bytes with 0xCC33AA55 is 110", image2650(0x34001, 0xCC33AA55), SPCA_2650},
        KindCase{"the 0x95 0x27 signature is a 2650 too", image2650(0x34001, 0xCC33AA55, std::nullopt, true),
                 SPCA_2650},
        KindCase{"2650 of 0x34000 bytes with 0xCC33AA55 does not fit", image2650(0x34000, 0xCC33AA55), 0xFF6E},
        KindCase{"2650 of 0x34000 bytes with 0xCC330201 is 0x16E", image2650(0x34000, 0xCC330201), 0x16E},
        KindCase{"2650 of 0x34001 bytes with 0xCC330201 is 0x16E", image2650(0x34001, 0xCC330201), 0x16E},
        KindCase{"2650 of 0x31801 bytes with 0xCC330201 is 0x16E", image2650(0x31801, 0xCC330201), 0x16E},
        KindCase{"2650 of 0x31800 bytes with 0xCC330201 does not fit", image2650(0x31800, 0xCC330201), 0xFF6E},
        KindCase{"2650 with another end word does not fit", image2650(0x40000, 0x12345678), 0xFF6E},
        KindCase{"2650 signature in an image too short for the end word", image2650(0x30003, 0xCC33AA55), 0xFF6E},
        KindCase{"nothing known", FirmwareBytes(0x40000, 0x00), -1}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return "Case" + std::to_string(info.index); });

TEST(FirmwareKindBounds, SignatureBytesBeyondTheGivenSizeAreNotRead)
{
    // The buffer holds a full 2650 image, but the caller says it is shorter.
    const FirmwareBytes image = image2650(0x40000);
    // Size 0x101 covers only offsets up to 0x100, which hides the signature and gives -1. Size
    // 0x102 shows the signature but is far short of the end word, so the result is the
    // does-not-fit value 0xFF6E.
    EXPECT_EQ(FirmwareType(image.data(), 0x101), -1) << "0x101 is past a size of 0x101";
    EXPECT_EQ(FirmwareType(image.data(), 0x102), 0xFF6E);
    EXPECT_EQ(FirmwareType(nullptr, 0), -1);
}

// One FW_Support_Device row: result is 1 when taken, 0 when taken without a marker and -5 when
// refused.
struct SupportCase {
    const char* proves;
    FirmwareBytes image;
    uint32_t customer;
    int8_t result;
};

class CustomerMarker : public ::testing::TestWithParam<SupportCase> {};

TEST_P(CustomerMarker, DecidesWhetherTheImageIsMeantForTheCamera)
{
    const SupportCase& c = GetParam();
    // The call gets the bytes of a local copy rather than those of the const row.
    FirmwareBytes image = c.image;
    EXPECT_EQ(FW_Support_Device(image.data(), static_cast<uint32_t>(image.size()), c.customer, false), c.result)
        << c.proves;
}

// A 2085 image whose marker chain points past its end.
FirmwareBytes ChainOutside()
{
    // The image is built with marker 5, then its chain bytes at offsets 4 and 5 are overwritten so
    // the chain leads beyond the 0x10000 bytes.
    FirmwareBytes image = image2085(0x10000, 5);
    image[4] = 0xFF;
    image[5] = 0xF0;
    return image;
}

FirmwareBytes SecondLinkOutside()
{
    // The first link is left as built; only the two bytes at 0x8A past kMarkerChainFirst are
    // overwritten.
    FirmwareBytes image = image2610(0x10000, 5);
    image[kMarkerChainFirst + 0x8A] = 0xFF;
    image[kMarkerChainFirst + 0x8B] = 0xFA;
    return image;
}

// A marker of 0 or 1, or a customer of 0 or 1, matches anything; otherwise marker and customer
// must be equal. An image without a readable marker gives 0 whatever the customer. Images of kind
// 0xFF6E, KUN or no kind are refused even for customer 0 or 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, CustomerMarker,
    ::testing::Values(
        SupportCase{"marker 5 on customer 5 is taken", image2610(0x10000, 5), 5, 1},
        SupportCase{"marker 5 on customer 7 is refused", image2610(0x10000, 5), 7, -5},
        SupportCase{"customer 1 takes every image", image2610(0x10000, 5), 1, 1},
        SupportCase{"customer 0 takes every image", image2085(0x10000, 9), 0, 1},
        SupportCase{"marker 1 is for any customer", image2085(0x10000, 1), 7, 1},
        SupportCase{"marker 0 is for any customer", image2088(0x10000, 0), 7, 1},
        SupportCase{"2085 chain: marker 7 on customer 7", image2085(0x10000, 7), 7, 1},
        SupportCase{"2088 marker at 0x9502", image2088(0x10000, 3), 4, -5},
        SupportCase{"no marker bytes: taken without marker", image2610(0x10000), 7, 0},
        SupportCase{"2088 image too short for its marker", image2088(0x9505, 3), 4, 0},
        SupportCase{"2085 chain leading outside the image counts as no marker", ChainOutside(), 7, 0},
        SupportCase{"2610 chain whose second link leads outside counts as no marker", SecondLinkOutside(), 7, 0},
        SupportCase{"2610 image too short to hold the first link", image2610(5, 5), 7, 0},
        SupportCase{"2650 marker at 0x39000", image2650(0x40000, 0xCC33AA55, 9), 8, -5},
        SupportCase{"2650 marker on its customer", image2650(0x40000, 0xCC33AA55, 9), 9, 1},
        SupportCase{"0x16E shorter than 0x39004 bytes has no marker", image2650(0x39003, 0xCC330201, 9), 8, 0},
        SupportCase{"0xFF6E is refused", image2650(0x34000, 0xCC33AA55), 0, -5},
        SupportCase{"a KUN image is refused", imageKun(0x10000, true), 0, -5},
        SupportCase{"an unmarked KUN image is refused", imageKun(0x10000, false), 1, -5},
        SupportCase{"an unknown image is refused", FirmwareBytes(0x100, 0), 0, -5}),
    [](const ::testing::TestParamInfo<SupportCase>& info) { return "Case" + std::to_string(info.index); });

// With the last argument true, a KUN image, which the rows above refuse, is taken for customer 7.
TEST(CustomerMarkerSwitch, EnabledAcceptsAnyImage)
{
    FirmwareBytes image = imageKun(0x10000, true);
    EXPECT_EQ(FW_Support_Device(image.data(), static_cast<uint32_t>(image.size()), 7, true), 1);
}

}  // namespace
