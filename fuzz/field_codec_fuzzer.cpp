// The descriptor records' field codec and each chip's reader and writer on arbitrary bytes.
// A descriptor block comes either straight from the input (any bytes a record may hold) or
// from an image read by the chip's reader; a script of edits from the input then runs on it.
// Each edit must touch its own field only, leave the block unchanged when it fails, answer
// with the text of its result, and read back what it stored; the writer must change only the
// image bytes the block names. No read or write outside a buffer.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "firmware/ISP_Class/Class2088/Firmware_Massage_2088_class_usb_des.h"
#include "firmware/ISP_Class/Class2092/Firmware_Massage_2092_class_usb_des.h"
#include "firmware/ISP_Class/Class2610/Firmware_Massage_2610_class_usb_des.h"
#include "firmware/ISP_Class/Class2650/Firmware_Massage_2650_class_usb_des.h"

namespace {

// These are the exact error texts the codec must give: kTooLong goes with LengthOverflow, kNotHex
// with Unlawful and kUnused with notExist. They are compared byte for byte.
const char* const kTooLong = "字符长度超限制。";
const char* const kNotHex = "输入非法，请输入0~F不区分大小写。";
const char* const kUnused = "该段字节没有被使用";

// Aborting makes libFuzzer keep the input as a crash.
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// The values index the kPlaces tables and the kLengthBytes rows, so their order must match those.
enum Field { Manufacturer, Product, SerialNumber };

template <class Setting>
auto& Record(Setting& set, Field field)
{
    // Returns a reference into set, so writes through it change the block; for a const set the
    // record is const.
    return field == Manufacturer ? set.s_iManufacturer : field == Product ? set.s_iProduct : set.s_iSerialNumber;
}

// The packed fields are copied out: a reference to one may be misaligned.
template <typename T, typename Record>
T Packed(const Record& record, size_t place)
{
    T value;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&record) + place, sizeof value);
    return value;
}

uint32_t Offset(const Usb_Dev_Setting& set, Field field)
{
    // Reads the field's image address out of s_Addr.
    static const size_t kPlaces[] = {offsetof(Addr_List, iManufacturer), offsetof(Addr_List, iProduct),
                                     offsetof(Addr_List, iSerialNumber)};
    return Packed<uint32_t>(set.s_Addr, kPlaces[field]);
}

uint16_t Limit(const Usb_Dev_Setting& set, Field field)
{
    // Reads the field's stored length bound out of s_Str_Limit; Expected_Set turns it into a
    // character count.
    static const size_t kPlaces[] = {offsetof(STR_MAX_Length, iManufacturer), offsetof(STR_MAX_Length, iProduct),
                                     offsetof(STR_MAX_Length, iSerialNumber)};
    return Packed<uint16_t>(set.s_Str_Limit, kPlaces[field]);
}

bool Absent(const Usb_Dev_Setting& set, Field field)
{
    const uint8_t index = field == Manufacturer ? set.s_Usb_Dev.iManufacturer
                          : field == Product    ? set.s_Usb_Dev.iProduct
                                                : set.s_Usb_Dev.iSerialNumber;
    // An index of 0 or 255, or an address of 0, marks a field with no string; for these, get must
    // answer notExist and set must refuse.
    return index == 0 || index == 255 || Offset(set, field) == 0;
}

// The block outside [from, from + size) is what it was.
bool Same_Outside(const Usb_Dev_Setting& a, const Usb_Dev_Setting& b, const void* field, size_t size)
{
    const uint8_t* pa = reinterpret_cast<const uint8_t*>(&a);
    const uint8_t* pb = reinterpret_cast<const uint8_t*>(&b);
    // from is the field's byte offset inside a, and field must point into a. For a 2-byte field at
    // offset k, bytes [0, k) and [k + 2, end) are compared.
    const size_t from = static_cast<size_t>(reinterpret_cast<const uint8_t*>(field) - pa);
    return std::memcmp(pa, pb, from) == 0 &&
           std::memcmp(pa + from + size, pb + from + size, sizeof a - from - size) == 0;
}

// The text a present record reads as: the low byte of each of its units up to the first zero.
FW_STR Text_Of(const Firmware_String& record)
{
    // bLength counts two header bytes and two bytes per unit: 12 gives 5 units. With bLength 0 or
    // 1 the unsigned subtraction wraps and the mask gives 127; that, and any count above 64, is
    // cut to 64.
    uint32_t units = ((static_cast<uint32_t>(record.bLength) - 2) >> 1) & 0x7F;
    if (units > 64)
        units = 64;
    FW_STR text;
    for (uint32_t i = 0; i < units && record.Stringbuf[2 * i] != 0; ++i)
        text.push_back(static_cast<char>(record.Stringbuf[2 * i]));
    return text;
}

// How a chip's codec is expected to behave; superSpeedEntry is -1 where the chip has no SuperSpeed
// ids to rewrite.
struct Chip {
    uint32_t imageLength;
    bool slotLimited; // 2610, 2092: strings written into their slots
    bool lengthBytes; // 2650: bare characters behind two length bytes
    int32_t superSpeedEntry;
};

template <class Des>
class Codec_Run {
public:
    Codec_Run(const Chip& chip, FuzzedDataProvider& input) : chip(chip), input(input) {}

    void Run(Usb_Dev_Setting& set)
    {
        // Runs at most 12 edits and stops early once the input is used up. After that the provider
        // yields only the range minimums.
        const int edits = input.ConsumeIntegralInRange<int>(0, 12);
        for (int e = 0; e < edits && input.remaining_bytes() > 0; ++e)
            Edit(set);
        Usb_Dev_Setting copy = set;
        // Comparing a block with its own copy must report them equal.
        Require(Des::settingAttributeCmp(&set, &copy));
    }

    void Edit(Usb_Dev_Setting& set)
    {
        // The snapshot lets each check prove that a refusal left every byte unchanged.
        const Usb_Dev_Setting before = set;
        const Field field = static_cast<Field>(input.ConsumeIntegralInRange<int>(0, 2));
        switch (input.ConsumeIntegralInRange<int>(0, 4)) {
        case 0: Number(set, before); break;
        case 1: Hex(set, before); break;
        case 2: Get(set, before, field); break;
        case 3: Set(set, before, field); break;
        default: Add(set, before, field); break;
        }
    }

    void Number(Usb_Dev_Setting& set, const Usb_Dev_Setting& before)
    {
        const uint16_t value = input.ConsumeIntegral<uint16_t>();
        // Every 16-bit PID is accepted. It is stored low byte first: 0x1234 becomes PID[0] 0x34,
        // PID[1] 0x12.
        Require(Des::setPid(set, value) == NoError);
        Require(Same_Outside(set, before, set.s_Usb_Dev.PID, 2));
        Require(set.s_Usb_Dev.PID[0] == static_cast<uint8_t>(value) && set.s_Usb_Dev.PID[1] == value >> 8);
        // stat starts as something other than NoError, so a getter that never writes stat fails
        // the check.
        Operate_Error_Enum stat = notExist;
        Require(Des::getPid(set, &stat) == value && stat == NoError);
        Require(Des::getPid(set, nullptr) == value);
    }

    void Hex(Usb_Dev_Setting& set, const Usb_Dev_Setting& before)
    {
        // Up to 8 characters, so both too-long and valid lengths occur.
        const FW_STR text = input.ConsumeRandomLengthString(8);
        // The stale text proves that the setter replaces the error, clearing it on success.
        FW_STR error = "stale";
        const Operate_Error_Enum result = Des::setVid(set, text, error);
        bool hex = true;
        for (unsigned char c : text)
            hex = hex && std::strchr("0123456789abcdefABCDEF", c) != nullptr && c != 0;
        // Length is judged before content, so "zzzzz" is LengthOverflow, not Unlawful. An empty
        // text passes both and must store 0.
        if (text.size() > 4) {
            Require(result == LengthOverflow && error == kTooLong && std::memcmp(&set, &before, sizeof set) == 0);
        } else if (!hex) {
            Require(result == Unlawful && error == kNotHex && std::memcmp(&set, &before, sizeof set) == 0);
        } else {
            Require(result == NoError && error.empty());
            Require(Same_Outside(set, before, set.s_Usb_Dev.VID, 2));
            // Up to four hex digits: "1a" must read back as 0x1A.
            const uint16_t value = static_cast<uint16_t>(std::strtoul(text.c_str(), nullptr, 16));
            Require(Des::getVid(set, nullptr) == value);
        }
    }

    FW_STR Get_Of(Usb_Dev_Setting& set, Field field, Operate_Error_Enum* stat)
    {
        return field == Manufacturer ? Des::getManufacturer(set, stat)
               : field == Product    ? Des::getProduct(set, stat)
                                     : Des::getSerialNumber(set, stat);
    }

    void Get(Usb_Dev_Setting& set, const Usb_Dev_Setting& before, Field field)
    {
        // The code starts out as LengthOverflow, which no get may answer, so a getter that leaves
        // stat unwritten fails.
        Operate_Error_Enum stat = LengthOverflow;
        const FW_STR text = Get_Of(set, field, &stat);
        Require(std::memcmp(&set, &before, sizeof set) == 0);
        if (Absent(set, field))
            Require(stat == notExist && text == kUnused);
        else
            Require(stat == NoError && text == Text_Of(Record(set, field)));
        // A null stat must give the same text.
        Require(Get_Of(set, field, nullptr) == text);
    }

    Operate_Error_Enum Expected_Set(const Usb_Dev_Setting& set, Field field, size_t n)
    {
        if (chip.slotLimited) {
            // Slot-limited chips bound the length by the stored limit: limit 42 allows (40 >> 1) &
            // 0x7F = 20 characters. A limit of 0 or 1 gives -1 & 0x7F = 127. The bound is checked
            // before absence, then capped at 64.
            if (static_cast<int64_t>(n) > (((static_cast<int32_t>(Limit(set, field)) - 2) >> 1) & 0x7F))
                return LengthOverflow;
            if (Absent(set, field))
                return notExist;
            return n > 64 ? LengthOverflow : NoError;
        }
        // Other chips allow 20 characters. Here too length comes first: 21 characters is
        // LengthOverflow even for an absent field.
        if (n > 20)
            return LengthOverflow;
        return Absent(set, field) ? notExist : NoError;
    }

    void Set(Usb_Dev_Setting& set, const Usb_Dev_Setting& before, Field field)
    {
        // Up to 140 characters, so both the 64 cap and a 127-character bound can be crossed.
        const FW_STR text = input.ConsumeRandomLengthString(140);
        const Operate_Error_Enum expected = Expected_Set(set, field, text.size());
        FW_STR error = "stale";
        const Operate_Error_Enum result = field == Manufacturer ? Des::setManufacturer(set, text, error)
                                          : field == Product    ? Des::setProduct(set, text, error)
                                                                : Des::setSerialNumber(set, text, error);
        Require(result == expected);
        if (result != NoError) {
            // On a refusal the error text must match the result, and the block must be byte for
            // byte unchanged.
            Require(error == (result == notExist ? kUnused : kTooLong));
            Require(std::memcmp(&set, &before, sizeof set) == 0);
            return;
        }
        const Firmware_String& record = Record(set, field);
        const Firmware_String& old = Record(before, field);
        // A successful set may change only its own record.
        Require(error.empty() && Same_Outside(set, before, &record, sizeof record));
        // Both lengths are 2n + 2: 64 characters give 130, which still fits a byte.
        const uint8_t length = static_cast<uint8_t>(2 * text.size() + 2);
        Require(record.bLength == length && record.ULength_L == length);
        if (chip.slotLimited) {
            Require(record.ULength_H == old.ULength_H && record.bDescriptorType == old.bDescriptorType);
            // Slot chips keep the record's header and end the text with two zero bytes; at 64
            // characters no terminator is required.
            if (text.size() < 64)
                Require(record.Stringbuf[2 * text.size()] == 0 && record.Stringbuf[2 * text.size() + 1] == 0);
        } else {
            // Other chips rewrite the header and zero everything after the text.
            Require(record.ULength_H == 0 && record.bDescriptorType == 3);
            for (size_t i = 2 * text.size(); i < sizeof record.Stringbuf; ++i)
                Require(record.Stringbuf[i] == 0);
        }
        for (size_t i = 0; i < text.size(); ++i) {
            Require(record.Stringbuf[2 * i] == static_cast<uint8_t>(text[i]));
            // Each character becomes a 16-bit unit whose high byte is its sign extension: 'A'
            // gives 41 00, byte 0xE9 gives E9 FF.
            Require(record.Stringbuf[2 * i + 1] == (static_cast<uint8_t>(text[i]) >= 0x80 ? 0xFF : 0x00));
        }
        // Reading back stops at the first NUL: "ab\0c" reads as "ab".
        Require(Get_Of(set, field, nullptr) == text.substr(0, text.find('\0')));
    }

    void Add(Usb_Dev_Setting& set, const Usb_Dev_Setting& before, Field field)
    {
        // Any 32-bit amount is added. Only Stringbuf may change, only at bytes that held digits,
        // and each such byte must stay a digit.
        const uint32_t carry = input.ConsumeIntegral<uint32_t>();
        const FW_STR text = field == Manufacturer ? Des::addManufacturer(set, carry)
                            : field == Product    ? Des::addProduct(set, carry)
                                                  : Des::addSerialNumber(set, carry);
        const Firmware_String& record = Record(set, field);
        const Firmware_String& old = Record(before, field);
        Require(Same_Outside(set, before, record.Stringbuf, sizeof record.Stringbuf));
        for (size_t i = 0; i < sizeof record.Stringbuf; ++i) {
            const bool digit = old.Stringbuf[i] >= '0' && old.Stringbuf[i] <= '9';
            Require(digit ? record.Stringbuf[i] >= '0' && record.Stringbuf[i] <= '9'
                          : record.Stringbuf[i] == old.Stringbuf[i]);
        }
        // The text add returns must be what get then reads.
        Require(text == Get_Of(set, field, nullptr));
    }

    // The writer changes the device record, each present string's place and (2610) the
    // SuperSpeed record's ids; nothing else.
    void Write(std::vector<uint8_t>& image, const Usb_Dev_Setting& set)
    {
        const std::vector<uint8_t> before = image;
        Des::SettingWrite(image.data(), set);
        // Marks the bytes the writer may change. Ranges are clamped to the image, and 64-bit
        // bounds keep from + count from wrapping.
        std::vector<bool> allowed(image.size(), false);
        auto allow = [&](uint64_t from, uint64_t count) {
            for (uint64_t i = from; i < from + count && i < allowed.size(); ++i)
                allowed[i] = true;
        };
        allow(Packed<uint32_t>(set.s_Addr, offsetof(Addr_List, Usb_Dev)), sizeof(Usb_Dev));
        // For the length-bytes chip each field also owns two fixed single bytes; the rows follow
        // the Field order.
        static const uint32_t kLengthBytes[3][2] = {{0x30E43, 0x31880}, {0x30E55, 0x31A00}, {0x30E4F, 0x31980}};
        for (Field field : {Manufacturer, Product, SerialNumber}) {
            const Firmware_String& record = Record(set, field);
            if (chip.lengthBytes) {
                allow(kLengthBytes[field][0], 1);
                allow(kLengthBytes[field][1], 1);
                allow(Offset(set, field), record.bLength);
            } else {
                // Other chips may change the record's bLength bytes plus its two header bytes.
                allow(Offset(set, field), record.bLength + 2u);
            }
        }
        if (chip.superSpeedEntry >= 0) {
            const uint32_t entry = Packed<uint16_t>(set.s_Addr, offsetof(Addr_List, Addr_List)) +
                                   2u * static_cast<uint32_t>(chip.superSpeedEntry);
            // The SuperSpeed place is a 2-byte big-endian value read from the image before the
            // write. It is read only when both of its bytes lie inside the image.
            if (entry + 1 < before.size())
                allow((before[entry] << 8 | before[entry + 1]) + 10u, 4);
        }
        // Any change outside the allowed bytes aborts.
        for (size_t i = 0; i < image.size(); ++i)
            Require(allowed[i] || image[i] == before[i]);
    }

private:
    const Chip& chip;
    FuzzedDataProvider& input;
};

template <class Des>
void Fuzz_Chip(const Chip& chip, FuzzedDataProvider& input, bool fromImage)
{
    Codec_Run<Des> run(chip, input);
    Usb_Dev_Setting set;
    if (!fromImage) {
        // A short input fills only the front of the block; memset leaves the rest zero.
        const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(sizeof set);
        std::memset(&set, 0, sizeof set);
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(&set));
        run.Run(set);
        return;
    }
    // The script sits at the input's end, the image at its front.
    const uint32_t script = input.ConsumeIntegralInRange<uint32_t>(0, 512);
    const std::vector<uint8_t> front =
        input.ConsumeBytes<uint8_t>(input.remaining_bytes() - std::min<size_t>(script, input.remaining_bytes()));
    std::vector<uint8_t> image(chip.imageLength, 0);
    std::copy_n(front.begin(), std::min<size_t>(front.size(), image.size()), image.begin());
    // Reading must not change the image; this copy checks it.
    const std::vector<uint8_t> read = image;
    // A reader that gives up before the strings leaves the block as it was: garbage here, which
    // the edits and the writer must bear too.
    std::memset(&set, 0xA5, sizeof set);
    // A result of 0 must leave every record at most 130 bytes long, the size of a 64-character
    // string.
    const int32_t result = Des::SettingAchieve(image.data(), set);
    Require(image == read);
    for (Field field : {Manufacturer, Product, SerialNumber})
        Require(result != 0 || Record(set, field).bLength <= 130);
    // Its result is ignored; it must only stay in bounds on any image.
    Des::checkBinFile(image.data());
    run.Run(set);
    run.Write(image, set);
    // Rereading the written image only has to stay in bounds; its result is not checked.
    Des::SettingAchieve(image.data(), set);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // The low two bits pick the chip and the bit of value 4 picks the block's source; the other
    // bits are unused.
    const uint8_t choice = input.ConsumeIntegral<uint8_t>();
    const bool fromImage = (choice & 4) != 0;
    // imageLength is 64 KiB for three chips and 256 KiB for the 2650; only the 2610 has a
    // SuperSpeed entry.
    static const Chip k2610{0x10000, true, false, 12};
    static const Chip k2092{0x10000, true, false, -1};
    static const Chip k2088{0x10000, false, false, -1};
    static const Chip k2650{0x40000, false, true, -1};
    switch (choice & 3) {
    case 0: Fuzz_Chip<Firmware_Massage_2610_class_usb_des>(k2610, input, fromImage); break;
    case 1: Fuzz_Chip<Firmware_Massage_2092_class_usb_des>(k2092, input, fromImage); break;
    case 2: Fuzz_Chip<Firmware_Massage_2088_class_usb_des>(k2088, input, fromImage); break;
    default: Fuzz_Chip<Firmware_Massage_2650_class_usb_des>(k2650, input, fromImage); break;
    }
    return 0;
}
