#ifndef XU_CAMERA_FIRMWARE_EXID_CLASS_H
#define XU_CAMERA_FIRMWARE_EXID_CLASS_H

#include <cstdint>
#include <cstring>

#include "firmware/firmware_massage_base.h"

// An image class of one chip with the image's extended serial number: 16 characters, one byte
// each, at SerialOffset. The object keeps one serial number (read at construction, edited by
// set and add) as a string record whose units carry the characters in their low bytes, and
// always writes it into the prepared image.
template <class Image, uint32_t SerialOffset>
class Firmware_ExID_Image : public Image, public Firmware_Message_UNStd_ExId_class {
public:
    static constexpr uint32_t Serial_Characters = 16;

    Firmware_ExID_Image(const uint8_t* pFW_bin, uint32_t size) : Image(pFW_bin, size) { ExSerialNumber_init(); }

    uint32_t std_get_oper_type() override { return ExSerialNumber_mode; }
    uint32_t std_save_UserSetFile() override { return 0; }
    uint8_t* std_get_FW() override
    {
        uint8_t* prepared = Image::std_get_FW();
        if (prepared != nullptr)
            ExSerialNumber_write(prepared);
        return prepared;
    }

    // user is not looked at: set and add edit the one serial number.
    FW_STR unstd_get_ExSerialNumber(bool, Operate_Error_Enum* stat) override
    {
        if (stat != nullptr)
            *stat = NoError;
        return PublicUsbDevClass::UncoidToStr(ExSerialNumber);
    }
    // At most 16 bytes, any byte accepted; the units after the new end keep the old characters.
    Operate_Error_Enum unstd_set_ExSerialNumber(const FW_STR& arg, FW_STR& error) override
    {
        if (arg.size() > Serial_Characters) {
            error = FW_Text_Length_Overflow;
            return LengthOverflow;
        }
        ExSerialNumber.ULength_L = static_cast<uint8_t>(2 * arg.size() + 2);
        ExSerialNumber.bLength = static_cast<uint8_t>(2 * arg.size() + 2);
        for (size_t i = 0; i < arg.size(); ++i)
            ExSerialNumber.Stringbuf[2 * i] = static_cast<uint8_t>(arg[i]);
        ExSerialNumber.Stringbuf[2 * arg.size()] = 0;
        error.clear();
        return NoError;
    }
    FW_STR unstd_add_ExSerialNumber(uint32_t arg) override
    {
        addUncoid(reinterpret_cast<int8_t*>(ExSerialNumber.Stringbuf), ExSerialNumber.bLength, arg);
        return unstd_get_ExSerialNumber(true, nullptr);
    }
    bool unstd_get_support_ExSerialNumber() override { return true; }

    // Back to the serial number of the loaded image.
    void _init() { ExSerialNumber_init(); }

private:
    void ExSerialNumber_init()
    {
        std::memset(&ExSerialNumber, 0, sizeof ExSerialNumber);
        ExSerialNumber.ULength_L = 2 * Serial_Characters + 2;
        ExSerialNumber.bLength = 2 * Serial_Characters + 2;
        ExSerialNumber.bDescriptorType = 3;
        ExSerialNumber_read();
    }
    void ExSerialNumber_read()
    {
        const uint8_t* image = this->get_orginalFirmware();
        for (uint32_t i = 0; i < Serial_Characters; ++i) {
            ExSerialNumber.Stringbuf[2 * i] = image != nullptr ? image[SerialOffset + i] : 0;
            ExSerialNumber.Stringbuf[2 * i + 1] = 0;
        }
    }
    void ExSerialNumber_write(uint8_t* p_tar)
    {
        for (uint32_t i = 0; i < Serial_Characters; ++i)
            p_tar[SerialOffset + i] = ExSerialNumber.Stringbuf[2 * i];
    }

    Firmware_String ExSerialNumber;
};

#endif
