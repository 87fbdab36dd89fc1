// The plain-function interface over the device set: counting and releasing the set, the
// device points and what they report about their camera, and the calls forwarded to the
// camera's protocol object. The firmware update and the image tests have files of their own.
#include "camera_api.h"

#include <cstring>

#include "Extension_Unit_Integrate/CameraDevice.h"
#include "Extension_Unit_Integrate/Protocol_Forwarding.h"
#include "camera_api/Camera_Device_Set.h"

namespace {

// The customer command that carries the access codes; the only one the interface sends.
constexpr WORD kAccessCodeCommand = 0xF005;

// Every id above 255 names the same pin; an id beyond 32 bits must stay above 255 rather
// than wrap onto a low pin number.
uint32_t Gpio_Id(ULONG GPIO_ID)
{
    // Where ULONG is wider than 32 bits, 0x100000005 becomes UINT32_MAX rather than 5.
    return GPIO_ID > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(GPIO_ID);
}

// The camera behind a device point; a null point reaches no camera, which every forwarding
// function answers with its error code.
PVOID Device_Of(pDevice_Point pMes)
{
    return pMes != nullptr ? pMes->p_device : nullptr;
}

// Copies at most M - 1 bytes and stops at the text's first NUL, writing no terminator itself; the
// caller zeroes the field first, and M < N leaves at least one zero byte at the field's end.
template <size_t N, size_t M>
void Copy_Text(char (&field)[N], const char (&text)[M])
{
    static_assert(M < N, "every record text fits its interface field");
    std::memcpy(field, text, strnlen(text, M - 1));
}

void Fill_Strings(const v4l2_dev_sys_data_t& record, info_camera_String* Str)
{
    // Zeroing supplies the terminators that Copy_Text does not write.
    std::memset(Str, 0, sizeof *Str);
    Copy_Text(Str->iManufacturer, record.iManufacturer);
    Copy_Text(Str->iProduct, record.iProduct);
    Copy_Text(Str->iSerialNumber, record.iSerialNumber);
}

}  // namespace

// Returns 0 whatever the scan found; the count reaches the caller only through Number, and a null
// Number still rescans.
extern "C" int32_t Camera_Count(int* Number)
{
    const int32_t count = Rescan_Device_Set();
    if (Number != nullptr)
        *Number = count;
    return 0;
}

// The argument is ignored; the result is the scan's count.
extern "C" int32_t Camera_Init(DWORD)
{
    return Rescan_Device_Set();
}

extern "C" int32_t Camera_Poll_Camera_Count()
{
    return Rescan_Device_Set();
}

extern "C" int32_t Camera_UnInit()
{
    Release_Device_Set();
    return 0;
}

int32_t Camera_UNInit()
{
    return Camera_UnInit();
}

// Resets every non-null protocol object in the set, then releases the set; the count returned is
// the set's size before the release, or -1 when there is no set.
extern "C" int32_t Camera_Reset()
{
    if (pAss == nullptr)
        return -1;
    const int32_t count = CameraASSSize(pAss);
    for (int32_t i = 0; i < count; ++i) {
        PVOID protocol = GetCameraASSEXUnit(pAss, static_cast<uint32_t>(i));
        if (protocol != nullptr)
            reset(protocol);
    }
    Release_Device_Set();
    return count;
}

// The point is allocated here and belongs to the caller, who frees it with
// Camera_Device_Point_UnInit.
extern "C" pDevice_Point Camera_Device_Point_Init(int tar_device_index)
{
    // A negative index is no camera; without a set the size counts as -1.
    if (tar_device_index < 0 || tar_device_index >= CameraASSSize(pAss))
        return nullptr;
    auto* point = new _Device_Point_();
    point->u_index = static_cast<uint32_t>(tar_device_index);
    point->p_device = GetCameraASSEXUnit(pAss, point->u_index);
    // Only the low byte of the flash type is kept; a zero there makes Camera_Check_Firmware refuse
    // the camera.
    point->FlashType = static_cast<BYTE>(Read_Flash_type(point->p_device) & 0xFF);
    point->ISP_ID = 0;
    // The table points at this file's forwarding functions, so calls made through it get the same
    // null-point handling as direct calls.
    point->Falsh_R = Camera_Flash_R_Api;
    point->Falsh_W = Camera_Flash_W_Api;
    point->pInfo = nullptr;
    point->Set_ISP_Reg = Camera_Set_ISP_Reg_Api;
    point->Get_ISP_Reg = Camera_Get_ISP_Reg_Api;
    point->Set_Sensor_Reg = Camera_Set_Sensor_Reg_Api;
    point->Get_Sensor_Reg = Camera_Get_Sensor_Reg_Api;
    point->Input_Gpio_Get = Camera_Get_Input_GPIO_Api;
    point->Output_Gpio_set = Camera_Set_Output_GPIO_Api;
    point->Input_Gpio_init = Camera_Input_GPIO_Init_Api;
    point->Output_Gpio_init = Camera_Output_GPIO_Init_Api;
    point->RES_1 = nullptr;
    point->RES_2 = nullptr;
    point->pInfoStr = Camera_Get_Info_String_Api;
    point->pExid_R = Camera_Get_ExID_Api;
    point->pExid_W = Camera_Set_ExID_Api;
    point->respoint = nullptr;
    point->pCustomer = Camera_Customer_Api;
    return point;
}

// Takes the point's address so it can null the caller's pointer; on a second call the pointer is
// already null and the delete does nothing.
extern "C" void Camera_Device_Point_UnInit(pDevice_Point* PPDevice)
{
    if (PPDevice == nullptr)
        return;
    delete *PPDevice;
    *PPDevice = nullptr;
}

// Numbers come straight from the set's record at the point's index, and icType is always 0. The
// text fields are zeroed before copying, so the location that Search_And_Download compares after a
// restart carries no leftover bytes.
extern "C" int32_t Camera_Get_information_Api(pDevice_Point pMes, info_camera_os* pinfo)
{
    if (pMes == nullptr || pinfo == nullptr)
        return -1;
    const v4l2_dev_sys_data_t record = GetCameraASSDeviceInfo(pAss, pMes->u_index);
    pinfo->vid = record.Vid;
    pinfo->pid = record.Pid;
    pinfo->bcdDevice = record.Bcd;
    std::memset(pinfo->device, 0, sizeof pinfo->device);
    Copy_Text(pinfo->device, record.device);
    pinfo->icType = 0;
    pinfo->busnum = record.busnum;
    pinfo->devnum = record.devnum;
    std::memset(pinfo->location, 0, sizeof pinfo->location);
    Copy_Text(pinfo->location, record.location);
    return 0;
}

extern "C" int32_t Camera_Get_Info_String_Api(pDevice_Point pMes, info_camera_String* Str)
{
    if (pMes == nullptr || Str == nullptr)
        return -1;
    Fill_Strings(GetCameraASSDeviceInfo(pAss, pMes->u_index), Str);
    return 0;
}

// Takes a set index instead of a point, so a camera's strings can be read without making a point.
extern "C" int32_t Camera_Get_Camera_String(uint32_t index, info_camera_String* Str)
{
    if (pAss == nullptr || Str == nullptr)
        return -1;
    Fill_Strings(GetCameraASSDeviceInfo(pAss, index), Str);
    return 0;
}

extern "C" int32_t Camera_Set_ISP_Reg_Api(pDevice_Point pMes, WORD addr, BYTE val)
{
    return Write_ISP_Register(Device_Of(pMes), addr, val);
}

extern "C" int32_t Camera_Get_ISP_Reg_Api(pDevice_Point pMes, WORD addr, BYTE* val)
{
    return Read_ISP_Register(Device_Of(pMes), addr, val);
}

// The BYTE argument is not passed on; only the address and value reach the camera.
extern "C" int32_t Camera_Set_Sensor_Reg_Api(pDevice_Point pMes, BYTE, WORD addr, WORD value)
{
    return Write_Sensor_Register(Device_Of(pMes), addr, value);
}

extern "C" int32_t Camera_Get_Sensor_Reg_Api(pDevice_Point pMes, BYTE, WORD addr, WORD* value)
{
    return Read_Sensor_Register(Device_Of(pMes), addr, value);
}

// The piece index is narrowed to 16 bits, so 65536 reaches piece 0 and -1 reaches piece 65535.
extern "C" int32_t Camera_Flash_R_Api(pDevice_Point pMes, int piece_Index, BYTE* buff)
{
    return Read_Flash_Piece(Device_Of(pMes), static_cast<uint16_t>(piece_Index), buff);
}

extern "C" int32_t Camera_Flash_W_Api(pDevice_Point pMes, int piece_Index, BYTE* buff)
{
    return Write_Flash_Piece(Device_Of(pMes), static_cast<uint16_t>(piece_Index), buff);
}

extern "C" int32_t Camera_Get_ExID_Api(pDevice_Point pMes, BYTE* EXID)
{
    return Read_Exid(Device_Of(pMes), EXID);
}

extern "C" int32_t Camera_Set_ExID_Api(pDevice_Point pMes, BYTE* EXID)
{
    return Write_Exid(Device_Of(pMes), EXID);
}

extern "C" int32_t Camera_Output_GPIO_Init_Api(pDevice_Point pMes, ULONG GPIO_ID)
{
    return Output_GPIO_Init_Api(Device_Of(pMes), Gpio_Id(GPIO_ID));
}

extern "C" int32_t Camera_Input_GPIO_Init_Api(pDevice_Point pMes, ULONG GPIO_ID)
{
    return Input_GPIO_Init_Api(Device_Of(pMes), Gpio_Id(GPIO_ID));
}

extern "C" int32_t Camera_Set_Output_GPIO_Api(pDevice_Point pMes, ULONG GPIO_ID, BYTE status)
{
    return Set_Output_GPIO_Api(Device_Of(pMes), Gpio_Id(GPIO_ID), status);
}

extern "C" int32_t Camera_Get_Input_GPIO_Api(pDevice_Point pMes, ULONG GPIO_ID, BYTE* status)
{
    return Get_Input_GPIO_Api(Device_Of(pMes), Gpio_Id(GPIO_ID), status);
}

// The caller's command word is ignored: the access-code command is always sent, with the caller's
// bytes and length, and the protocol call's result is returned as is.
extern "C" void* Camera_Customer_Api(pDevice_Point pMes, WORD, BYTE* pVal, BYTE len)
{
    return KAVR_Customer_Protocol(Device_Of(pMes), kAccessCodeCommand, pVal, len);
}
