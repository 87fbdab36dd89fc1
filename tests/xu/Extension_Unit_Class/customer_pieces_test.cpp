/*
 * Checks the flash areas reached through the piece and extended-ID calls on each emulated chip
 * kind, and the capability gates that can refuse them. Each camera is detected first. The tests
 * then write through the protocol, inspect the emulated flash with flashAt and putFlash, and read
 * back. A refused call must return -7, make no transfer and leave the caller's buffer as it was.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <vector>

#include <linux/usb/video.h>

#include "chip_kinds.h"
#include "piece_bytes.h"

namespace {

// Size of one piece, the amount every piece call moves.
constexpr size_t kPiece = kPieceBytes;

// ---- Customer pieces: index -> flash sector, and the index limit.
struct CustomerPieceCase {
    ChipKind chip;
    std::vector<uint32_t> addresses;  // of customer pieces 0, 1, ...
};
void PrintTo(const CustomerPieceCase& c, std::ostream* os) { *os << chipName(c.chip); }

class CustomerPieces : public ::testing::TestWithParam<CustomerPieceCase> {};

TEST_P(CustomerPieces, ReachTheirSectorsAndNothingPastTheTable)
{
    const CustomerPieceCase& c = GetParam();
    AnyChipCamera camera(c.chip, mx25l512Part());
    camera.detect();
    for (uint16_t index = 0; index < c.addresses.size(); ++index) {
        // Each index gets its own pattern, 0x40 + index, so a piece landing in another's sector
        // would show.
        std::vector<uint8_t> data = piecePattern(static_cast<uint8_t>(0x40 + index));
        ASSERT_EQ(camera.protocol->Write_Flash_Piece(index, data.data()), 0) << "piece " << index;
        // The write must land at the sector the chip's table gives for this index.
        EXPECT_EQ(flashAt(camera, c.addresses[index], kPiece), data) << "piece " << index;
        std::vector<uint8_t> back(kPiece);
        ASSERT_EQ(camera.protocol->Read_Flash_Piece(index, back.data()), 0);
        EXPECT_EQ(back, data);
    }
    // The trace checked below must hold only the refused calls that follow.
    camera.forget();
    std::vector<uint8_t> buffer(kPiece, 0x5A);
    // The first index past the table (2 for SPCA2620) is refused in the same way as 0xFFFF.
    const auto limit = static_cast<uint16_t>(c.addresses.size());
    EXPECT_EQ(camera.protocol->Read_Flash_Piece(limit, buffer.data()), -7);
    EXPECT_EQ(camera.protocol->Write_Flash_Piece(limit, buffer.data()), -7);
    EXPECT_EQ(camera.protocol->Read_Flash_Piece(0xFFFF, buffer.data()), -7);
    EXPECT_EQ(camera.chip().trace().size(), 0u);
    // A refused read must not touch the buffer.
    EXPECT_EQ(buffer, std::vector<uint8_t>(kPiece, 0x5A));
}

// Customer piece sectors descend by 0x1000 per index; SPCA2650 and SPCA2282 have three pieces, the
// others two.
INSTANTIATE_TEST_SUITE_P(EveryChip, CustomerPieces,
                         ::testing::Values(CustomerPieceCase{ChipKind::SPCA2620, {0xF000, 0xE000}},
                                           CustomerPieceCase{ChipKind::SPCA2650, {0x2E000, 0x2D000, 0x2C000}},
                                           CustomerPieceCase{ChipKind::SPCA2282, {0x2E000, 0x2D000, 0x2C000}},
                                           CustomerPieceCase{ChipKind::SPCA2281, {0xD000, 0xC000}},
                                           CustomerPieceCase{ChipKind::SPCA2085, {0xF000, 0xE000}},
                                           CustomerPieceCase{ChipKind::SPCA2092, {0xF000, 0xE000}}));

// ---- Extended ID: 16 bytes at a fixed place, written by read-modify-write of its piece.
struct ExidCase {
    ChipKind chip;
    uint32_t address;
};
void PrintTo(const ExidCase& c, std::ostream* os) { *os << chipName(c.chip); }

class ExtendedId : public ::testing::TestWithParam<ExidCase> {};

TEST_P(ExtendedId, LivesAtItsAddressAndTheWriteKeepsTheOther4080Bytes)
{
    const ExidCase& c = GetParam();
    AnyChipCamera camera(c.chip, mx25l512Part());
    camera.detect();
    // Clearing the low twelve bits gives the piece that holds the ID: 0xDE00 lies in 0xD000 at
    // offset 0xE00.
    const uint32_t piece = c.address & ~0xFFFu;
    const std::vector<uint8_t> before = piecePattern(0x77);
    // A known pattern across the whole piece makes any byte the write disturbs visible.
    putFlash(camera, piece, before);

    std::vector<uint8_t> id(16);
    ASSERT_EQ(camera.protocol->Read_Exid(id.data()), 0);
    EXPECT_EQ(id, flashAt(camera, c.address, 16));

    const std::vector<uint8_t> fresh = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Written from a copy, so fresh stays a fixed reference.
    std::vector<uint8_t> sent = fresh;
    ASSERT_EQ(camera.protocol->Write_Exid(sent.data()), 0);
    std::vector<uint8_t> expected = before;
    // Only the 16 bytes at the ID's offset may differ from the pattern.
    std::copy(fresh.begin(), fresh.end(), expected.begin() + (c.address - piece));
    EXPECT_EQ(flashAt(camera, piece, kPiece), expected);

    ASSERT_EQ(camera.protocol->Read_Exid(id.data()), 0);
    EXPECT_EQ(id, fresh);
}

INSTANTIATE_TEST_SUITE_P(EveryChip, ExtendedId,
                         ::testing::Values(ExidCase{ChipKind::SPCA2620, 0xDE00}, ExidCase{ChipKind::SPCA2650, 0x2F000},
                                           ExidCase{ChipKind::SPCA2282, 0x2F000}, ExidCase{ChipKind::SPCA2281, 0x6316},
                                           ExidCase{ChipKind::SPCA2085, 0xDE00}, ExidCase{ChipKind::SPCA2092, 0xDE00}));

// ---- Capability gates.
TEST(CapabilityGates, ClearBitsRefuseWithoutATransferWhileRawPiecesStillWork)
{
    // The fourth argument gives the identification words, which here grant none of the gated
    // calls.
    AnyChipCamera camera(ChipKind::SPCA2620, mx25l512Part(), 1024, kNoCapabilities);
    camera.detect();
    std::vector<uint8_t> buffer(kPiece, 0x11);
    std::vector<uint8_t> id(16, 0x22);
    EXPECT_EQ(camera.protocol->Read_Flash_Piece(0, buffer.data()), -7);
    EXPECT_EQ(camera.protocol->Write_Flash_Piece(0, buffer.data()), -7);
    EXPECT_EQ(camera.protocol->Read_Exid(id.data()), -7);
    EXPECT_EQ(camera.protocol->Write_Exid(id.data()), -7);
    EXPECT_EQ(camera.chip().trace().size(), 0u);
    // The refused Read_Exid leaves the id buffer holding 0x22.
    EXPECT_EQ(id, std::vector<uint8_t>(16, 0x22));
    // ISP memory pieces are not gated by the identification words.
    EXPECT_EQ(camera.protocol->Write_ISP_Mem_Piece(15, buffer.data()), 0);
    EXPECT_EQ(camera.protocol->Read_ISP_Mem_Piece(15, buffer.data()), 0);
}

TEST(CapabilityGates, UndecodedIdentificationGrantsNothing)
{
    // Identification words that are all 0xFFFF decode to no capability and no customer.
    AnyChipCamera camera(ChipKind::SPCA2650, mx25l512Part(), 1024, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
    camera.detect();
    std::vector<uint8_t> buffer(kPiece);
    EXPECT_EQ(camera.protocol->Read_Flash_Piece(0, buffer.data()), -7);
    EXPECT_EQ(camera.protocol->Read_Exid(buffer.data()), -7);
    EXPECT_EQ(camera.protocol->Output_GPIO_Init_Api(0), -7);
    // With no customer decoded, Get_Customer reports 0 and the customer dispatch is not done.
    EXPECT_EQ(camera.protocol->Get_Customer(), 0u);
    EXPECT_EQ(camera.protocol->KAVR_Customer_Protocol(0xF000, nullptr, 0), nullptr);
}

}  // namespace
