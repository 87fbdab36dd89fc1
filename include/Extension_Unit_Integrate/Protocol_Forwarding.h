#ifndef XU_CAMERA_PROTOCOL_FORWARDING_H
#define XU_CAMERA_PROTOCOL_FORWARDING_H

#include <cstdint>

#include "Extension_Unit/XU_Types.h"

// Plain functions over a protocol object (an Extension_Unit_Base_Protocol* as PVOID): each
// runs the operation of the same name. A null object gives -1 (an empty text for This_is,
// null for KAVR_Customer_Protocol, 0 for Get_Customer) and nothing is done.
int32_t Read_ISP_Register(PVOID pdev, uint16_t addr, uint8_t* val);
int32_t Write_ISP_Register(PVOID pdev, uint16_t addr, uint8_t val);
int32_t Read_Sensor_Register(PVOID pdev, uint16_t addr, uint16_t* val);
int32_t Write_Sensor_Register(PVOID pdev, uint16_t addr, uint16_t val);
int32_t Read_ISP_Mem_Piece(PVOID pdev, uint16_t index_piece, uint8_t* read_buff);
int32_t Write_ISP_Mem_Piece(PVOID pdev, uint16_t index_piece, uint8_t* read_buff);
int32_t Set_Rom_Code(PVOID pdev, uint8_t* FW, uint32_t size);
int32_t Download_Firmware(PVOID pdev, uint8_t* FW, uint32_t size, float* pf_Schedule);
int32_t reset(PVOID pdev);
int32_t Read_Exid(PVOID pdev, uint8_t* val);
int32_t Write_Exid(PVOID pdev, uint8_t* val);
int32_t Read_Flash_Piece(PVOID pdev, uint16_t index, uint8_t* Read_buff);
// The flash part code (0 = not recognised).
int32_t Read_Flash_type(PVOID pdev);
int32_t Write_Flash_Piece(PVOID pdev, uint16_t index, uint8_t* Write_buff);
int32_t Output_GPIO_Init_Api(PVOID pdev, uint32_t GPIO_ID);
int32_t Input_GPIO_Init_Api(PVOID pdev, uint32_t GPIO_ID);
int32_t Set_Output_GPIO_Api(PVOID pdev, uint32_t GPIO_ID, uint8_t status);
int32_t Get_Input_GPIO_Api(PVOID pdev, uint32_t GPIO_ID, uint8_t* status);
const char* This_is(PVOID pdev);
void* KAVR_Customer_Protocol(PVOID pdev, uint16_t id, uint8_t* pdata, uint8_t len);
uint32_t Get_Customer(PVOID pdev);

#endif
