// The image factory and the image objects it makes on arbitrary bytes: each chip's reader
// (construction), check, field operations, serial number, writer (preparation with the user's
// record enabled) and a second preparation, which must give the image as loaded again. No
// read or write outside the image's buffers.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "firmware/firmware_attribute.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // The edits come from the input's end, the image is the rest.
    const FW_STR text = input.ConsumeRandomLengthString(40);
    const uint16_t number = input.ConsumeIntegral<uint16_t>();
    const uint32_t carry = input.ConsumeIntegral<uint32_t>();
    const uint8_t choice = input.ConsumeIntegral<uint8_t>();
    std::vector<uint8_t> image = input.ConsumeRemainingBytes<uint8_t>();

    // The signatures sit at the front, where a mutation rarely puts them: the low bits of
    // choice may place one.
    static const uint8_t kFronts[4][2] = {{0x89, 0x26}, {0x89, 0x17}, {0x89, 0x16}, {0x43, 0x59}};
    const size_t place = (choice & 3) == 3 ? 0x100 : 0;
    if ((choice & 4) != 0 && image.size() >= place + 2)
        std::memcpy(image.data() + place, kFronts[choice & 3], 2);

    std::unique_ptr<Firmware_Massage_Base_class_Usb_Des> object(
        Firmware_Attribute::get_Base_Usb_Des(image.data(), static_cast<uint32_t>(image.size())));
    if (!object)
        return 0;
    const uint32_t length = object->std_get_FWLenght();
    object->std_get_Check(false);
    Operate_Error_Enum stat = NoError;
    object->std_get_Vid(false, &stat);
    object->std_get_Manufacturer(false, &stat);
    object->std_get_Product(true, &stat);
    object->std_get_SerialNumber(false, &stat);

    // Preparing without the user's record gives back the loaded bytes.
    uint8_t* prepared = object->std_get_FW();
    if (prepared == nullptr)
        std::abort();
    std::vector<uint8_t> padded(image);
    padded.resize(length, 0);
    auto* serial = dynamic_cast<Firmware_Message_UNStd_ExId_class*>(object.get());
    if (serial == nullptr || std::memcmp(prepared, padded.data(), length) != 0)
        std::abort();

    FW_STR error;
    object->std_set_Vid(number);
    object->std_set_Pid(text, error);
    object->std_set_Manufacturer(text, error);
    object->std_set_Product(text, error);
    object->std_set_SerialNumber(text, error);
    object->std_add_SerialNumber(carry);
    object->std_add_Product(carry);
    serial->unstd_set_ExSerialNumber(text, error);
    serial->unstd_add_ExSerialNumber(carry);
    serial->unstd_get_ExSerialNumber(true, &stat);
    object->std_set_usbDesUserEnable((choice & 8) != 0);
    object->std_get_FW();
    object->std_get_FW();
    return 0;
}
