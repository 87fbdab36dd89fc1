// ISP and sensor register access and the chip reset.
#include "Extension_Unit_Class/Chip_Protocol.h"

#include "Chip_Profile.h"
#include "Extension_Unit/Little_Endian.h"
#include "Extension_Unit/XU_Types.h"

namespace {
// An address transfer, then a value transfer that runs also when the first failed. The
// value record points straight at the caller's bytes, so only a GET_CUR that succeeded
// changes them.
int32_t Address_Then_Value(ExtUnit* unit, _Windows_XU_control_unit address_record, uint16_t addr,
                           _Windows_XU_control_unit value_record, uint8_t* value_bytes)
{
    if (unit == nullptr)
        return XU_FAILED;
    uint8_t address[2];
    Put_Little_Endian(address, addr);
    address_record.cur.p_data = address;
    value_record.cur.p_data = value_bytes;
    const int32_t first = unit->EXT_UNIT_IO(&address_record);
    const int32_t second = unit->EXT_UNIT_IO(&value_record);
    return (first == 0 && second == 0) ? XU_OK : XU_FAILED;
}
}  // namespace

int32_t ChipProtocol::Read_ISP_Register(uint16_t addr, uint8_t* val)
{
    uint8_t scratch = 0;
    const XU_Request_Templates& t = Profile().templates;
    return Address_Then_Value(Isp_Unit(), t.Windows_set_isp_addr, addr, t.Windows_get_isp_val,
                              val != nullptr ? val : &scratch);
}

int32_t ChipProtocol::Write_ISP_Register(uint16_t addr, uint8_t val)
{
    const XU_Request_Templates& t = Profile().templates;
    return Address_Then_Value(Isp_Unit(), t.Windows_set_isp_addr, addr, t.Windows_set_isp_val, &val);
}

int32_t ChipProtocol::Read_Sensor_Register(uint16_t addr, uint16_t* val)
{
    // The camera answers low byte first; a value that did not arrive leaves *val as it was.
    uint8_t bytes[2];
    uint16_t kept = val != nullptr ? *val : 0;
    Put_Little_Endian(bytes, kept);
    const XU_Request_Templates& t = Profile().templates;
    const int32_t result =
        Address_Then_Value(Isp_Unit(), t.Windows_set_sensor_addr, addr, t.Windows_get_sensor_val, bytes);
    if (val != nullptr)
        *val = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return result;
}

int32_t ChipProtocol::Write_Sensor_Register(uint16_t addr, uint16_t val)
{
    uint8_t bytes[2];
    Put_Little_Endian(bytes, val);
    const XU_Request_Templates& t = Profile().templates;
    return Address_Then_Value(Isp_Unit(), t.Windows_set_sensor_addr, addr, t.Windows_set_sensor_val, bytes);
}

int32_t ChipProtocol::reset()
{
    const Reset_Form& form = Profile().reset;
    for (size_t i = 0; i < form.writes.count; ++i) {
        const Register_Step& step = form.writes.steps[i];
        if (Write_ISP_Register(step.address, step.value) != 0)
            return form.failure_code;
    }
    return XU_OK;
}
