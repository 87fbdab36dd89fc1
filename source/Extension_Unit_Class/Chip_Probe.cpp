/*
 * Works out which chip is attached by reading up to three ISP registers through one unit of the
 * pair, then matching the bytes against a table of rows kept for each class. Each Chip_Probe names
 * the unit, how many registers to read, a preset for slots that are not read or not answered,
 * whether to log, and its rows. Run_Chip_Probe reads the registers, takes the first row that
 * matches, and writes that row's chip into the pair's ChipType. The probes are constant data
 * shared by every call.
 */
#include "Extension_Unit_Class/Chip_Probe.h"

#include "Extension_Unit/Extension_Unit_Request.h"
#include "Extension_Unit/Little_Endian.h"
#include "Extension_Unit/Library_Log.h"

namespace {

// Registers are read in this order, and a probe reads only the first register_count of them. So
// values[0] always comes from 0x20FF, and a probe that reads one register leaves values[1] and
// values[2] at its preset.
constexpr uint16_t kDetectionRegisters[3] = {0x20FF, 0x2051, 0x20D9};
constexpr const char* kDetectionLogFormats[3] = {"\t this 20ff %02x!\r\n", "\t this 2051 %02x!\r\n",
                                                 "\t this 20d9 %02x!\r\n"};

// The probe's unit picks both the ExtUnit and the template: 3 uses EXT_UNIT1 with kUnit3, and any
// other value uses EXT_UNIT2 with kUnit4.
constexpr XU_Request_Templates kUnit3 = XU_Make_Request_Templates(3, 4096);
constexpr XU_Request_Templates kUnit4 = XU_Make_Request_Templates(4, 1024);

// Reads one ISP register as every chip class does: address, then value, both two-phase.
// The value lands only when the camera answered the value query.
void Read_Detection_Register(ExtUnit& unit, const XU_Request_Templates& templates, uint16_t address, uint8_t* value)
{
    uint8_t address_bytes[2];
    Put_Little_Endian(address_bytes, address);
    // The templates are shared constants, so the data pointer is set on a local copy. The address
    // is sent low byte first.
    _Windows_XU_control_unit set_address = templates.Windows_set_isp_addr;
    set_address.cur.p_data = address_bytes;
    unit.EXT_UNIT_IO(&set_address);
    _Windows_XU_control_unit get_value = templates.Windows_get_isp_val;
    get_value.cur.p_data = value;
    unit.EXT_UNIT_IO(&get_value);
}

// Column a must normally equal values[0]. A kAnyOtherValue row matches only when values[0] equals
// no row's a in the same table. With kRows_SPCA2085, {0x10, 0, 2} reaches the last row and gives
// SPCA2650. {0xC9, 0, 2} fails the first row on b, and the last row refuses it because 0xC9 is
// listed.
bool Row_Matches(const Chip_Probe& probe, const Chip_Probe_Row& row, const uint8_t (&values)[3])
{
    if (row.a == kAnyOtherValue) {
        for (uint8_t i = 0; i < probe.row_count; ++i)
            if (probe.rows[i].a == values[0])
                return false;
    } else if (row.a != values[0]) {
        return false;
    }
    return (row.b == kAnyValue || row.b == values[1]) && (row.c == kAnyValue || row.c == values[2]);
}

constexpr int16_t kAny = kAnyValue;
constexpr int16_t kOther = kAnyOtherValue;

constexpr Chip_Probe_Row kRows_SPCA2650[] = {
    {0x00, kAny, kAny, Chip_Enum::SPCA2650}, {0x04, kAny, kAny, Chip_Enum::SPCA2650},
    {0xA8, kAny, kAny, Chip_Enum::SPCA2281}, {0xC5, kAny, kAny, Chip_Enum::SPCA2092},
    {0xC9, kAny, kAny, Chip_Enum::SPCA2085}, {0xD2, kAny, kAny, Chip_Enum::SPCA2620},
    {0xFF, kAny, kAny, Chip_Enum::SPCA2282},
};
constexpr Chip_Probe_Row kRows_SPCA2281[] = {
    {0xA8, kAny, kAny, Chip_Enum::SPCA2281},
};
constexpr Chip_Probe_Row kRows_SPCA2085[] = {
    {0xC9, 1, 0, Chip_Enum::SPCA2085},
    {0xD2, 0, 0, Chip_Enum::SPCA2620},
    {0xC5, 1, 0, Chip_Enum::SPCA2092},
    {kOther, 0, 2, Chip_Enum::SPCA2650},
};
constexpr Chip_Probe_Row kRows_SPCA2620[] = {
    {0xC9, kAny, kAny, Chip_Enum::SPCA2085},
    {0xD2, kAny, kAny, Chip_Enum::SPCA2620},
    {0xC5, kAny, kAny, Chip_Enum::SPCA2092},
};
// A read of 0xFF whose b is not 0xFF fails its own row. The last row then refuses it because 0xFF
// is listed, so the probe returns false.
constexpr Chip_Probe_Row kRows_SPCA2282[] = {
    {0xC9, 1, 0, Chip_Enum::SPCA2085},
    {0xD2, 0, 0, Chip_Enum::SPCA2620},
    {0xFF, 0xFF, 0, Chip_Enum::SPCA2282},
    {0xC5, 1, 0, Chip_Enum::SPCA2092},
    {kOther, 0, 2, Chip_Enum::SPCA2650},
};

template <size_t N>
constexpr uint8_t Count(const Chip_Probe_Row (&)[N])
{
    return static_cast<uint8_t>(N);
}

}  // namespace

// Fields in order: unit (3 or 4), registers read, preset for unread slots, whether reads are
// logged, rows, row count.
const Chip_Probe kProbe_SPCA2650 = {4, 3, 0xFE, true, kRows_SPCA2650, Count(kRows_SPCA2650)};
const Chip_Probe kProbe_SPCA2281 = {3, 1, 0x00, false, kRows_SPCA2281, Count(kRows_SPCA2281)};
const Chip_Probe kProbe_SPCA2085 = {4, 3, 0xFE, true, kRows_SPCA2085, Count(kRows_SPCA2085)};
const Chip_Probe kProbe_SPCA2620 = {4, 1, 0xFE, false, kRows_SPCA2620, Count(kRows_SPCA2620)};
const Chip_Probe kProbe_SPCA2282 = {4, 3, 0xFE, true, kRows_SPCA2282, Count(kRows_SPCA2282)};

// Returns true after setting ChipType from the first matching row. When no row matches, it returns
// false and leaves ChipType as it was. register_count must be at most 3.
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
    for (uint8_t i = 0; i < probe.row_count; ++i) {
        if (Row_Matches(probe, probe.rows[i], values)) {
            pextunit->ChipType = probe.rows[i].chip;
            return true;
        }
    }
    return false;
}
