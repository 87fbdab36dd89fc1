#ifndef XU_CAMERA_EXTENSION_UNIT_BASE_PROTOCOL_H
#define XU_CAMERA_EXTENSION_UNIT_BASE_PROTOCOL_H

#include <cstdint>

#include "Extension_Unit_Class/Serial_Flash_Command.h"

// One camera's chip protocol. The slot order below is fixed: callers and chip classes
// rely on it. Results are the library's status codes unless stated.
class Extension_Unit_Base_Protocol {
public:
    virtual ~Extension_Unit_Base_Protocol() = default;
    virtual int32_t Read_ISP_Register(uint16_t addr, uint8_t* val) = 0;
    virtual int32_t Write_ISP_Register(uint16_t addr, uint8_t val) = 0;
    virtual int32_t Read_Sensor_Register(uint16_t addr, uint16_t* val) = 0;
    virtual int32_t Write_Sensor_Register(uint16_t addr, uint16_t val) = 0;
    virtual int32_t Read_ISP_Mem_Piece(uint16_t index_piece, uint8_t* read_buff) = 0;
    virtual int32_t Write_ISP_Mem_Piece(uint16_t index_piece, uint8_t* read_buff) = 0;
    virtual int32_t Set_Flash_type(bool ReSet) = 0;
    virtual Serial_Flash_Command Read_Flash_type(uint8_t* pSF_type) = 0;
    // The flash part code; 0 = not recognised.
    virtual int32_t Read_Flash_type() = 0;
    virtual int32_t Get_Flash_Length_Mes(uint16_t& Frame_Data_Length) = 0;
    virtual int32_t Set_Rom_Code(uint8_t* FW, uint32_t size) = 0;
    virtual int32_t Download_Firmware(uint8_t* FW, uint32_t size, float* pf_Schedule) = 0;
    virtual int32_t reset() = 0;
    virtual int32_t Read_Exid(uint8_t* val) = 0;
    virtual int32_t Write_Exid(uint8_t* val) = 0;
    virtual int32_t Read_Flash_Piece(uint16_t index, uint8_t* Read_buff) = 0;
    virtual int32_t Write_Flash_Piece(uint16_t index, uint8_t* Write_buff) = 0;
    virtual int32_t Output_GPIO_Init_Api(uint32_t GPIO_ID) = 0;
    virtual int32_t Input_GPIO_Init_Api(uint32_t GPIO_ID) = 0;
    virtual int32_t Set_Output_GPIO_Api(uint32_t GPIO_ID, uint8_t status) = 0;
    virtual int32_t Get_Input_GPIO_Api(uint32_t GPIO_ID, uint8_t* status) = 0;
    // The model name; valid while the object lives.
    virtual const char* This_is() = 0;
    // Runs customer function id; null = not done.
    virtual void* KAVR_Customer_Protocol(uint16_t id, uint8_t* pdata, uint8_t len) = 0;
    virtual uint32_t Get_Customer() = 0;
    virtual int32_t Get_permission() = 0;
};

// Deletes a protocol object made by Get_Extension_Unit; null is ignored. Never closes the
// descriptor the object's unit pair works on.
void Delete_Extension_Unit(void* p);

#endif
