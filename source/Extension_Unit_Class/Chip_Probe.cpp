#include "Extension_Unit_Class/Chip_Probe.h"

#include "Extension_Unit/Extension_Unit_Request.h"
#include "Extension_Unit/Little_Endian.h"
#include "Extension_Unit/Library_Log.h"

namespace {

constexpr uint16_t kDetectionRegisters[3] = {0x20FF, 0x2051, 0x20D9};
constexpr const char* kDetectionLogFormats[3] = {"\t this 20ff %02x!\r\n", "\t this 2051 %02x!\r\n",
                                                 "\t this 20d9 %02x!\r\n"};

constexpr XU_Request_Templates kUnit3 = XU_Make_Request_Templates(3, 4096);
constexpr XU_Request_Templates kUnit4 = XU_Make_Request_Templates(4, 1024);

// Reads one ISP register as every chip class does: address, then value, both two-phase.
// The value lands only when the camera answered the value query.
void Read_Detection_Register(ExtUnit& unit, const XU_Request_Templates& templates, uint16_t address, uint8_t* value)
{
    uint8_t address_bytes[2];
    Put_Little_Endian(address_bytes, address);
    _Windows_XU_control_unit set_address = templates.Windows_set_isp_addr;
    set_address.cur.p_data = address_bytes;
    unit.EXT_UNIT_IO(&set_address);
    _Windows_XU_control_unit get_value = templates.Windows_get_isp_val;
    get_value.cur.p_data = value;
    unit.EXT_UNIT_IO(&get_value);
}

bool Row_Matches(const Chip_Probe& probe, const Chip_Probe_Row& row, const uint8_t (&values)[3])
{
    if (row.a == kAnyOtherValue) {
        for (size_t i = 0; i < probe.row_count; ++i)
            if (probe.rows[i].a == values[0])
                return false;
    } else if (row.a != values[0]) {
        return false;
    }
    return (row.b == kAnyValue || row.b == values[1]) && (row.c == kAnyValue || row.c == values[2]);
}

}  // namespace

bool Run_Chip_Probe(const Chip_Probe& probe, Extension_Unit_Base_Class* pextunit)
{
    ExtUnit& unit = probe.unit == 3 ? pextunit->EXT_UNIT1 : pextunit->EXT_UNIT2;
    const XU_Request_Templates& templates = probe.unit == 3 ? kUnit3 : kUnit4;
    // Registers a probe does not read hold the preset, which no row asks for.
    uint8_t values[3] = {probe.preset, probe.preset, probe.preset};
    for (uint8_t i = 0; i < probe.register_count; ++i) {
        Read_Detection_Register(unit, templates, kDetectionRegisters[i], &values[i]);
        if (probe.logs_values)
            Log_Line(kDetectionLogFormats[i], values[i]);
    }
    for (size_t i = 0; i < probe.row_count; ++i) {
        if (Row_Matches(probe, probe.rows[i], values)) {
            pextunit->ChipType = probe.rows[i].chip;
            return true;
        }
    }
    return false;
}
