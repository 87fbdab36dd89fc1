/*
 * Holds one camera's descriptor and two extension units that init binds to unit ids 3 and 4 on
 * that descriptor, together with the chip type reported through Get_Pair_Chip.
 */
#include "Extension_Unit_Integrate/Extension_Unit_Base_Class.h"

#include "Extension_Unit_Class/Chip_Detection.h"

namespace {
constexpr uint16_t kUnit1Id = 3;
constexpr uint16_t kUnit2Id = 4;
}  // namespace

Extension_Unit_Base_Class::Extension_Unit_Base_Class(int32_t fd)
    : ChipType(UNKNOW), FrameWorkVersion(UNDefine), dev_fd(fd)
{
}

void Extension_Unit_Base_Class::init()
{
    EXT_UNIT1.set_V4L2(dev_fd, kUnit1Id);
    EXT_UNIT2.set_V4L2(dev_fd, kUnit2Id);
}

int32_t Extension_Unit_Base_Class::initControl()
{
    // 0 when Detect_Pair_Chip succeeds on this object, -1 otherwise.
    return Detect_Pair_Chip(this) ? 0 : -1;
}

uint32_t Extension_Unit_Base_Class::Get_Pair_Chip()
{
    return ChipType;
}

Extension_Unit_Base_Class::~Extension_Unit_Base_Class()
{
    // The descriptor belongs to whoever opened the node; the pair only forgets it.
    dev_fd = 0;
}
