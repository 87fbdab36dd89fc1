#include "Extension_Unit_Class/Extension_Unit_Factory.h"

#include "Extension_Unit_Class/Extension_Unit_UNKNOW_Protocol.h"
#include "Extension_Unit_Integrate/Extension_Unit_Base_Class.h"
#include "camera_api/Library_Log.h"

namespace {

// The protocol class of each chip kind that has one; the object owns the pair.
struct Protocol_Maker {
    Chip_Enum chip;
    Extension_Unit_Base_Protocol* (*make)(Extension_Unit_Base_Class* pair);
};

const Protocol_Maker kMakers[] = {
    {Chip_Enum::UNKNOW, nullptr},
};

Extension_Unit_Base_Protocol* Make_Protocol(Extension_Unit_Base_Class* pair)
{
    for (const Protocol_Maker& maker : kMakers)
        if (maker.make != nullptr && maker.chip == pair->Get_Pair_Chip())
            return maker.make(pair);
    // A kind without a class of its own gets the protocol that answers "not supported",
    // which holds no pair.
    delete pair;
    return new Extension_Unit_UNKNOW_Protocol();
}

}  // namespace

Extension_Unit_Base_Protocol* Get_Extension_Unit(int32_t fd)
{
    auto* pair = new Extension_Unit_Base_Class(fd);
    pair->init();
    if (pair->initControl() == -1) {
        delete pair;
        Log_Line("\r\n\t\t Protocol mate %s\r\n", "unknown error");
        return nullptr;
    }
    Extension_Unit_Base_Protocol* protocol = Make_Protocol(pair);
    Log_Line("\r\n\t\t Protocol mate %s\r\n", protocol->This_is());
    // The object keeps the flash command set and the identification it reads here.
    uint8_t flash_type = 0;
    protocol->Read_Flash_type(&flash_type);
    protocol->Get_permission();
    return protocol;
}
