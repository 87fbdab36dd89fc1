/*
 * Tests IDENTIFY_CODE, which turns five 16-bit identification words into capability bits, a raw
 * customer id, an IC id and a list of enabled function ids. ID_Val validates each word: its low
 * byte counts only when the high byte is the bitwise complement of the low byte, and otherwise it
 * gives 0. init replaces any earlier decoding and logs the raw words. describe looks the customer
 * up in the static CustomerList and stores the name, and Test dumps everything through the log.
 */
#include <gtest/gtest.h>

#include <list>
#include <ostream>
#include <string>

#include "Extension_Unit_Class/identify_code.h"
#include "log_capture.h"

namespace {

// 0xFE01 is valid because 0xFE is the complement of 0x01, so it gives 0x01. 0x0101 and 0xFFFF fail
// the check and give 0, the same as the valid 0xFF00, so 0 cannot tell an invalid word from a
// valid zero.
TEST(IdentificationWord, ValidWhenHighByteIsTheComplementOfTheLowByte)
{
    EXPECT_EQ(ID_Val(0xFE01), 0x01);
    EXPECT_EQ(ID_Val(0x0101), 0x00);
    EXPECT_EQ(ID_Val(0x7F80), 0x80);
    EXPECT_EQ(ID_Val(0x00FF), 0xFF);
    EXPECT_EQ(ID_Val(0xFF00), 0x00);
    EXPECT_EQ(ID_Val(0xFFFF), 0x00);
    EXPECT_EQ(ID_Val(0x0000), 0x00);
}

// A default-constructed record has no capabilities, no customer, no IC and no functions.
TEST(IdentifyCode, FreshRecordGrantsNothing)
{
    IDENTIFY_CODE code;
    EXPECT_EQ(code.u32_Customer_id, 0);
    EXPECT_EQ(code.bmp_std_en, 0);
    EXPECT_EQ(code.IC_id, 0);
    EXPECT_TRUE(code.fun_id_list.empty());
    EXPECT_FALSE(code.Is_Support_Customer_Flash_RW());
    EXPECT_FALSE(code.Is_Support_Customer_EXID_RW());
    EXPECT_FALSE(code.Is_Support_Customer_GPIO_Control());
}

// The words are init's five arguments in order: capabilities, customer, IC, functions, and a fifth
// word that gates some customers' functions.
struct DecodeCase {
    const char* name;
    uint16_t words[5];
    uint8_t capabilities;
    uint16_t customer;
    uint8_t ic;
    std::list<uint32_t> functions;
};

void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Decoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, WordsGiveCapabilitiesCustomerAndFunctions)
{
    const DecodeCase& c = GetParam();
    IDENTIFY_CODE code;
    // This id must be gone after init, which proves the list is cleared before it is refilled.
    code.fun_id_list.push_back(0x1234);  // an earlier decoding is replaced, not extended
    code.init(c.words[0], c.words[1], c.words[2], c.words[3], c.words[4]);
    EXPECT_EQ(code.bmp_std_en, c.capabilities);
    EXPECT_EQ(code.u32_Customer_id, c.customer);
    EXPECT_EQ(code.IC_id, c.ic);
    EXPECT_EQ(code.fun_id_list, c.functions);
}

// In LowBitsEnableTheirFunctionsInOrder, 0xC837 is valid with value 0x37, which sets bits 0, 1, 2,
// 4 and 5 and yields 0x8000 plus each bit number. Customer 0x4A00 gets 0xF005 and customer 0x0300
// gets 0xF000 then 0xF004, but only when the fifth word's value is 0. Customer 0x0100 with value
// 0x81 gets 0x8000 from bit 0 and 0xF000 from bit 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, Decoding,
    ::testing::Values(
        DecodeCase{"FlashPiecesOnly", {0xFE01, 0x0100, 0xFA05, 0xFF00, 0xFF00}, 0x01, 0x0100, 0x05, {}},
        DecodeCase{"InvalidCapabilityWordGrantsNothing", {0x0101, 0x0100, 0x0000, 0xFF00, 0xFF00}, 0x00, 0x0100, 0,
                   {}},
        DecodeCase{"CustomerWordIsTakenRaw", {0xF807, 0x1234, 0xFF00, 0xFF00, 0xFF00}, 0x07, 0x1234, 0, {}},
        DecodeCase{"LowBitsEnableTheirFunctionsInOrder",
                   {0xFF00, 0x0100, 0xFF00, 0xC837, 0xFF00},
                   0,
                   0x0100,
                   0,
                   {0x8000, 0x8001, 0x8002, 0x8004, 0x8005}},
        DecodeCase{"BitsThreeAndSixAddNothing", {0xFF00, 0x0100, 0xFF00, 0xB748, 0xFF00}, 0, 0x0100, 0, {}},
        DecodeCase{"AccessCodeFirmWithOtherSetGetsNothing", {0xFF00, 0x4A00, 0xFF00, 0x7F80, 0x00FF}, 0, 0x4A00, 0,
                   {}},
        DecodeCase{"AccessCodeFirmGetsTheAccessCodeCommand",
                   {0xFF00, 0x4A00, 0xFF00, 0x7F80, 0xFF00},
                   0,
                   0x4A00,
                   0,
                   {0xF005}},
        DecodeCase{"PairFirmGetsPacketThenUart", {0xFF00, 0x0300, 0xFF00, 0x7F80, 0xFF00}, 0, 0x0300, 0,
                   {0xF000, 0xF004}},
        DecodeCase{"PairFirmWithOtherSetGetsNothing", {0xFF00, 0x0300, 0xFF00, 0x7F80, 0xFE01}, 0, 0x0300, 0, {}},
        DecodeCase{"AnyOtherCustomerGetsThePacket", {0xFF00, 0x0100, 0xFF00, 0x7E81, 0xFE01}, 0, 0x0100, 0,
                   {0x8000, 0xF000}},
        DecodeCase{"InvalidFunctionWordEnablesNothing", {0xFF00, 0x0100, 0xFF00, 0x8080, 0xFF00}, 0, 0x0100, 0, {}}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// Returns the asked id when it is in fun_id_list, and 0 otherwise, so asking for 0 cannot be told
// apart from a miss.
TEST(IdentifyCode, IsCustomerFunAnswersTheIdOnlyWhenEnabled)
{
    IDENTIFY_CODE code;
    code.init(0xFF00, 0x4A00, 0xFF00, 0x7F80, 0xFF00);
    EXPECT_EQ(code.Is_Customer_Fun(0xF005), 0xF005u);
    EXPECT_EQ(code.Is_Customer_Fun(0xF000), 0u);
    EXPECT_EQ(code.Is_Customer_Fun(0), 0u);
}

// 0xF906 is valid with value 6, so bit 0 (flash) is clear while bit 1 (EXID) and bit 2 (GPIO) are
// set.
TEST(IdentifyCode, CapabilityBitsReadBitsZeroOneTwo)
{
    IDENTIFY_CODE code;
    code.init(0xF906, 0, 0, 0, 0);
    EXPECT_FALSE(code.Is_Support_Customer_Flash_RW());
    EXPECT_TRUE(code.Is_Support_Customer_EXID_RW());
    EXPECT_TRUE(code.Is_Support_Customer_GPIO_Control());
}

struct DescribeCase {
    uint16_t customer;
    const char* name;
};

// describe both returns the name and stores it in str_describe. Ids absent from the table give
// C_UNKNOW, including 0x4A00, which init still treats as a special customer.
TEST(IdentifyCode, DescribeNamesListedCustomersAndCallsTheRestUnknown)
{
    const DescribeCase cases[] = {
        {0x0000, "C_UNKNOW"},    {0x0100, "C_KAVR"},       {0x0200, "C_FIRM_02"}, {0x0201, "C_FIRM_02_01"},
        {0x0300, "C_FIRM_03"},   {0x2C00, "C_FIRM_2C"},    {0x2D00, "C_UNKNOW"},  {0x4A00, "C_UNKNOW"},
        {0x0105, "C_UNKNOW"},
    };
    for (const DescribeCase& c : cases) {
        IDENTIFY_CODE code;
        code.u32_Customer_id = c.customer;
        EXPECT_STREQ(code.describe(), c.name) << std::hex << c.customer;
        EXPECT_EQ(code.str_describe, c.name);
    }
}

// Apart from the C_UNKNOW row with id 0, the rows must be strictly increasing, from C_KAVR at
// 0x100 up to 0x2C00.
TEST(CustomerTable, HoldsUnknownKavrAndSixtyNineFirmRowsInIncreasingOrder)
{
    const std::list<Customer_id>& table = IDENTIFY_CODE::CustomerList.table;
    ASSERT_EQ(table.size(), 71u);
    EXPECT_EQ(table.front().name, "C_UNKNOW");
    EXPECT_EQ(table.front().id, 0u);
    EXPECT_EQ(std::next(table.begin())->name, "C_KAVR");
    EXPECT_EQ(std::next(table.begin())->id, 0x100u);
    EXPECT_EQ(table.back().id, 0x2C00u);
    uint32_t previous = 0;
    for (auto row = std::next(table.begin()); row != table.end(); ++row) {
        EXPECT_GT(row->id, previous);
        previous = row->id;
    }
}

// A miss returns the C_UNKNOW row rather than failing. The Customer_id constructor takes the id
// first and the name second.
TEST(CustomerTable, FindUnknownIdGivesTheUnknownRow)
{
    const Customer_id row = IDENTIFY_CODE::CustomerList.find(0x9999);
    EXPECT_EQ(row.name, "C_UNKNOW");
    EXPECT_EQ(row.id, 0u);
    EXPECT_EQ(IDENTIFY_CODE::CustomerList.find(0x100).name, "C_KAVR");
    const Customer_id reversed(7, "seven");
    EXPECT_EQ(reversed.name, "seven");
    EXPECT_EQ(reversed.id, 7u);
}

// Each word is logged raw in lowercase hex, even when it is invalid as 0x01FE is here. The last
// two lines repeat their key inside the value.
TEST(IdentifyCodeLog, DecodingWritesFiveKeyedLinesWithTheRawWords)
{
    LogCapture log;
    IDENTIFY_CODE code;
    code.init(0x01FE, 0x4A00, 0x1234, 0x7F80, 0xFF00);
    EXPECT_EQ(log.text(),
              "\r\n[id_std_en]=0x01fe"
              "\r\n[id_customer]=0x4a00"
              "\r\n[id_ic]=0x1234"
              "\r\n[id_customer_fun]=id_customer_fun:0x7f80"
              "\r\n[id_customer_other]=id_customer_other:0xff00");
}

// 0xFA05 gives capabilities 5, so Flash and GPIO are on, and 0xFC03 gives value 3, so functions
// 0x8000 and 0x8001 are listed. Each line comes out keyed by the logged expression.
TEST(IdentifyCodeLog, TestDumpsNameCapabilitiesAndFunctions)
{
    IDENTIFY_CODE code;
    code.init(0xFA05, 0x0100, 0, 0xFC03, 0);
    LogCapture log;
    code.Test();
    EXPECT_EQ(log.text(),
              "\r\n[describe()]=Customer C_KAVR\r\n"
              "\r\n[Is_Support_Customer_Flash_RW()]=Flash 1\r\n"
              "\r\n[Is_Support_Customer_EXID_RW()]=EXID 0\r\n"
              "\r\n[Is_Support_Customer_GPIO_Control()]=GPIO 1\r\n"
              "\r\n[(*iter)]=ID 8000\r\n"
              "\r\n[(*iter)]=ID 8001\r\n");
}

// Without a LogCapture, Test skips its dump, so describe is never called and str_describe stays
// empty.
TEST(IdentifyCodeLog, NothingIsWrittenWhileTheLogIsOff)
{
    IDENTIFY_CODE code;
    code.init(0xFE01, 0x0100, 0, 0, 0);
    code.Test();
    EXPECT_EQ(code.str_describe, "") << "the dump, and with it the name lookup, runs only for the log";
}

}  // namespace
