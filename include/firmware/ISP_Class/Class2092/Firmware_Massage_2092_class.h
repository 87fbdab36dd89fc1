#ifndef XU_CAMERA_FIRMWARE_MASSAGE_2092_CLASS_H
#define XU_CAMERA_FIRMWARE_MASSAGE_2092_CLASS_H

#include <cstdint>

#include "Extension_Unit_Integrate/Extension_Unit_Base_Class.h"
#include "firmware/ISP_Class/Class2092/Firmware_Massage_2092_class_usb_des.h"
#include "firmware/firmware_image_class.h"

class Firmware_Massage_2092_class;
using Firmware_Image_2092 = Firmware_Image_Class<Firmware_Massage_2092_class, Firmware_Massage_2092_class_usb_des,
                                             0x10000, Extension_Unit_Base_Class::SPCA2092, false>;

// One 2092 firmware image in memory: its USB descriptor block as read and as edited by the
// user, and the image prepared for download. Its check passes any image the
// object took.
class Firmware_Massage_2092_class : public Firmware_Image_2092 {
public:
    // Takes the first size bytes of pFW_bin; the rest of the image is zero. A longer image is
    // refused (see std_get_Check).
    Firmware_Massage_2092_class(const uint8_t* pFW_bin, uint32_t size);
    ~Firmware_Massage_2092_class() override;
    Firmware_Massage_2092_class(const Firmware_Massage_2092_class&) = delete;
    Firmware_Massage_2092_class& operator=(const Firmware_Massage_2092_class&) = delete;

    uint8_t* get_orginalFirmware() { return p_orginalFirmware; }
    uint8_t* get_downLoadFirmware() { return p_downLoadFirmware; }
    uint8_t* get_userFirmware() { return p_userFirmware; }

    Usb_Dev_Setting_2092 s_UsbDesUser;
    FW_STR C_filePath;
    volatile bool b_enableUsbDesUser = false;

private:
    uint8_t* p_userFirmware = nullptr;
    uint8_t* p_downLoadFirmware = nullptr;
    uint8_t* p_orginalFirmware = nullptr;
    Usb_Dev_Setting_2092 s_UsbDes;

    friend Firmware_Image_2092;
    void init(const uint8_t* pFW_bin, uint32_t size);
    void clear();
};

#endif
