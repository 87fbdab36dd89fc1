#ifndef XU_CAMERA_EXTENSION_UNIT_SPCA_PROTOCOL_H
#define XU_CAMERA_EXTENSION_UNIT_SPCA_PROTOCOL_H

#include <cstdint>
#include <string>

#include "Extension_Unit_Class/Extension_Unit_Base_Protocol.h"
#include "Extension_Unit_Integrate/Extension_Unit_Base_Class.h"

// The protocol of an SPCA camera of which only the ISP register access is known: single ISP
// registers through unit 4 of the camera's unit pair; every other operation answers at once
// without talking to the camera. The factory never makes one: a caller that holds a ready
// unit pair (made on an open descriptor, init() run) constructs it directly.
class Extension_Unit_SPCA_Protocol : public Extension_Unit_Base_Protocol {
public:
    // Takes ownership of the pair; runs no transfer. A null pair makes the register
    // operations fail with -1.
    explicit Extension_Unit_SPCA_Protocol(Extension_Unit_Base_Class* pextunit);
    // Deletes the pair; its descriptor stays open (it belongs to whoever opened the node).
    ~Extension_Unit_SPCA_Protocol() override;
    Extension_Unit_SPCA_Protocol(const Extension_Unit_SPCA_Protocol&) = delete;
    Extension_Unit_SPCA_Protocol& operator=(const Extension_Unit_SPCA_Protocol&) = delete;

    // Address transfer, then value transfer, both always sent; 0 when both succeeded, else -1.
    int32_t Read_ISP_Register(uint16_t addr, uint8_t* val) override;
    int32_t Write_ISP_Register(uint16_t addr, uint8_t val) override;
    int32_t Read_Sensor_Register(uint16_t addr, uint16_t* val) override;
    int32_t Write_Sensor_Register(uint16_t addr, uint16_t val) override;
    int32_t Read_ISP_Mem_Piece(uint16_t index_piece, uint8_t* read_buff) override;
    int32_t Write_ISP_Mem_Piece(uint16_t index_piece, uint8_t* read_buff) override;
    int32_t Set_Flash_type(bool ReSet) override;
    Serial_Flash_Command Read_Flash_type(uint8_t* pSF_type) override;
    int32_t Read_Flash_type() override;
    int32_t Get_Flash_Length_Mes(uint16_t& Frame_Data_Length) override;
    int32_t Set_Rom_Code(uint8_t* FW, uint32_t size) override;
    int32_t Download_Firmware(uint8_t* FW, uint32_t size, float* pf_Schedule) override;
    int32_t reset() override;
    int32_t Read_Exid(uint8_t* val) override;
    int32_t Write_Exid(uint8_t* val) override;
    int32_t Read_Flash_Piece(uint16_t index, uint8_t* Read_buff) override;
    int32_t Write_Flash_Piece(uint16_t index, uint8_t* Write_buff) override;
    int32_t Output_GPIO_Init_Api(uint32_t GPIO_ID) override;
    int32_t Input_GPIO_Init_Api(uint32_t GPIO_ID) override;
    int32_t Set_Output_GPIO_Api(uint32_t GPIO_ID, uint8_t status) override;
    int32_t Get_Input_GPIO_Api(uint32_t GPIO_ID, uint8_t* status) override;
    const char* This_is() override;
    void* KAVR_Customer_Protocol(uint16_t id, uint8_t* pdata, uint8_t len) override;
    uint32_t Get_Customer() override;
    int32_t Get_permission() override;

private:
    Extension_Unit_Base_Class* pExtUnit;
    // Serial-flash command sets; nothing sets or reads them on this protocol.
    [[maybe_unused]] Serial_Flash_Command SF_Command;
    [[maybe_unused]] Serial_Flash_Command SF_Command_Set;
    std::string str_name;
};

#endif
