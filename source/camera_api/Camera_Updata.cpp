#include <cstring>
#include <memory>

#include "Extension_Unit_Integrate/CameraDevice.h"
#include "Extension_Unit_Integrate/Protocol_Forwarding.h"
#include "Extension_Unit/XU_Platform.h"
#include "camera_api.h"
#include "camera_api/Camera_Device_Set.h"

namespace {

// How a model gets into its download mode.
enum class Road {
    Direct,    // downloads as it runs
    Loader,    // register switch to the loader, leaves the bus, comes back at its location
    Twins,     // register switch, stays on the bus
    RomCode,   // ROM-code switch, leaves the bus, comes back at its location
};

// The image kinds a model's chip takes; 0 ends the list.
struct Model_Road {
    const char* model_name;
    Road road;
    int32_t kinds[2];
};

constexpr Model_Road kRoads[] = {
    {"KAVR_QA_0", Road::Loader, {SPCA_2650, kFirmware_2650_Older}},
    {"KAVR_QA_1", Road::Loader, {SPCA_2650, kFirmware_2650_Older}},
    {"KAVR_QA_2", Road::Loader, {SPCA_2650, kFirmware_2650_Older}},
    {"KAVR_QA_3", Road::Loader, {SPCA_2650, kFirmware_2650_Older}},
    {"KAVR_QB_twins", Road::Twins, {SPCA_2650, kFirmware_2650_Older}},
    {"KAV_QD_hd_1", Road::RomCode, {SPCA_2085, 0}},
    {"KAV_QD_hd_2", Road::RomCode, {SPCA_2085, 0}},
    {"KAV_QF_1", Road::RomCode, {SPCA_2610, 0}},
    {"KAV_QF_2", Road::RomCode, {SPCA_2610, 0}},
    {"KAV_QF_3", Road::RomCode, {SPCA_2610, 0}},
    {"KAV_QE_1", Road::Direct, {SPCA_2088, 0}},
};

// Searches after a register switch and after a ROM-code switch.
constexpr int kLoaderSearches = 30;
constexpr int kRomCodeSearches = 20;

constexpr uint16_t kBootStateRegister = 0x2310;
constexpr uint16_t kDownloadModeRegister = 0x20D8;
constexpr uint8_t kEnterLoader = 0x5A;

const Model_Road* Find_Road(const char* model_name)
{
    for (const Model_Road& road : kRoads)
        if (std::strcmp(road.model_name, model_name) == 0)
            return &road;
    return nullptr;
}

bool Takes_Kind(const Model_Road& road, int32_t kind)
{
    for (int32_t taken : road.kinds)
        if (taken != 0 && taken == kind)
            return true;
    return false;
}

void Wait_One_Second()
{
    XU_Current_Platform().Sleep(1);
}

struct Point_Release {
    void operator()(_Device_Point_* point) const { Camera_Device_Point_UnInit(&point); }
};
using Device_Point_Holder = std::unique_ptr<_Device_Point_, Point_Release>;

// The camera restarted and comes back as a new device: scan until one answers at the
// remembered location, then download to it.
int32_t Search_And_Download(const char* location, int attempts, uint8_t* FW, uint32_t SIZE, float* pf_Schedule)
{
    Release_Device_Set();
    Rescan_Device_Set();
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const int32_t count = Rescan_Device_Set();
        for (int32_t j = 0; j < count; ++j) {
            Device_Point_Holder point(Camera_Device_Point_Init(j));
            if (!point)
                continue;
            auto info = std::make_unique<info_camera_os>();
            Camera_Get_information_Api(point.get(), info.get());
            if (std::strncmp(info->location, location, sizeof info->location) == 0)
                return Download_Firmware(point->p_device, FW, SIZE, pf_Schedule);
        }
        Wait_One_Second();
    }
    return XU_NOT_BACK;
}

}  // namespace

extern "C" int32_t Camera_Updata(pDevice_Point pMes, uint8_t* FW, uint32_t SIZE, float* pf_Schedule)
{
    if (pMes == nullptr)
        return XU_FAILED;
    if (pMes->FlashType == 0)
        return XU_FLASH_UNKNOWN;
    PVOID camera = pMes->p_device;
    const uint32_t customer = Get_Customer(camera) >> 8;
    if (FW_Support_Device(FW, SIZE, customer, false) == XU_WRONG_IMAGE)
        return XU_WRONG_IMAGE;
    const Model_Road* road = Find_Road(This_is(camera));
    // An image for another chip would only be refused by the chip's own test after the camera
    // was switched and restarted: refuse it while the camera still runs its firmware.
    if (road != nullptr && !Takes_Kind(*road, FirmwareType(FW, SIZE)))
        return XU_WRONG_IMAGE;

    auto remembered = std::make_unique<info_camera_os>();
    Camera_Get_information_Api(pMes, remembered.get());

    switch (road == nullptr ? Road::Direct : road->road) {
    case Road::Loader: {
        uint8_t boot_state = 0;
        // Without the state the camera cannot be known safe to switch.
        if (Read_ISP_Register(camera, kBootStateRegister, &boot_state) != 0)
            return XU_FAILED;
        if (boot_state == 4 || boot_state == 5)
            return XU_UPDATE_REFUSED;
        Write_ISP_Register(camera, kDownloadModeRegister, kEnterLoader);
        Wait_One_Second();
        return Search_And_Download(remembered->location, kLoaderSearches, FW, SIZE, pf_Schedule);
    }
    case Road::Twins:
        Write_ISP_Register(camera, kDownloadModeRegister, kEnterLoader);
        Wait_One_Second();
        return Download_Firmware(camera, FW, SIZE, pf_Schedule);
    case Road::RomCode: {
        const int32_t switched = Set_Rom_Code(camera, FW, SIZE);
        if (switched != 0)
            return switched;
        Wait_One_Second();
        return Search_And_Download(remembered->location, kRomCodeSearches, FW, SIZE, pf_Schedule);
    }
    case Road::Direct:
        break;
    }
    return Download_Firmware(camera, FW, SIZE, pf_Schedule);
}
