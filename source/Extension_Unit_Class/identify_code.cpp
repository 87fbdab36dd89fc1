/*
 * Decodes the identity words read from a camera into a customer code, a standard-feature bitmap, a
 * chip id and the list of customer function ids the camera allows. Every word except id_customer
 * carries a byte together with its complement, and ID_Val keeps the byte only when the pair adds
 * up to 0xFF. init clears and rebuilds fun_id_list, so each call replaces the earlier permissions.
 * describe names the customer from the shared constant CustomerList, which answers an unknown code
 * with its first row.
 */
#include "Extension_Unit_Class/identify_code.h"

#include <algorithm>
#include <cstdio>

#include "Extension_Unit/Library_Log.h"

namespace {

// Firms 0x02 to 0x2C, the first 26 of them (0x02 to 0x1B) with one branch each: 69 rows
// after ("C_UNKNOW", 0) and ("C_KAVR", 0x100), in increasing order of code.
constexpr uint32_t kLastListedFirm = 0x2C;
constexpr uint32_t kLastFirmWithBranch = 0x1B;

// 0x0500 gives "C_FIRM_05" and 0x1B01 gives "C_FIRM_1B_01", in upper-case hex.
std::string Customer_Name(uint32_t code)
{
    char name[32];
    if ((code & 0xFF) == 0)
        snprintf(name, sizeof name, "C_FIRM_%02X", code >> 8);
    else
        snprintf(name, sizeof name, "C_FIRM_%02X_%02X", code >> 8, code & 0xFF);
    return name;
}

}  // namespace

// Row order matters: find returns the first match and falls back to front(), so C_UNKNOW must stay
// first.
Customer_id_list::Customer_id_list()
{
    table.emplace_back("C_UNKNOW", IDENTIFY_CODE::C_UNKNOW);
    table.emplace_back("C_KAVR", IDENTIFY_CODE::C_KAVR);
    // Starts at the firm number in C_FIRST_FIRM's high byte; firm << 8 is that firm's code with
    // branch 0.
    for (uint32_t firm = IDENTIFY_CODE::C_FIRST_FIRM >> 8; firm <= kLastListedFirm; ++firm) {
        table.emplace_back(firm << 8, Customer_Name(firm << 8));
        if (firm <= kLastFirmWithBranch)
            table.emplace_back((firm << 8) | 1, Customer_Name((firm << 8) | 1));
    }
}

// Linear search that returns a copy; an unlisted code returns the C_UNKNOW row.
Customer_id Customer_id_list::find(uint32_t id_v) const
{
    auto row = std::find_if(table.begin(), table.end(), [id_v](const Customer_id& c) { return c.id == id_v; });
    return row != table.end() ? *row : table.front();
}

const Customer_id_list IDENTIFY_CODE::CustomerList;

// 0x5AA5 gives 0xA5, since 0x5A + 0xA5 = 0xFF. 0x1234 gives 0. The sum is taken in int, so 0xFF00
// also passes and gives 0.
uint8_t ID_Val(uint16_t word)
{
    const uint8_t low = static_cast<uint8_t>(word & 0xFF);
    const uint8_t high = static_cast<uint8_t>(word >> 8);
    return (high + low == 0xFF) ? low : 0;
}

IDENTIFY_CODE::IDENTIFY_CODE() : u32_Customer_id(0), bmp_std_en(0), IC_id(0) {}

void IDENTIFY_CODE::init(uint16_t id_std_en, uint16_t id_customer, uint16_t id_ic, uint16_t id_customer_fun,
                         uint16_t id_customer_other)
{
    Log_Keyed("id_std_en", "0x%04x", id_std_en);
    Log_Keyed("id_customer", "0x%04x", id_customer);
    Log_Keyed("id_ic", "0x%04x", id_ic);
    Log_Keyed("id_customer_fun", "id_customer_fun:0x%04x", id_customer_fun);
    Log_Keyed("id_customer_other", "id_customer_other:0x%04x", id_customer_other);
    fun_id_list.clear();
    bmp_std_en = ID_Val(id_std_en);
    // Kept raw, without the complement check the other words get.
    u32_Customer_id = id_customer;
    IC_id = ID_Val(id_ic);
    Customer_Fun_Init(ID_Val(id_customer_fun), ID_Val(id_customer_other));
}

// Bits 0, 1, 2, 4 and 5 add their functions in that order. Bit 7 adds customer functions: the two
// special firms get theirs only when other decoded to 0, and any other customer gets
// F_KAVR_CUSTOMER. For example, bmp 0x83 for an ordinary firm yields I2C_W, I2C_R and
// KAVR_CUSTOMER.
void IDENTIFY_CODE::Customer_Fun_Init(uint8_t bmp, uint8_t other)
{
    static const std::pair<uint8_t, E_Customer_Fun_id> kBitFunctions[] = {
        {0, F_I2C_W_id}, {1, F_I2C_R_id}, {2, F_DEBUG_id}, {4, F_UART_W_id}, {5, F_UART_R_id},
    };
    for (const auto& [bit, id] : kBitFunctions) {
        if ((bmp >> bit) & 1)
            fun_id_list.push_back(id);
    }
    if ((bmp & 0x80) == 0)
        return;
    if (u32_Customer_id == C_FUN_PAIR_FIRM || u32_Customer_id == C_ACCESS_CODE_FIRM) {
        if (other != 0)
            return;
        if (u32_Customer_id == C_FUN_PAIR_FIRM) {
            fun_id_list.push_back(F_KAVR_CUSTOMER);
            fun_id_list.push_back(F_CUSTOMER_UART);
        } else {
            fun_id_list.push_back(F_QELN_AP);
        }
        return;
    }
    fun_id_list.push_back(F_KAVR_CUSTOMER);
}

void IDENTIFY_CODE::Test()
{
    // With no log there is nothing to write to, so the test does nothing.
    if (pLog == nullptr)
        return;
    Log_Keyed("describe()", "Customer %s\r\n", describe());
    Log_Keyed("Is_Support_Customer_Flash_RW()", "Flash %d\r\n", Is_Support_Customer_Flash_RW() ? 1 : 0);
    Log_Keyed("Is_Support_Customer_EXID_RW()", "EXID %d\r\n", Is_Support_Customer_EXID_RW() ? 1 : 0);
    Log_Keyed("Is_Support_Customer_GPIO_Control()", "GPIO %d\r\n", Is_Support_Customer_GPIO_Control() ? 1 : 0);
    for (uint32_t id : fun_id_list)
        Log_Keyed("(*iter)", "ID %x\r\n", id);
}

uint32_t IDENTIFY_CODE::Is_Customer_Fun(uint32_t val) const
{
    // Returns val itself when it is allowed, so an allowed id of 0 cannot be told apart from a
    // refusal.
    return std::find(fun_id_list.begin(), fun_id_list.end(), val) != fun_id_list.end() ? val : 0;
}

const char* IDENTIFY_CODE::describe()
{
    // The name is stored in a member so the returned pointer stays valid until the next describe
    // call.
    str_describe = CustomerList.find(u32_Customer_id).name;
    return str_describe.c_str();
}
