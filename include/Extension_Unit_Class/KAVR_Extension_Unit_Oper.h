#ifndef XU_CAMERA_KAVR_EXTENSION_UNIT_OPER_H
#define XU_CAMERA_KAVR_EXTENSION_UNIT_OPER_H

#include <cstdint>
#include <list>

#include "Extension_Unit/ExtUnit.h"
#include "Extension_Unit_Class/identify_code.h"

// A customer function: request/reply exchanges over one extension unit's selector `index`.
// The result is null when not done, else non-null (the value 1, or the debug text).
typedef void* (*pFun)(ExtUnit* pXu, uint8_t index, uint8_t* dest_data, uint8_t len, IDENTIFY_CODE* pPer);

// One row of a chip class's customer table.
struct KAVR_Customer_Passageway {
    IDENTIFY_CODE::E_Customer_Fun_id id;
    uint32_t Passageway_index;  // selector
    uint32_t Guid_index;        // 2: EXT_UNIT1 (unit 3); 3: EXT_UNIT2 (unit 4)
    pFun TarFun;
};
typedef std::list<KAVR_Customer_Passageway> KAVR_Customer_Table;

// Customer packet, 64 bytes on the wire.
struct _Data_Pack_ {
    uint8_t u8_type;
    uint8_t u8_GS;  // non-zero when a reply is expected
    uint8_t u8_data[62];
};
typedef _Data_Pack_* pData_Pack;
static_assert(sizeof(_Data_Pack_) == 64, "a customer packet is 64 bytes");

// One record of the debug read-out, 64 bytes; size and val arrive big-endian.
struct Debug_Struct {
    char str[16];
    uint32_t size;
    uint32_t val[11];
};
static_assert(sizeof(Debug_Struct) == 64, "a debug record is 64 bytes");
void DataCode(Debug_Struct* record);

// Size of the debug read-out's text buffer.
constexpr uint32_t KAVR_DEBUG_TEXT_SIZE = 4096;

void* I2C_W(ExtUnit* pXu, uint8_t index, uint8_t* dest_data, uint8_t len, IDENTIFY_CODE* pPer);
void* I2C_R(ExtUnit* pXu, uint8_t index, uint8_t* dest_data, uint8_t len, IDENTIFY_CODE* pPer);
void* UART_W(ExtUnit* pXu, uint8_t index, uint8_t* dest_data, uint8_t len, IDENTIFY_CODE* pPer);
void* UART_R(ExtUnit* pXu, uint8_t index, uint8_t* dest_data, uint8_t len, IDENTIFY_CODE* pPer);
void* Communication(ExtUnit* pXu, uint8_t index, uint8_t* dest_data, uint8_t len, IDENTIFY_CODE* pPer);
void* KAVR_CUSTOMER(ExtUnit* pXu, uint8_t index, uint8_t* dest_data, uint8_t len, IDENTIFY_CODE* pPer);
// Access-code command: dest_data holds a 16-byte access code; non-null only when the camera
// acknowledges it.
void* QELN_AP(ExtUnit* pXu, uint8_t index, uint8_t* dest_data, uint8_t len, IDENTIFY_CODE* pPer);
void* KAVR_DEBUG_2(ExtUnit* pXu, uint8_t index, uint8_t* dest_data, uint8_t len, IDENTIFY_CODE* pPer);
void* KAVR_DEBUG(ExtUnit* pXu, uint8_t index, uint8_t* dest_data, uint8_t len, IDENTIFY_CODE* pPer);

// The dispatch every chip class's KAVR_Customer_Protocol runs: the first row of table with
// this id, on the unit its Guid_index names; null when the identification does not enable
// the id, no row has it, or the row is unusable.
void* Run_Customer_Function(const KAVR_Customer_Table& table, IDENTIFY_CODE* permission, ExtUnit* unit3,
                            ExtUnit* unit4, uint16_t id, uint8_t* pdata, uint8_t len);

#endif
