#ifndef XU_CAMERA_IDENTIFY_CODE_H
#define XU_CAMERA_IDENTIFY_CODE_H

#include <cstdint>
#include <list>
#include <string>

// One row of the customer table.
struct Customer_id {
    Customer_id(std::string name, uint32_t id) : name(std::move(name)), id(id) {}
    Customer_id(uint32_t id, std::string name) : name(std::move(name)), id(id) {}
    std::string name;
    uint32_t id;
};

// The customer table: code -> customer name (high byte the firm, low byte a branch).
class Customer_id_list {
public:
    Customer_id_list();
    // Copy of the first row with id_v; the row ("C_UNKNOW", 0) when none has it.
    Customer_id find(uint32_t id_v) const;
    std::list<Customer_id> table;
};

// A camera's decoded identification words (sensor registers 0 to 4).
class IDENTIFY_CODE {
public:
    enum E_Customer_Fun_id : uint32_t {
        F_I2C_W_id = 0x8000,
        F_I2C_R_id = 0x8001,
        F_DEBUG_id = 0x8002,
        F_UART_W_id = 0x8004,
        F_UART_R_id = 0x8005,
        F_KAVR_CUSTOMER = 0xF000,
        F_CUSTOMER_UART = 0xF004,
        F_QELN_AP = 0xF005,
    };
    // Customer codes the decoding treats specially, and the ends of the named range.
    enum E_Customer_list : uint32_t {
        C_UNKNOW = 0,
        C_KAVR = 0x0100,
        C_FIRST_FIRM = 0x0200,
        C_FUN_PAIR_FIRM = 0x0300,   // bit 7 with other = 0 enables 0xF000 and 0xF004
        C_LAST_LISTED = 0x2C00,     // last code with a row in the customer table
        C_ACCESS_CODE_FIRM = 0x4A00, // bit 7 with other = 0 enables the access-code command
    };

    IDENTIFY_CODE();
    void init(uint16_t id_std_en, uint16_t id_customer, uint16_t id_ic, uint16_t id_customer_fun,
              uint16_t id_customer_other);
    void Customer_Fun_Init(uint8_t bmp, uint8_t other);
    // Writes the decoded identification to the library log.
    void Test();
    uint32_t Is_Customer_Fun(uint32_t val) const;
    const char* describe();
    bool Is_Support_Customer_Flash_RW() const { return (bmp_std_en & 0x01) != 0; }
    bool Is_Support_Customer_EXID_RW() const { return (bmp_std_en & 0x02) != 0; }
    bool Is_Support_Customer_GPIO_Control() const { return (bmp_std_en & 0x04) != 0; }

    uint16_t u32_Customer_id;
    std::string str_describe;
    uint8_t bmp_std_en;
    uint8_t IC_id;
    std::list<uint32_t> fun_id_list;
    static const Customer_id_list CustomerList;
};

// Validity rule of an identification word: the high byte is the ones' complement of the
// low byte; the value is then the low byte, otherwise 0.
uint8_t ID_Val(uint16_t word);

#endif
