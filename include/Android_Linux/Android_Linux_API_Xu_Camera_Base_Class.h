/*
 * Declares the base of the firmware download interface. It holds only the result-code enumeration
 * and a defaulted virtual destructor, so derived objects can be deleted through a base pointer.
 */
#ifndef XU_CAMERA_ANDROID_LINUX_API_XU_CAMERA_BASE_CLASS_H
#define XU_CAMERA_ANDROID_LINUX_API_XU_CAMERA_BASE_CLASS_H

// The base of the firmware download interface: the result codes every download answers with.
class Android_Linux_API_Xu_Camera_Base_Class {
public:
    // Codes below 256 describe device and firmware outcomes, with Success alone at zero. The codes
    // 256 to 260 and 512 to 517 form separate blocks named for libusb and V4L2 steps.
    enum status {
        Success = 0,
        Device_Not_Found = 2,
        Device_Busy = 17,
        FW_Not_Exist = 32,
        FW_Not_Supprot = 33,
        FW_Check_Fail = 34,
        FW_Check_Length_Error = 35,
        FW_Open_Error = 36,
        FW_State_Anomaly = 37,
        FW_MAP_ERROR = 38,
        Device_FW_NOT_Match = 48,
        Flash_Error = 49,
        DownLoad_Fail = 50,
        libusb_init_error = 256,
        libusb_enum_error = 257,
        libusb_null_device_error = 258,
        libusb_open_device_error = 259,
        libusb_uninit_error = 260,
        v4l2_init_error = 512,
        v4l2_enum_error = 513,
        v4l2_null_device_error = 514,
        v4l2_open_device_error = 515,
        v4l2_uninit_error = 516,
        v4l2_Open_Dev_error = 517,
    };

    Android_Linux_API_Xu_Camera_Base_Class() = default;
    virtual ~Android_Linux_API_Xu_Camera_Base_Class() = default;
};

#endif
