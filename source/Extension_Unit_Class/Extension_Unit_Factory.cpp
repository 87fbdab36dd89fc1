#include "Extension_Unit_Class/Extension_Unit_Factory.h"

#include "Extension_Unit_Class/Extension_Unit_SPCA2085_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2092_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2281_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2282_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2620_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_SPCA2650_Protocol.h"
#include "Extension_Unit_Class/Extension_Unit_UNKNOW_Protocol.h"
#include "Extension_Unit_Integrate/Extension_Unit_Base_Class.h"
#include "Extension_Unit/Library_Log.h"

namespace {

// The protocol class of each chip kind that has one; the object owns the pair.
struct Protocol_Maker {
    Chip_Enum chip;
    Extension_Unit_Base_Protocol* (*make)(Extension_Unit_Base_Class* pair);
};

template <typename Protocol_Class>
Extension_Unit_Base_Protocol* Make(Extension_Unit_Base_Class* pair)
{
    return new Protocol_Class(pair);
}

const Protocol_Maker kMakers[] = {
    {Chip_Enum::SPCA2620, &Make<Extension_Unit_SPCA2620_Protocol>},
    {Chip_Enum::SPCA2281, &Make<Extension_Unit_SPCA2281_Protocol>},
    {Chip_Enum::SPCA2085, &Make<Extension_Unit_SPCA2085_Protocol>},
    {Chip_Enum::SPCA2092, &Make<Extension_Unit_SPCA2092_Protocol>},
    {Chip_Enum::SPCA2650, &Make<Extension_Unit_SPCA2650_Protocol>},
    {Chip_Enum::SPCA2282, &Make<Extension_Unit_SPCA2282_Protocol>},
};

Extension_Unit_Base_Protocol* Make_Protocol(Extension_Unit_Base_Class* pair)
{
    for (const Protocol_Maker& maker : kMakers)
        if (maker.chip == pair->Get_Pair_Chip())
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
