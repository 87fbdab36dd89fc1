#ifndef XU_CAMERA_FIRMWARE_MASSAGE_BASE_H
#define XU_CAMERA_FIRMWARE_MASSAGE_BASE_H

#include <cstdint>

#include "firmware/fw_str.h"
#include "firmware/public_data_des.h"

class Firmware_Message_UNStd_ExId_class;

// What an image object offers beyond the USB descriptor block.
enum OperType : uint32_t {
    std_mode = 0,            // the USB descriptor block only
    ExSerialNumber_mode = 1, // also the extended serial number
};

// One firmware image of one ISP chip, as found (user false) and as edited by the user (user
// true). The caller owns the object and deletes it through this interface.
class Firmware_Massage_Base_class_Usb_Des {
public:
    Firmware_Massage_Base_class_Usb_Des() {}
    virtual ~Firmware_Massage_Base_class_Usb_Des() {}

    virtual bool std_get_usbDesUserEnable() = 0;
    // When enabled, std_get_FW writes the user's edits into the prepared image.
    virtual bool std_set_usbDesUserEnable(bool en) = 0;
    virtual uint16_t std_get_Bcd(bool user, Operate_Error_Enum* stat) = 0;
    virtual uint16_t std_get_Pid(bool user, Operate_Error_Enum* stat) = 0;
    virtual uint16_t std_get_Vid(bool user, Operate_Error_Enum* stat) = 0;
    virtual FW_STR std_get_Manufacturer(bool user, Operate_Error_Enum* stat) = 0;
    virtual FW_STR std_get_Product(bool user, Operate_Error_Enum* stat) = 0;
    virtual FW_STR std_get_SerialNumber(bool user, Operate_Error_Enum* stat) = 0;
    virtual Operate_Error_Enum std_set_Vid(const uint16_t& arg) = 0;
    virtual Operate_Error_Enum std_set_Pid(const uint16_t& arg) = 0;
    virtual Operate_Error_Enum std_set_Bcd(const uint16_t& arg) = 0;
    virtual Operate_Error_Enum std_set_Vid(const FW_STR& arg, FW_STR& error) = 0;
    virtual Operate_Error_Enum std_set_Pid(const FW_STR& arg, FW_STR& error) = 0;
    virtual Operate_Error_Enum std_set_Bcd(const FW_STR& arg, FW_STR& error) = 0;
    virtual Operate_Error_Enum std_set_Manufacturer(const FW_STR& arg, FW_STR& error) = 0;
    virtual Operate_Error_Enum std_set_Product(const FW_STR& arg, FW_STR& error) = 0;
    virtual Operate_Error_Enum std_set_SerialNumber(const FW_STR& arg, FW_STR& error) = 0;
    virtual FW_STR std_add_Manufacturer(uint32_t arg) = 0;
    virtual FW_STR std_add_Product(uint32_t arg) = 0;
    virtual FW_STR std_add_SerialNumber(uint32_t arg) = 0;
    // The Chip_Enum value of the chip that takes the image.
    virtual int32_t std_get_BinType() = 0;
    virtual uint32_t std_get_oper_type() { return std_mode; }
    virtual uint32_t std_save_UserSetFile() = 0;
    // The image prepared for download, std_get_FWLenght bytes owned by the object; null when
    // the image cannot be prepared (an image the object refused, or edits enabled on an image
    // whose descriptor block could not be read or written).
    virtual uint8_t* std_get_FW() = 0;
    virtual uint32_t std_get_FWLenght() = 0;
    virtual FW_STR std_get_Version() { return FW_STR(); }
    virtual bool std_erasure_Flash() { return false; }
    // The chip's image check; root skips it, except for an image the object refused.
    virtual bool std_get_Check(bool root) = 0;
    virtual bool std_support_ExSet(bool) { return false; }
    virtual uint8_t* std_get_MCM_FLASH() { return nullptr; }
    virtual uint32_t std_get_MCM_FLASH_Lenght() { return 0; }

    Firmware_Message_UNStd_ExId_class* pC_UNStd_ExId_class = nullptr;
    bool b_UNStd_ExId_class_En = false;
};

// The extended serial number of an image: 16 characters at a fixed offset. An object whose
// std_get_oper_type is ExSerialNumber_mode also answers this interface; reach it with
// dynamic_cast.
class Firmware_Message_UNStd_ExId_class {
public:
    Firmware_Message_UNStd_ExId_class() {}

    virtual FW_STR unstd_get_ExSerialNumber(bool user, Operate_Error_Enum* stat) = 0;
    virtual Operate_Error_Enum unstd_set_ExSerialNumber(const FW_STR& arg, FW_STR& error) = 0;
    virtual FW_STR unstd_add_ExSerialNumber(uint32_t arg) = 0;
    virtual bool unstd_get_support_ExSerialNumber() = 0;
};

#endif
