// The release of a protocol object that the factory made.
#include "Extension_Unit_Class/Extension_Unit_Base_Protocol.h"

void Delete_Extension_Unit(void* p)
{
    delete static_cast<Extension_Unit_Base_Protocol*>(p);
}
