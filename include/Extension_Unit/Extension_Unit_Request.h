#ifndef XU_CAMERA_EXTENSION_UNIT_REQUEST_H
#define XU_CAMERA_EXTENSION_UNIT_REQUEST_H

#include <cstdint>

#include "Extension_Unit/Control_Selectors.h"

// USB Video Class request codes of the extension-unit queries.
enum XU_Query_Code : uint8_t {
    XU_SET_CUR = 0x01,
    XU_GET_CUR = 0x81,
    XU_GET_LEN = 0x85,
};

// USB request-type bytes of a class request to an interface; carried in the record only.
enum XU_Request_Type : uint8_t {
    XU_REQUEST_OUT = 0x21,
    XU_REQUEST_IN = 0xA1,
};

// One extension-unit request, shaped like a USB class request.
struct _Windows_UVC_XU_control_ {
    uint8_t b_Request_type;
    uint8_t b_Request;   // UVC query code
    uint16_t w_Value;    // control selector (low byte sent)
    uint16_t w_Index;    // extension-unit id (low byte sent)
    uint16_t w_Length;   // number of data bytes
    uint8_t* p_data;     // the caller's buffer; null in every template
    uint32_t u_rev;      // answer of the first query of a two-phase transfer; preset by templates
};
typedef _Windows_UVC_XU_control_ Windows_UVC_xu_control;
typedef _Windows_UVC_XU_control_* pWindows_UVC_xu_control;
typedef _Windows_UVC_XU_control_* pV4L2_UVC_xu_control;

// The two records of a two-phase transfer: the GET_LEN query, then GET_CUR or SET_CUR.
struct _Windows_XU_control_unit {
    _Windows_UVC_XU_control_ get_len;
    _Windows_UVC_XU_control_ cur;
};
typedef _Windows_XU_control_unit V4L2_UVC_xu_control_unit;
typedef _Windows_XU_control_unit Windows_UVC_xu_control_unit;
typedef _Windows_XU_control_unit* pWindows_UVC_xu_control_unit;

// Records of the request templates, built for the unit that carries a chip's ISP traffic.
constexpr _Windows_UVC_XU_control_ XU_Get_Len(uint16_t selector, uint16_t unit, uint32_t preset)
{
    return {XU_REQUEST_IN, XU_GET_LEN, selector, unit, 2, nullptr, preset};
}
constexpr _Windows_UVC_XU_control_ XU_Get_Cur(uint16_t selector, uint16_t unit, uint16_t length)
{
    return {XU_REQUEST_IN, XU_GET_CUR, selector, unit, length, nullptr, 0};
}
constexpr _Windows_UVC_XU_control_ XU_Set_Cur(uint16_t selector, uint16_t unit, uint16_t length,
                                              uint32_t preset = 0)
{
    return {XU_REQUEST_OUT, XU_SET_CUR, selector, unit, length, nullptr, preset};
}

// The read-only request templates a chip class keeps, all on one unit. A template of n
// records is used as consecutive records: a two-phase transfer on record k takes k and k+1.
struct XU_Request_Templates {
    _Windows_XU_control_unit Windows_set_isp_addr;
    _Windows_XU_control_unit Windows_get_isp_val;
    _Windows_XU_control_unit Windows_set_isp_val;
    _Windows_XU_control_unit Windows_set_sensor_addr;
    _Windows_XU_control_unit Windows_get_sensor_val;
    _Windows_XU_control_unit Windows_set_sensor_val;
    _Windows_UVC_XU_control_ Windows_SET_Flash_Type[4];
    // Read mode then chunk length (SPCA2620, SPCA2085, SPCA2281 form).
    _Windows_UVC_XU_control_ Windows_GET_Piece_Mes_Length[3];
    // Chunk length only (SPCA2650 form).
    _Windows_UVC_XU_control_ Windows_GET_Piece_Mes_Length_2650[2];
};

// chunk_preset: the length the memory-data selector is expected to have (1024 or 4096).
constexpr XU_Request_Templates XU_Make_Request_Templates(uint16_t unit, uint32_t chunk_preset)
{
    return {
        {XU_Get_Len(SEL_ISP_ADDR, unit, 2), XU_Set_Cur(SEL_ISP_ADDR, unit, 2)},
        {XU_Get_Len(SEL_ISP_VAL, unit, 1), XU_Get_Cur(SEL_ISP_VAL, unit, 1)},
        {XU_Get_Len(SEL_ISP_VAL, unit, 1), XU_Set_Cur(SEL_ISP_VAL, unit, 1)},
        {XU_Get_Len(SEL_SENSOR_ADDR, unit, 2), XU_Set_Cur(SEL_SENSOR_ADDR, unit, 2)},
        {XU_Get_Len(SEL_SENSOR_VAL, unit, 2), XU_Get_Cur(SEL_SENSOR_VAL, unit, 2)},
        {XU_Get_Len(SEL_SENSOR_VAL, unit, 2), XU_Set_Cur(SEL_SENSOR_VAL, unit, 2)},
        {XU_Get_Len(SEL_FLASH_CMD_INDEX, unit, 0), XU_Set_Cur(SEL_FLASH_CMD_INDEX, unit, 1, 1),
         XU_Get_Len(SEL_FLASH_CMD_VAL, unit, 1), XU_Set_Cur(SEL_FLASH_CMD_VAL, unit, 1)},
        {XU_Get_Len(SEL_READ_MODE, unit, 1), XU_Set_Cur(SEL_READ_MODE, unit, 1),
         XU_Get_Len(SEL_MEM_DATA, unit, chunk_preset)},
        {XU_Get_Len(SEL_MEM_DATA, unit, 1), XU_Get_Len(SEL_MEM_DATA, unit, 4096)},
    };
}

#endif
