#ifndef XU_CAMERA_CHIP_PROTOCOL_H
#define XU_CAMERA_CHIP_PROTOCOL_H

#include <cstdint>
#include <string>

#include "Extension_Unit_Class/Chip_GPIO.h"
#include "Extension_Unit_Class/Extension_Unit_Base_Protocol.h"
#include "Extension_Unit_Class/KAVR_Extension_Unit_Oper.h"
#include "Extension_Unit_Class/identify_code.h"
#include "Extension_Unit_Integrate/Extension_Unit_Base_Class.h"

struct ChipProtocolProfile;
struct Chunk_Rule;
struct Step_Block;
struct Step_Sequence;

// The one mechanism behind every chip protocol class: registers, reset, GPIO, flash type,
// flash pieces, extended ID and status-register sequences, driven by the class's const
// profile. The named chip classes are thin shells that bind a profile.
class ChipProtocol : public Extension_Unit_Base_Protocol {
public:
    ~ChipProtocol() override;
    ChipProtocol(const ChipProtocol&) = delete;
    ChipProtocol& operator=(const ChipProtocol&) = delete;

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

    // Detaches the unit pair and hands it to the caller; null when none is bound.
    virtual Extension_Unit_Base_Class* Remove_Bind();

protected:
    ChipProtocol(Extension_Unit_Base_Class* pextunit, const ChipProtocolProfile& profile);

    // The flash status-register sequences of the class's profile, by flash family
    // (SF_Command.SF_TYPE); each returns 0 whatever its transfers did.
    virtual int32_t Read_Flash_Reg();
    virtual int32_t Write_Flash_Reg();
    virtual int32_t DownLoad_Flash_Reg();

    const ChipProtocolProfile& Profile() const { return *profile; }

    // ---- Transfers on the class's ISP unit, for the flash and download code.
    ExtUnit* Isp_Unit();
    // Selector write: GET_LEN then SET_CUR of `length` bytes. check_get_len false: only the
    // SET_CUR decides. 0 or -1.
    int32_t Selector_Write(uint8_t selector, const uint8_t* data, uint16_t length, bool check_get_len = true);
    // Selector read: GET_LEN then GET_CUR of `length` bytes. 0 or -1.
    int32_t Selector_Read(uint8_t selector, uint8_t* data, uint16_t length);
    // Register steps through the object's own register access, 5 ms after each when paced.
    // The result is 0 when every access returned 0, else -1; no failure stops the list.
    int32_t Run_Steps(const Step_Block& block, bool paced);
    int32_t Run_Steps(const Step_Sequence& sequence, bool paced);
    // A chunk length that moves a whole piece (1..4096, dividing 4096), as writes need.
    static bool Chunk_Length_Usable(uint16_t length);

    std::string str_name;
    Extension_Unit_Base_Class* pExtUnit;
    Serial_Flash_Command SF_Command;
    Serial_Flash_Command SF_Command_Set;
    IDENTIFY_CODE Permission_id;
    KAVR_Customer_Table Id_List;
    uint32_t u_StepNum;
    float f_Schedule;

private:
    int32_t Get_GPIO(uint32_t GPIO_ID, GPIO_CONTROL* Gpio_control);
    // The capability test and lookup every public GPIO operation starts with: 0, -7 or -1.
    int32_t Gpio_Allowed(uint32_t GPIO_ID, GPIO_CONTROL* Gpio_control);
    int32_t GPIO_Output_Init(GPIO_CONTROL reg);
    int32_t Set_GPIO_Output(GPIO_CONTROL reg, uint8_t status);
    int32_t GPIO_Input_Init(GPIO_CONTROL reg);
    int32_t Get_GPIO_Input(GPIO_CONTROL reg, uint8_t* status);

    // The flash identification of the profile's form: three words (variant A) or six
    // bytes (variant B) into the caller's arrays.
    void Read_Flash_Id_Words(uint32_t words[3]);
    void Read_Flash_Id_Bytes(uint8_t bytes[6]);
    int32_t Run_Flash_Reg(uint8_t operation, const char* name);
    // The chunk length of a piece operation by its rule; -3 when a failed query ends it.
    int32_t Piece_Chunk_Length(const Chunk_Rule& rule, uint16_t& length);
    // Moves one piece in 4096 / `length` chunks; -3 at the first failed transfer.
    int32_t Read_Chunks(uint16_t index_piece, uint8_t* buffer, uint16_t length);
    int32_t Write_Chunks(uint16_t index_piece, const uint8_t* buffer, uint16_t length);

    const ChipProtocolProfile* profile;
};

#endif
