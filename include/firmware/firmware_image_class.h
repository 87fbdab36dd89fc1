#ifndef XU_CAMERA_FIRMWARE_IMAGE_CLASS_H
#define XU_CAMERA_FIRMWARE_IMAGE_CLASS_H

#include <cstdint>
#include <cstring>
#include <new>

#include "firmware/firmware_massage_base.h"

// What the four image classes share: every operation of the interface over the chip's
// descriptor class Des, and the loading and release of the three image buffers. Image is the
// chip's image class, which declares the buffers and records in its own order and lets this
// class reach them.
//
// An image longer than the chip's image length is refused: nothing of it is copied, its check
// fails (with root too) and it cannot be prepared for download.
template <class Image, class Des, uint32_t Length, int32_t BinType, bool CheckImage>
class Firmware_Image_Class : public Firmware_Massage_Base_class_Usb_Des {
public:
    bool std_get_usbDesUserEnable() override { return self().b_enableUsbDesUser; }
    bool std_set_usbDesUserEnable(bool en) override
    {
        self().b_enableUsbDesUser = en;
        return en;
    }
    uint16_t std_get_Bcd(bool user, Operate_Error_Enum* stat) override { return Des::getBcd(record(user), stat); }
    uint16_t std_get_Pid(bool user, Operate_Error_Enum* stat) override { return Des::getPid(record(user), stat); }
    uint16_t std_get_Vid(bool user, Operate_Error_Enum* stat) override { return Des::getVid(record(user), stat); }
    FW_STR std_get_Manufacturer(bool user, Operate_Error_Enum* stat) override
    {
        return Des::getManufacturer(record(user), stat);
    }
    FW_STR std_get_Product(bool user, Operate_Error_Enum* stat) override { return Des::getProduct(record(user), stat); }
    FW_STR std_get_SerialNumber(bool user, Operate_Error_Enum* stat) override
    {
        return Des::getSerialNumber(record(user), stat);
    }
    Operate_Error_Enum std_set_Vid(const uint16_t& arg) override { return Des::setVid(userRecord(), arg); }
    Operate_Error_Enum std_set_Pid(const uint16_t& arg) override { return Des::setPid(userRecord(), arg); }
    Operate_Error_Enum std_set_Bcd(const uint16_t& arg) override { return Des::setBcd(userRecord(), arg); }
    Operate_Error_Enum std_set_Vid(const FW_STR& arg, FW_STR& error) override
    {
        return Des::setVid(userRecord(), arg, error);
    }
    Operate_Error_Enum std_set_Pid(const FW_STR& arg, FW_STR& error) override
    {
        return Des::setPid(userRecord(), arg, error);
    }
    Operate_Error_Enum std_set_Bcd(const FW_STR& arg, FW_STR& error) override
    {
        return Des::setBcd(userRecord(), arg, error);
    }
    Operate_Error_Enum std_set_Manufacturer(const FW_STR& arg, FW_STR& error) override
    {
        return Des::setManufacturer(userRecord(), arg, error);
    }
    Operate_Error_Enum std_set_Product(const FW_STR& arg, FW_STR& error) override
    {
        return Des::setProduct(userRecord(), arg, error);
    }
    Operate_Error_Enum std_set_SerialNumber(const FW_STR& arg, FW_STR& error) override
    {
        return Des::setSerialNumber(userRecord(), arg, error);
    }
    FW_STR std_add_Manufacturer(uint32_t arg) override { return Des::addManufacturer(userRecord(), arg); }
    FW_STR std_add_Product(uint32_t arg) override { return Des::addProduct(userRecord(), arg); }
    FW_STR std_add_SerialNumber(uint32_t arg) override { return Des::addSerialNumber(userRecord(), arg); }
    int32_t std_get_BinType() override { return BinType; }
    uint32_t std_save_UserSetFile() override { return 0; }
    uint32_t std_get_FWLenght() override { return Length; }

    // Rebuilds the prepared image from the loaded one and, when enabled, writes the user's
    // record into it. With the user's edits enabled, an image whose descriptor block could not
    // be read (or written back) gives null rather than an image with a zeroed identity.
    uint8_t* std_get_FW() override
    {
        Image& image = self();
        if (m_refused)
            return nullptr;
        std::memcpy(image.p_downLoadFirmware, image.p_orginalFirmware, Length);
        if (image.b_enableUsbDesUser &&
            (m_readResult != 0 || Des::SettingWrite(image.p_downLoadFirmware, image.s_UsbDesUser) != 0))
            return nullptr;
        return image.p_downLoadFirmware;
    }

    bool std_get_Check(bool root) override
    {
        if (m_refused)
            return false;
        if (root || !CheckImage)
            return true;
        return Des::checkBinFile(self().p_orginalFirmware);
    }

protected:
    // Allocates the three buffers of the image length, zeroed, and copies the image and its
    // descriptor block in; an image the buffers cannot hold is refused.
    void Load(const uint8_t* pFW_bin, uint32_t size)
    {
        Image& image = self();
        image.p_userFirmware = new (std::nothrow) uint8_t[Length]();
        image.p_orginalFirmware = new (std::nothrow) uint8_t[Length]();
        image.p_downLoadFirmware = new (std::nothrow) uint8_t[Length]();
        m_refused = size > Length || (pFW_bin == nullptr && size > 0) || image.p_userFirmware == nullptr ||
                    image.p_orginalFirmware == nullptr || image.p_downLoadFirmware == nullptr;
        if (m_refused)
            return;
        if (size > 0) {
            std::memcpy(image.p_downLoadFirmware, pFW_bin, size);
            std::memcpy(image.p_orginalFirmware, pFW_bin, size);
            std::memcpy(image.p_userFirmware, pFW_bin, size);
        }
        m_readResult = Des::SettingAchieve(image.p_orginalFirmware, image.s_UsbDes);
        Des::SettingAchieve(image.p_orginalFirmware, image.s_UsbDesUser);
    }

    void Release()
    {
        Image& image = self();
        image.b_enableUsbDesUser = false;
        image.C_filePath.clear();
        std::memset(&image.s_UsbDes, 0, sizeof image.s_UsbDes);
        std::memset(&image.s_UsbDesUser, 0, sizeof image.s_UsbDesUser);
        delete[] image.p_orginalFirmware;
        image.p_orginalFirmware = nullptr;
        delete[] image.p_downLoadFirmware;
        image.p_downLoadFirmware = nullptr;
        delete[] image.p_userFirmware;
        image.p_userFirmware = nullptr;
        m_refused = false;
        m_readResult = 0;
    }

private:
    Image& self() { return static_cast<Image&>(*this); }
    Usb_Dev_Setting& userRecord() { return self().s_UsbDesUser; }
    Usb_Dev_Setting& record(bool user) { return user ? self().s_UsbDesUser : self().s_UsbDes; }

    bool m_refused = false;
    int32_t m_readResult = 0;
};

#endif
