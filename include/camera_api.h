#ifndef XU_CAMERA_CAMERA_API_H
#define XU_CAMERA_CAMERA_API_H

#include <cstdint>

#include "Extension_Unit/XU_Types.h"

// A camera's USB and system identity.
struct info_camera_os {
    WORD vid;
    WORD pid;
    WORD bcdDevice;          // release number as the device record holds it
    char deviceID[260];      // never filled
    char device[260];        // "/dev/videoN"
    BYTE icType;             // always 0
    uint64_t busnum;
    uint64_t devnum;
    char location[260];      // bus information; stays the same when the camera restarts on its port
};

// The camera's three USB strings, zero-terminated.
struct info_camera_String {
    char iManufacturer[260];
    char iProduct[260];
    char iSerialNumber[260];
};

// Chip codes, also the codes of firmware image kinds.
enum ISP_TYPE {
    SPCA_UNKNOWNIC = 100,
    SPCA_AllIC = 101,
    SPCA_2000BC = 102,
    SPCA_2000D = 103,
    SPCA_2080 = 104,
    SPCA_2088 = 105,
    SPCA_2082 = 106,
    SPCA_2085 = 107,
    SPCA_2089 = 108,
    SPCA_2610 = 109,
    SPCA_2650 = 110,
    SPCA_2720 = 111,
    SPCA_2110 = 112,
    SPCA_2120 = 113,
    SPCA_2282 = 114,
};

// Image kinds beyond ISP_TYPE: a KUN image without its end mark, a 2650 image whose end word
// names the older layout, and a 2650 signature whose size or end word fits no layout.
constexpr int32_t kFirmware_KUN_Unmarked = 0x16C;
constexpr int32_t kFirmware_2650_Older = 0x16E;
constexpr int32_t kFirmware_2650_Unfit = 0xFF6E;

struct _Device_Point_;
typedef _Device_Point_* pDevice_Point;

typedef int32_t (*H_Fun_IPb)(pDevice_Point, int, BYTE*);
typedef int32_t (*H_Fun_Cinfo)(pDevice_Point, info_camera_os*);
typedef int32_t (*H_Fun_WB)(pDevice_Point, WORD, BYTE);
typedef int32_t (*H_Fun_WPb)(pDevice_Point, WORD, BYTE*);
typedef int32_t (*H_Fun_BWW)(pDevice_Point, BYTE, WORD, WORD);
typedef int32_t (*H_Fun_BWPw)(pDevice_Point, BYTE, WORD, WORD*);
typedef int32_t (*Input_GPIO_Get)(pDevice_Point, ULONG, BYTE*);
typedef int32_t (*Output_GPIO_Set)(pDevice_Point, ULONG, BYTE);
typedef int32_t (*Input_GPIO_Init)(pDevice_Point, ULONG);
typedef int32_t (*Output_GPIO_Init)(pDevice_Point, ULONG);
typedef int32_t (*H_Fun_CinfoStr)(pDevice_Point, info_camera_String*);
typedef int32_t (*pExID)(pDevice_Point, BYTE*);
typedef void* (*pCUSTOMERFun)(pDevice_Point, WORD, BYTE*, BYTE);

// One camera's device point. Its p_device and u_index refer to the device set as it was when
// the point was built: after the set is re-scanned or released the point may only be released.
struct _Device_Point_ {
    uint32_t u_index;
    BYTE FlashType;          // flash part code; 0 = not recognised
    BYTE ISP_ID;
    PVOID p_device;          // the camera's protocol object, owned by the device set
    H_Fun_IPb Falsh_R;
    H_Fun_IPb Falsh_W;
    H_Fun_Cinfo pInfo;
    H_Fun_WB Set_ISP_Reg;
    H_Fun_WPb Get_ISP_Reg;
    H_Fun_BWW Set_Sensor_Reg;
    H_Fun_BWPw Get_Sensor_Reg;
    Input_GPIO_Get Input_Gpio_Get;
    Output_GPIO_Set Output_Gpio_set;
    Input_GPIO_Init Input_Gpio_init;
    Output_GPIO_Init Output_Gpio_init;
    PVOID RES_1;
    PVOID RES_2;
    H_Fun_CinfoStr pInfoStr;
    pExID pExid_R;
    pExID pExid_W;
    PVOID respoint;
    pCUSTOMERFun pCustomer;
};

extern "C" {
// Counting: create the interface's device set when needed and scan it afresh.
int32_t Camera_Count(int* Number);
int32_t Camera_Init(DWORD index);
int32_t Camera_Poll_Camera_Count();
// Release the device set.
int32_t Camera_UnInit();
// Resets every camera of the set, then releases it; the count before, -1 without a set.
int32_t Camera_Reset();

// A device point for camera tar_device_index of the current set; null without a set or
// for an index outside it.
pDevice_Point Camera_Device_Point_Init(int tar_device_index);
void Camera_Device_Point_UnInit(pDevice_Point* PPDevice);

int32_t Camera_Get_information_Api(pDevice_Point pMes, info_camera_os* pinfo);
int32_t Camera_Get_Info_String_Api(pDevice_Point pMes, info_camera_String* Str);
int32_t Camera_Get_Camera_String(uint32_t index, info_camera_String* Str);

int32_t Camera_Set_ISP_Reg_Api(pDevice_Point pMes, WORD addr, BYTE val);
int32_t Camera_Get_ISP_Reg_Api(pDevice_Point pMes, WORD addr, BYTE* val);
int32_t Camera_Set_Sensor_Reg_Api(pDevice_Point pMes, BYTE slaveID, WORD addr, WORD value);
int32_t Camera_Get_Sensor_Reg_Api(pDevice_Point pMes, BYTE slaveID, WORD addr, WORD* value);
int32_t Camera_Flash_R_Api(pDevice_Point pMes, int piece_Index, BYTE* buff);
int32_t Camera_Flash_W_Api(pDevice_Point pMes, int piece_Index, BYTE* buff);
int32_t Camera_Get_ExID_Api(pDevice_Point pMes, BYTE* EXID);
int32_t Camera_Set_ExID_Api(pDevice_Point pMes, BYTE* EXID);
int32_t Camera_Output_GPIO_Init_Api(pDevice_Point pMes, ULONG GPIO_ID);
int32_t Camera_Input_GPIO_Init_Api(pDevice_Point pMes, ULONG GPIO_ID);
int32_t Camera_Set_Output_GPIO_Api(pDevice_Point pMes, ULONG GPIO_ID, BYTE status);
int32_t Camera_Get_Input_GPIO_Api(pDevice_Point pMes, ULONG GPIO_ID, BYTE* status);
// Always sends the access-code customer command, whatever type holds.
void* Camera_Customer_Api(pDevice_Point pMes, WORD type, BYTE* pVal, BYTE len);

// Tests the image against the camera, switches the camera into its download mode as its
// model needs, finds it again after it restarted and downloads the image.
int32_t Camera_Updata(pDevice_Point pMes, uint8_t* FW, uint32_t SIZE, float* pf_Schedule);
// The tests Camera_Updata makes of the image before it touches the camera (flash part, image
// kind and customer marker, the chip and flash area of the camera's model), without touching
// it: 0 when they pass, else the status Camera_Updata refuses the image with. When reason is
// not null it receives a fixed text naming the refusal (empty when the tests pass).
int32_t Camera_Check_Firmware(pDevice_Point pMes, uint8_t* FW, uint32_t SIZE, const char** reason);
}

// As Camera_UnInit.
int32_t Camera_UNInit();

// The kind of a firmware image (ISP_TYPE code or one of the kFirmware_ codes), -1 for none.
int32_t FirmwareType(const uint8_t* data, const uint32_t size);

// Whether the image may go to a camera of customer number Dev_ID: 1 accepted, 0 accepted
// (the image carries no customer marker), -5 refused. EN set accepts at once.
int8_t FW_Support_Device(uint8_t* FW, uint32_t size, uint32_t Dev_ID, bool EN);

#endif
