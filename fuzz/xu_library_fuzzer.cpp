// The extension-unit library's plain interface on a machine whose cameras answer whatever the
// fuzz input says: counting, device points and every operation a caller may run on them,
// the firmware update included. No crash, no read or write out of bounds, no descriptor
// left open after the device set is released.
#include <cstdlib>
#include <vector>

#include "camera_api.h"
#include "fuzzed_camera_platform.h"

namespace {

constexpr size_t kPieceBytes = 4096;

// One plain-interface operation on a device point, its arguments from the input. True when
// the operation may have emptied or refilled the device set, after which the caller's points
// may only be released.
bool Run_Operation(FuzzedDataProvider& input, pDevice_Point point)
{
    uint8_t piece[kPieceBytes] = {};
    uint8_t exid[16] = {};
    uint8_t byte = 0;
    uint16_t word = 0;
    switch (input.ConsumeIntegralInRange<int>(0, 13)) {
    case 0:
        Camera_Get_ISP_Reg_Api(point, input.ConsumeIntegral<uint16_t>(), &byte);
        break;
    case 1:
        Camera_Set_ISP_Reg_Api(point, input.ConsumeIntegral<uint16_t>(), input.ConsumeIntegral<uint8_t>());
        break;
    case 2:
        Camera_Get_Sensor_Reg_Api(point, input.ConsumeIntegral<uint8_t>(), input.ConsumeIntegral<uint16_t>(), &word);
        break;
    case 3:
        Camera_Flash_R_Api(point, input.ConsumeIntegralInRange<int>(-2, 20), piece);
        break;
    case 4:
        Camera_Flash_W_Api(point, input.ConsumeIntegralInRange<int>(-2, 20), piece);
        break;
    case 5:
        Camera_Get_ExID_Api(point, exid);
        break;
    case 6:
        Camera_Set_ExID_Api(point, exid);
        break;
    case 7: {
        const ULONG id = input.ConsumeIntegralInRange<ULONG>(0, 300);
        Camera_Output_GPIO_Init_Api(point, id);
        Camera_Set_Output_GPIO_Api(point, id, input.ConsumeIntegral<uint8_t>());
        break;
    }
    case 8: {
        const ULONG id = input.ConsumeIntegralInRange<ULONG>(0, 300);
        Camera_Input_GPIO_Init_Api(point, id);
        Camera_Get_Input_GPIO_Api(point, id, &byte);
        break;
    }
    case 9: {
        info_camera_os info;
        Camera_Get_information_Api(point, &info);
        info_camera_String strings;
        Camera_Get_Info_String_Api(point, &strings);
        break;
    }
    case 10: {
        std::vector<uint8_t> packet = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 64));
        packet.resize(64);
        Camera_Customer_Api(point, input.ConsumeIntegral<uint16_t>(), packet.data(),
                            input.ConsumeIntegralInRange<uint8_t>(0, 64));
        break;
    }
    case 11: {
        // A firmware image: its first bytes from the input, the rest zeros, at a size that
        // reaches every kind's size test.
        const uint32_t size = input.ConsumeIntegralInRange<uint32_t>(0, 0x80000);
        std::vector<uint8_t> image = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, 0x2100));
        image.resize(size);
        float schedule = 0;
        Camera_Updata(point, image.data(), size, input.ConsumeBool() ? &schedule : nullptr);
        return true;
    }
    case 12: {
        info_camera_String strings;
        Camera_Get_Camera_String(input.ConsumeIntegralInRange<uint32_t>(0, 4), &strings);
        break;
    }
    default:
        Camera_Reset();
        return true;
    }
    return false;
}

void Release(std::vector<pDevice_Point>& points)
{
    for (pDevice_Point& point : points)
        Camera_Device_Point_UnInit(&point);
    points.clear();
}

void Scan(std::vector<pDevice_Point>& points)
{
    Release(points);
    int count = 0;
    Camera_Count(&count);
    for (int i = 0; i < count; ++i)
        points.push_back(Camera_Device_Point_Init(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    FuzzedCameraPlatform platform(input);
    XU_Install_Platform(&platform);

    std::vector<pDevice_Point> points;
    Scan(points);
    for (int steps = 0; steps < 16 && input.remaining_bytes() > 0 && !points.empty(); ++steps) {
        pDevice_Point point = points[input.ConsumeIntegralInRange<size_t>(0, points.size() - 1)];
        if (Run_Operation(input, point) || input.ConsumeBool())
            Scan(points);
    }
    Release(points);
    Camera_UnInit();
    XU_Install_Platform(nullptr);
    if (platform.openCount() != 0)
        std::abort();
    return 0;
}
