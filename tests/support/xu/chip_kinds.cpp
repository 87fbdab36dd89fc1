/*
 * Maps each ChipKind to its name, default profile, ISP unit id and protocol object, so one test
 * table can run over every kind. Each switch covers all six kinds; the code after it runs only for
 * a value outside the enumeration.
 */
#include "chip_kinds.h"

#include "Extension_Unit_Class/Extension_Unit_SPCA2085_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2092_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2281_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2282_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2620_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2650_Protocol.h"

const char* chipName(ChipKind kind)
{
    switch (kind) {
    case ChipKind::SPCA2620: return "SPCA2620";
    case ChipKind::SPCA2650: return "SPCA2650";
    case ChipKind::SPCA2282: return "SPCA2282";
    case ChipKind::SPCA2281: return "SPCA2281";
    case ChipKind::SPCA2085: return "SPCA2085";
    case ChipKind::SPCA2092: return "SPCA2092";
    }
    return "?";
}

ChipProfile chipProfileOf(ChipKind kind, std::array<uint16_t, 5> id)
{
    switch (kind) {
    case ChipKind::SPCA2620: return spca2620Chip(id);
    case ChipKind::SPCA2650: return spca2650Chip(id);
    case ChipKind::SPCA2282: return spca2282Chip(id);
    case ChipKind::SPCA2281: return spca2281Chip(id);
    case ChipKind::SPCA2085: return spca2085Chip(id);
    case ChipKind::SPCA2092: return spca2092Chip(id);
    }
    // A kind outside the enumeration gets the first kind's profile.
    return spca2620Chip(id);
}

uint8_t ispUnitOf(ChipKind kind)
{
    // Only one kind uses unit 3; every other kind uses unit 4.
    return kind == ChipKind::SPCA2281 ? 3 : 4;
}

// Allocates with new and returns a raw pointer, so the caller must take ownership. Returns nullptr
// only for a value outside the enumeration.
Extension_Unit_Base_Protocol* makeChipProtocol(ChipKind kind, Extension_Unit_Base_Class* pair)
{
    switch (kind) {
    case ChipKind::SPCA2620: return new Extension_Unit_SPCA2620_Protocol(pair);
    case ChipKind::SPCA2650: return new Extension_Unit_SPCA2650_Protocol(pair);
    case ChipKind::SPCA2282: return new Extension_Unit_SPCA2282_Protocol(pair);
    case ChipKind::SPCA2281: return new Extension_Unit_SPCA2281_Protocol(pair);
    case ChipKind::SPCA2085: return new Extension_Unit_SPCA2085_Protocol(pair);
    case ChipKind::SPCA2092: return new Extension_Unit_SPCA2092_Protocol(pair);
    }
    return nullptr;
}
