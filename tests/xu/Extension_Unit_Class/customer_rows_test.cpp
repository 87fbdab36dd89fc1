// Each chip class runs each customer function on the unit and selector of its own table row.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "chip_kinds.h"

namespace {

// Expected target of one customer id on one chip class.
struct Row {
    uint16_t id;
    uint8_t unit;  // 0: the class has no row for the id
    // Selector the function must use on that unit.
    uint8_t selector;
};

// One chip class and the row it should use for each tested id.
struct ChipRows {
    ChipKind chip;
    std::vector<Row> rows;
};
void PrintTo(const ChipRows& c, std::ostream* os) { *os << chipName(c.chip); }

// Identification words that enable 0x8000 to 0x8005 (bits 0, 1, 2, 4, 5) and bit 7: with
// customer 0x0300 that gives 0xF000 and 0xF004, with customer 0x4A00 0xF005.
constexpr std::array<uint16_t, 5> kCustomer0300 = {0xF807, 0x0300, 0xFF00, 0x48B7, 0xFF00};
// Same words as kCustomer0300 except the customer, 0x4A00, which is needed for 0xF005.
constexpr std::array<uint16_t, 5> kCustomer4A00 = {0xF807, 0x4A00, 0xFF00, 0x48B7, 0xFF00};

class CustomerRows : public ::testing::TestWithParam<ChipRows> {};

TEST_P(CustomerRows, RunEachFunctionOnItsRowsUnitAndSelector)
{
    const ChipRows& c = GetParam();
    for (const Row& row : c.rows) {
        // A fresh camera per row keeps each trace to one id's transfers; 0xF005 needs the 0x4A00
        // customer words.
        AnyChipCamera camera(c.chip, mx25l512Part(), 1024, row.id == 0xF005 ? kCustomer4A00 : kCustomer0300);
        camera.detect();
        std::vector<uint8_t> packet(64, 0);
        // The return value is not checked; only where the transfers went matters here.
        camera.protocol->KAVR_Customer_Protocol(row.id, packet.data(), 64);
        const auto& entries = camera.chip().trace().entries();
        // Without a row, the dispatch must make no transfer at all.
        if (row.unit == 0) {
            EXPECT_TRUE(entries.empty()) << std::hex << "id 0x" << row.id << " has no row";
            continue;
        }
        ASSERT_FALSE(entries.empty()) << std::hex << "id 0x" << row.id;
        // Every transfer of the function, not just the first, must use the row's unit and selector
        // and must succeed.
        for (const TraceEntry& entry : entries) {
            EXPECT_EQ(entry.unit, row.unit) << std::hex << "id 0x" << row.id;
            EXPECT_EQ(entry.selector, row.selector) << std::hex << "id 0x" << row.id;
            EXPECT_EQ(entry.error, 0) << std::hex << "id 0x" << row.id;
        }
    }
}

// SPCA2650 and SPCA2282 share one table, and SPCA2281 runs everything on unit 4; only these three
// have a row for 0xF000.
INSTANTIATE_TEST_SUITE_P(
    Chips, CustomerRows,
    ::testing::Values(
        ChipRows{ChipKind::SPCA2620,
                 {{0x8000, 3, 3}, {0x8001, 3, 3}, {0x8002, 3, 3}, {0x8004, 3, 1}, {0x8005, 3, 1}, {0xF004, 3, 2},
                  {0xF005, 3, 3}, {0xF000, 0, 0}}},
        ChipRows{ChipKind::SPCA2650,
                 {{0x8000, 3, 1}, {0x8001, 3, 1}, {0x8002, 3, 5}, {0x8004, 3, 1}, {0x8005, 3, 1}, {0xF004, 3, 2},
                  {0xF005, 3, 5}, {0xF000, 4, 28}}},
        ChipRows{ChipKind::SPCA2282,
                 {{0x8000, 3, 1}, {0x8001, 3, 1}, {0x8002, 3, 5}, {0x8004, 3, 1}, {0x8005, 3, 1}, {0xF004, 3, 2},
                  {0xF005, 3, 5}, {0xF000, 4, 28}}},
        ChipRows{ChipKind::SPCA2281,
                 {{0x8000, 4, 1}, {0x8001, 4, 1}, {0x8002, 4, 1}, {0x8004, 4, 1}, {0x8005, 4, 1}, {0xF004, 4, 2},
                  {0xF005, 4, 1}, {0xF000, 4, 28}}},
        ChipRows{ChipKind::SPCA2085,
                 {{0x8000, 3, 1}, {0x8001, 3, 1}, {0x8002, 3, 3}, {0x8004, 3, 1}, {0x8005, 3, 1}, {0xF004, 3, 2},
                  {0xF005, 3, 3}, {0xF000, 0, 0}}},
        ChipRows{ChipKind::SPCA2092,
                 {{0x8000, 3, 1}, {0x8001, 3, 1}, {0x8002, 3, 3}, {0x8004, 3, 1}, {0x8005, 3, 1}, {0xF004, 3, 2},
                  {0xF005, 3, 3}, {0xF000, 0, 0}}}),
    [](const ::testing::TestParamInfo<ChipRows>& info) { return std::string(chipName(info.param.chip)); });

}  // namespace
