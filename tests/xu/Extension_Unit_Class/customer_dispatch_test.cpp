/*
 * Tests Run_Customer_Function, which looks up an id in a KAVR_Customer_Table, checks it against
 * the camera's IDENTIFY_CODE permissions and runs the first matching row's function on one of two
 * extension units. Record_Call stands in for every row's function. It stores the unit and selector
 * it was given in two globals, and each case compares them with its expectation. A non-null return
 * from the dispatcher means the function ran and reported done.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Extension_Unit_Class/KAVR_Extension_Unit_Oper.h"

namespace {

// Reset to null before each dispatch, so a case where no function runs can expect it to stay null.
ExtUnit* g_called_unit = nullptr;
uint8_t g_called_selector = 0;

void* Record_Call(ExtUnit* pXu, uint8_t index, uint8_t*, uint8_t, IDENTIFY_CODE*)
{
    g_called_unit = pXu;
    g_called_selector = index;
    // Any non-null pointer counts as done for the dispatcher.
    return reinterpret_cast<void*>(1);
}

struct DispatchCase {
    const char* name;
    uint16_t id;
    KAVR_Customer_Table table;
    bool done;
    int unit;  // 3 or 4: the unit the function ran on
    // Expected selector, the low byte of the row's second field: 0x103 gives 0x03.
    uint8_t selector;
};

void PrintTo(const DispatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class Dispatch : public ::testing::TestWithParam<DispatchCase> {};

// The camera enables 0x8000 (bit 0) and, customer 0x0100 with bit 7, 0xF000.
TEST_P(Dispatch, RunsTheFirstRowOfAnEnabledIdOnItsUnit)
{
    const DispatchCase& c = GetParam();
    IDENTIFY_CODE permission;
    permission.init(0xFF00, 0x0100, 0xFF00, 0x7E81, 0xFF00);
    ExtUnit unit3;
    ExtUnit unit4;
    g_called_unit = nullptr;
    // The dispatcher gets no buffer (null, length 0), and Record_Call ignores it.
    void* result = Run_Customer_Function(c.table, &permission, &unit3, &unit4, c.id, nullptr, 0);
    EXPECT_EQ(result != nullptr, c.done);
    ExtUnit* expected = c.unit == 3 ? &unit3 : c.unit == 4 ? &unit4 : nullptr;
    EXPECT_EQ(g_called_unit, expected);
    if (c.done) {
        EXPECT_EQ(g_called_selector, c.selector);
    }
}

// The third field picks the unit: 2 runs on unit 3, 3 on unit 4, and 5 in the unknown-GUID case
// matches neither. Two rows share F_I2C_W_id so that the first-row rule can be seen.
const KAVR_Customer_Table kTable = {
    {IDENTIFY_CODE::F_I2C_W_id, 0x103, 2, Record_Call},
    {IDENTIFY_CODE::F_I2C_W_id, 9, 3, Record_Call},
    {IDENTIFY_CODE::F_KAVR_CUSTOMER, 28, 3, Record_Call},
    {IDENTIFY_CODE::F_I2C_R_id, 1, 2, Record_Call},
};

INSTANTIATE_TEST_SUITE_P(
    Cases, Dispatch,
    ::testing::Values(
        DispatchCase{"FirstRowWinsAndSelectorIsItsLowByte", 0x8000, kTable, true, 3, 0x03},
        DispatchCase{"GuidThreeSelectsUnitFour", 0xF000, kTable, true, 4, 28},
        DispatchCase{"IdNotEnabledIsNotDone", 0x8001, kTable, false, 0, 0},
        DispatchCase{"EnabledIdWithoutRowIsNotDone", 0x8000, {}, false, 0, 0},
        DispatchCase{"RowWithoutFunctionIsNotDone", 0x8000, {{IDENTIFY_CODE::F_I2C_W_id, 1, 2, nullptr}}, false, 0,
                     0},
        DispatchCase{"UnknownGuidIsNotDone", 0x8000, {{IDENTIFY_CODE::F_I2C_W_id, 1, 5, Record_Call}}, false, 0, 0}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) { return std::string(info.param.name); });

TEST(DispatchNull, MissingIdentificationOrUnitIsNotDone)
{
    IDENTIFY_CODE permission;
    permission.init(0xFF00, 0x0100, 0xFF00, 0xFE01, 0xFF00);
    ExtUnit unit;
    // A null identification fails even with valid units; next, a null first unit fails while the
    // second unit is still given.
    EXPECT_EQ(Run_Customer_Function(kTable, nullptr, &unit, &unit, 0x8000, nullptr, 0), nullptr);
    EXPECT_EQ(Run_Customer_Function(kTable, &permission, nullptr, &unit, 0x8000, nullptr, 0), nullptr);
}

}  // namespace
