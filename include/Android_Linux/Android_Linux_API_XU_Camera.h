#ifndef XU_CAMERA_ANDROID_LINUX_API_XU_CAMERA_H
#define XU_CAMERA_ANDROID_LINUX_API_XU_CAMERA_H

#include <cstdint>

#include "Android_Linux/Android_Linux_API_Xu_Camera_Base_Class.h"
#include "firmware/fw_str.h"

// Downloads a firmware image into the camera at a video device node, from a file or from
// memory, answering with the codes of `status` and keeping the text of the last failure.
// Each call runs to its end on the caller's thread; one object serves one thread at a time.
class Android_Linux_API_XU_Camera : public Android_Linux_API_Xu_Camera_Base_Class {
public:
    Android_Linux_API_XU_Camera();
    ~Android_Linux_API_XU_Camera() override;

    // The text of the last failure; empty on a fresh object, never emptied afterwards.
    virtual const char* get_error_info();
    // The firmware file at FW_PATH into the camera at Device_Path (for instance "/dev/video0").
    virtual uint32_t V4L2_DownLoad_FW_File(const char* Device_Path, const char* FW_PATH);
    // The FW_size bytes at FW_Data into the camera at Device_Path.
    virtual uint32_t V4L2_DownLoad_FW_Bin(const char* Device_Path, uint8_t* FW_Data, uint32_t FW_size);
    // Does nothing.
    virtual int32_t V4L2_Test();

    FW_STR return_str;

private:
    int32_t V4L2_DownLoad(const char* Device_Path, uint8_t* pFW_Data, uint32_t size, float* pf_Schedule);
};

// A face's place in the picture as the camera's MCU takes it.
struct Face_Position {
    uint16_t u16_Count;
    int16_t i16_X_Coordinates;
    int16_t i16_Y_Coordinates;
    int16_t i16_Face_With;
    int16_t i16_Face_High;
    uint16_t u16_Expected_Value;
    uint16_t u16_Current_Value;
};

extern Face_Position Face_Coord;

// The record with every field turned from the host's little-endian order into big-endian.
Face_Position Face_to_MCU(Face_Position face);

#endif
