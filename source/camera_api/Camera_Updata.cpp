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

// The image kinds a model's chip takes (0 ends the list), and the flash area its download
// writes from address 0: the longest image it takes.
struct Model_Road {
    const char* model_name;
    Road road;
    int32_t kinds[2];
    uint32_t image_area;
};

constexpr uint32_t kArea2650 = 0x40000;
constexpr uint32_t kAreaOthers = 0x10000;

constexpr Model_Road kRoads[] = {
    {"KAVR_QA_0", Road::Loader, {SPCA_2650, kFirmware_2650_Older}, kArea2650},
    {"KAVR_QA_1", Road::Loader, {SPCA_2650, kFirmware_2650_Older}, kArea2650},
    {"KAVR_QA_2", Road::Loader, {SPCA_2650, kFirmware_2650_Older}, kArea2650},
    {"KAVR_QA_3", Road::Loader, {SPCA_2650, kFirmware_2650_Older}, kArea2650},
    {"KAVR_QB_twins", Road::Twins, {SPCA_2650, kFirmware_2650_Older}, kArea2650},
    {"KAV_QD_hd_1", Road::RomCode, {SPCA_2085, 0}, kAreaOthers},
    {"KAV_QD_hd_2", Road::RomCode, {SPCA_2085, 0}, kAreaOthers},
    {"KAV_QF_1", Road::RomCode, {SPCA_2610, 0}, kAreaOthers},
    {"KAV_QF_2", Road::RomCode, {SPCA_2610, 0}, kAreaOthers},
    {"KAV_QF_3", Road::RomCode, {SPCA_2610, 0}, kAreaOthers},
    {"KAV_QE_1", Road::Direct, {SPCA_2088, 0}, kAreaOthers},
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

// Why an image of a kind the update does not take is refused.
const char* Kind_Refusal(int32_t kind, uint32_t SIZE)
{
    if (SIZE == 0)
        return "the image is empty";
    switch (kind) {
    case -1:
        return "the image carries no firmware signature a camera takes";
    case SPCA_2089:
    case kFirmware_KUN_Unmarked:
        return "the image is of the KUN kind, which the update does not take";
    case kFirmware_2650_Unfit:
        return "the image has the signature of a 2650 image but not its length and end word";
    default:
        return "the image is meant for another customer's cameras";
    }
}

int32_t Refuse(int32_t status, const char* why, const char** reason)
{
    if (reason != nullptr)
        *reason = why;
    return status;
}

}  // namespace

extern "C" int32_t Camera_Check_Firmware(pDevice_Point pMes, uint8_t* FW, uint32_t SIZE, const char** reason)
{
    if (pMes == nullptr)
        return Refuse(XU_FAILED, "there is no camera", reason);
    if (pMes->FlashType == 0)
        return Refuse(XU_FLASH_UNKNOWN, "the camera's serial flash is not recognised", reason);
    PVOID camera = pMes->p_device;
    const uint32_t customer = Get_Customer(camera) >> 8;
    if (FW_Support_Device(FW, SIZE, customer, false) == XU_WRONG_IMAGE)
        return Refuse(XU_WRONG_IMAGE, Kind_Refusal(FirmwareType(FW, SIZE), SIZE), reason);
    const Model_Road* road = Find_Road(This_is(camera));
    // An image for another chip, or one longer than the chip's flash area, would only be
    // refused by the chip's own test after the camera was switched and restarted: refuse it
    // while the camera still runs its firmware.
    if (road != nullptr && !Takes_Kind(*road, FirmwareType(FW, SIZE)))
        return Refuse(XU_WRONG_IMAGE, "the image is for another chip than the camera's", reason);
    if (road != nullptr && SIZE > road->image_area)
        return Refuse(XU_WRONG_IMAGE, "the image is longer than the camera's firmware area", reason);
    return Refuse(XU_OK, "", reason);
}

extern "C" int32_t Camera_Updata(pDevice_Point pMes, uint8_t* FW, uint32_t SIZE, float* pf_Schedule)
{
    if (const int32_t refused = Camera_Check_Firmware(pMes, FW, SIZE, nullptr); refused != XU_OK)
        return refused;
    PVOID camera = pMes->p_device;
    const Model_Road* road = Find_Road(This_is(camera));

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
