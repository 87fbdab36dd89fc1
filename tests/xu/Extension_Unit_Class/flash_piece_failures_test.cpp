/*
 * Calls the piece-level flash functions Read_ISP_Mem_Piece, Write_ISP_Mem_Piece,
 * Get_Flash_Length_Mes, Read_Exid and Write_Exid on an AnyChipCamera. Each camera is built from a
 * chip kind, a flash part and the chunk length it answers. Most tests call detect() first, seed
 * flash with putFlash, and arm a failure with faults().failNext, where each list entry covers one
 * matching query and 0 lets it pass. They then check the return code, the caller's buffer, the
 * flash through flashAt, and query counts through queriesOf. camera.forget() is called between
 * calls whose trace must be checked on its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include <linux/usb/video.h>

#include "chip_kinds.h"
#include "log_capture.h"
#include "piece_bytes.h"

namespace {

// One piece is one 0x1000-byte sector; piece 3 sits at 0x3000.
constexpr size_t kPiece = kPieceBytes;

TEST(PieceFailures, ReadFailingAtTheSecondChunkKeepsTheFirstAndStops)
{
    AnyChipCamera camera(ChipKind::SPCA2620, mx25l512Part(), 1024);
    camera.detect();
    const std::vector<uint8_t> stored = piecePattern(9);
    putFlash(camera, 4 * kPiece, stored);
    // The second chunk read fails.
    camera.chip().faults().failNext({4, 15, UVC_GET_CUR}, {0, EPIPE});

    std::vector<uint8_t> buffer(kPiece, 0xEE);
    EXPECT_EQ(camera.protocol->Read_ISP_Mem_Piece(4, buffer.data()), -3);
    // Only the first 1024-byte chunk reached the buffer; the rest keeps its 0xEE fill.
    EXPECT_TRUE(std::equal(stored.begin(), stored.begin() + 1024, buffer.begin()));
    EXPECT_TRUE(std::all_of(buffer.begin() + 1024, buffer.end(), [](uint8_t b) { return b == 0xEE; }));
    // The second chunk's address was sent before its read failed; no third address follows.
    EXPECT_EQ(queriesOf(camera, 14, UVC_SET_CUR), 2u) << "no chunk after the failure";
}

TEST(PieceFailures, WriteFailingAtTheThirdChunkLeavesThePieceErasedAndPartlyProgrammed)
{
    AnyChipCamera camera(ChipKind::SPCA2620, mx25l512Part(), 1024);
    camera.detect();
    // Zeroing the piece first makes the erase visible as 0xFF.
    std::fill_n(camera.flash().bytes().begin() + 4 * kPiece, kPiece, 0x00);
    camera.chip().faults().failNext({4, 15, UVC_SET_CUR}, {0, 0, EPIPE});
    const std::vector<uint8_t> data = piecePattern(10);
    std::vector<uint8_t> sent = data;

    EXPECT_EQ(camera.protocol->Write_ISP_Mem_Piece(4, sent.data()), -3);
    std::vector<uint8_t> expected(kPiece, 0xFF);
    // The erase happened, and the first two 1024-byte chunks were programmed before the third
    // failed.
    std::copy(data.begin(), data.begin() + 2048, expected.begin());
    EXPECT_EQ(flashAt(camera, 4 * kPiece), expected);
}

TEST(PieceFailures, Spca2620EndsAtAFailedGetLenOfThePieceTargetBeforeErasing)
{
    AnyChipCamera camera(ChipKind::SPCA2620, mx25l512Part(), 1024);
    camera.detect();
    camera.chip().faults().failNext({4, 13, UVC_GET_LEN}, {EPIPE});
    std::vector<uint8_t> data = piecePattern(11);
    EXPECT_EQ(camera.protocol->Write_ISP_Mem_Piece(4, data.data()), -3);
    EXPECT_EQ(queriesOf(camera, 13, UVC_SET_CUR), 0u);
    EXPECT_TRUE(camera.flash().erases().empty());
}

TEST(PieceFailures, OtherClassesIgnoreTheGetLenOfThePieceTarget)
{
    // Each kind gets a fresh camera. camera.unit picks that kind's extension unit, so the same
    // failure is armed on the right unit.
    for (ChipKind kind : {ChipKind::SPCA2650, ChipKind::SPCA2281, ChipKind::SPCA2085}) {
        AnyChipCamera camera(kind, mx25l512Part(), 1024);
        camera.detect();
        camera.chip().faults().failNext({camera.unit, 13, UVC_GET_LEN}, {EPIPE});
        std::vector<uint8_t> data = piecePattern(12);
        EXPECT_EQ(camera.protocol->Write_ISP_Mem_Piece(4, data.data()), 0) << chipName(kind);
        EXPECT_EQ(flashAt(camera, 4 * kPiece), data) << chipName(kind);
    }
}

TEST(PieceFailures, Spca2650PausesAfterAFailedPieceTargetThenEnds)
{
    AnyChipCamera camera(ChipKind::SPCA2650, mx25l512Part(), 1024);
    camera.detect();
    camera.chip().faults().failNext({4, 13, UVC_SET_CUR}, {EPIPE});
    std::vector<uint8_t> data = piecePattern(13);
    EXPECT_EQ(camera.protocol->Write_ISP_Mem_Piece(4, data.data()), -3);
    // The failure still ends with a 10 ms pause, and the call returns before any chunk address is
    // sent.
    EXPECT_EQ(camera.xu.clock.pauses().back(), 10000u);
    EXPECT_EQ(queriesOf(camera, 14, UVC_SET_CUR), 0u);
}

TEST(PieceFailures, NullBuffersAreRefusedBeforeAnyTransfer)
{
    AnyChipCamera camera(ChipKind::SPCA2281, mx25l512Part(), 4096);
    camera.detect();
    // All four calls return -1 with an empty trace: no query is sent.
    EXPECT_EQ(camera.protocol->Read_ISP_Mem_Piece(1, nullptr), -1);
    EXPECT_EQ(camera.protocol->Write_ISP_Mem_Piece(1, nullptr), -1);
    EXPECT_EQ(camera.protocol->Read_Exid(nullptr), -1);
    EXPECT_EQ(camera.protocol->Write_Exid(nullptr), -1);
    EXPECT_EQ(camera.chip().trace().size(), 0u);
}

// ---- Chunk lengths a piece operation cannot use: refused with -3 before anything is erased
// or sent. A write also refuses a length that does not divide 4096, which would leave the
// tail of the erased sector blank behind a success.
struct LengthCase {
    ChipKind chip;
    bool write;
    uint16_t answered;
};
void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << chipName(c.chip) << (c.write ? "_write_" : "_read_") << c.answered;
}

class UnusableChunkLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(UnusableChunkLength, IsRefusedBeforeTheFlashIsTouched)
{
    const LengthCase& c = GetParam();
    AnyChipCamera camera(c.chip, mx25l512Part(), c.answered);
    camera.detect();
    // Snapshots piece 3 so the test can show that the refused call changed nothing there or in the
    // buffer.
    const std::vector<uint8_t> before = flashAt(camera, 0x3000);
    std::vector<uint8_t> buffer(kPiece, 0xEE);
    const int32_t result = c.write ? camera.protocol->Write_ISP_Mem_Piece(3, buffer.data())
                                   : camera.protocol->Read_ISP_Mem_Piece(3, buffer.data());
    EXPECT_EQ(result, -3);
    EXPECT_EQ(queriesOf(camera, 13, UVC_SET_CUR), 0u);
    EXPECT_EQ(queriesOf(camera, 14, UVC_SET_CUR), 0u);
    EXPECT_TRUE(camera.flash().erases().empty());
    EXPECT_EQ(flashAt(camera, 0x3000), before);
    EXPECT_EQ(buffer, std::vector<uint8_t>(kPiece, 0xEE));
}

INSTANTIATE_TEST_SUITE_P(
    AskingPaths, UnusableChunkLength,
    ::testing::Values(LengthCase{ChipKind::SPCA2620, false, 0}, LengthCase{ChipKind::SPCA2620, false, 5000},
                      LengthCase{ChipKind::SPCA2650, true, 0}, LengthCase{ChipKind::SPCA2650, true, 8192},
                      LengthCase{ChipKind::SPCA2650, true, 1000}, LengthCase{ChipKind::SPCA2281, false, 0},
                      LengthCase{ChipKind::SPCA2281, false, 4097}, LengthCase{ChipKind::SPCA2281, true, 0},
                      LengthCase{ChipKind::SPCA2281, true, 65535}, LengthCase{ChipKind::SPCA2281, true, 1000},
                      LengthCase{ChipKind::SPCA2281, true, 3000}));

// A read with a length that does not divide 4096 moves the whole chunks that fit: with 1000,
// four chunks at offsets 0, 1000, 2000, 3000; the last 96 bytes of the buffer are not touched.
TEST(ChunkLengthNotDividingThePiece, ReadMovesFourChunksOf1000AndSucceeds)
{
    // Both chip kinds read with 1000-byte chunks.
    for (ChipKind kind : {ChipKind::SPCA2620, ChipKind::SPCA2281}) {
        AnyChipCamera camera(kind, mx25l512Part(), 1000);
        camera.detect();
        const std::vector<uint8_t> stored = piecePattern(17);
        putFlash(camera, 3 * kPiece, stored);
        std::vector<uint8_t> buffer(kPiece, 0xEE);
        EXPECT_EQ(camera.protocol->Read_ISP_Mem_Piece(3, buffer.data()), 0) << chipName(kind);
        // The four addresses go low byte first: 0x3000, 0x33E8, 0x37D0 and 0x3BB8, that is, 0x3000
        // plus 0, 1000, 2000 and 3000. A fifth chunk at 4000 would run past 4096, so it is not
        // read.
        EXPECT_EQ(camera.chip().trace().writes(camera.unit, 14),
                  (std::vector<std::vector<uint8_t>>{
                      {0x00, 0x30, 0x00, 0x00}, {0xE8, 0x33, 0x00, 0x00}, {0xD0, 0x37, 0x00, 0x00}, {0xB8, 0x3B, 0x00, 0x00}}))
            << chipName(kind);
        EXPECT_EQ(queriesOf(camera, 15, UVC_GET_CUR), 4u) << chipName(kind);
        EXPECT_TRUE(std::equal(stored.begin(), stored.begin() + 4000, buffer.begin())) << chipName(kind);
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + 4000, buffer.end()), std::vector<uint8_t>(96, 0xEE))
            << chipName(kind);
    }
}

// ---- The chunk-length query and its fallbacks.
TEST(ChunkLengthQuery, Spca2620StopsAtTheFirstFailureLeavingTheLengthAlone)
{
    AnyChipCamera camera(ChipKind::SPCA2620, mx25l512Part(), 512);
    camera.detect();
    // The first query, GET_LEN on selector 16, fails. The call ends there with a single traced
    // query and does not touch the length.
    camera.chip().faults().failNext({4, 16, UVC_GET_LEN}, {EPIPE});
    uint16_t length = 77;
    EXPECT_EQ(camera.protocol->Get_Flash_Length_Mes(length), -3);
    EXPECT_EQ(length, 77);
    EXPECT_EQ(camera.chip().trace().size(), 1u);
    camera.forget();
    EXPECT_EQ(camera.protocol->Get_Flash_Length_Mes(length), 0);
    EXPECT_EQ(length, 512);
    // A successful query writes the one byte 0x00 to selector 16.
    EXPECT_EQ(camera.chip().trace().writes(4, 16), (std::vector<std::vector<uint8_t>>{{0x00}})) << "read mode";
}

TEST(ChunkLengthQuery, Spca2620ReadGoesOnWith1024WhenTheQueryFails)
{
    AnyChipCamera camera(ChipKind::SPCA2620, mx25l512Part(), 1024);
    camera.detect();
    // The chunk-length query fails, yet the read still succeeds.
    camera.chip().faults().failNext({4, 15, UVC_GET_LEN}, {EPIPE});
    std::vector<uint8_t> buffer(kPiece);
    EXPECT_EQ(camera.protocol->Read_ISP_Mem_Piece(2, buffer.data()), 0);
}

TEST(ChunkLengthQuery, Spca2281RunsAllThreeAndFallsBackTo4096)
{
    AnyChipCamera camera(ChipKind::SPCA2281, mx25l512Part(), 1024);
    camera.detect();
    camera.chip().faults().failNext({3, 16, UVC_GET_LEN}, {EPIPE});
    uint16_t length = 0;
    // Here the first failure does not stop the SPCA2281: all three queries run. The length is
    // still set from a later query (1024) while the result is -3.
    EXPECT_EQ(camera.protocol->Get_Flash_Length_Mes(length), -3);
    EXPECT_EQ(length, 1024);
    EXPECT_EQ(camera.chip().trace().size(), 3u);

    // When selector 15's GET_LEN fails instead, the length falls back to 4096.
    camera.chip().faults().failNext({3, 15, UVC_GET_LEN}, {EPIPE});
    EXPECT_EQ(camera.protocol->Get_Flash_Length_Mes(length), -3);
    EXPECT_EQ(length, 4096);
}

TEST(ChunkLengthQuery, Spca2281PieceReadUsesTheFallbackWhenTheDeviceDoesNotSay)
{
    AnyChipCamera camera(ChipKind::SPCA2281, mx25l512Part(), 4096);
    camera.detect();
    const std::vector<uint8_t> stored = piecePattern(14);
    putFlash(camera, 2 * kPiece, stored);
    camera.chip().faults().failNext({3, 15, UVC_GET_LEN}, {EPIPE});
    std::vector<uint8_t> buffer(kPiece);
    EXPECT_EQ(camera.protocol->Read_ISP_Mem_Piece(2, buffer.data()), 0);
    EXPECT_EQ(buffer, stored);
}

TEST(ChunkLengthQuery, Spca2085ClearsRegister2501FirstEveryTime)
{
    AnyChipCamera camera(ChipKind::SPCA2085, mx25l512Part(), 1024);
    camera.detect();
    uint16_t length = 0;
    for (int call = 0; call < 2; ++call) {
        camera.forget();
        EXPECT_EQ(camera.protocol->Get_Flash_Length_Mes(length), 0);
        const auto& t = camera.chip().trace();
        // Each call makes exactly seven queries. The second carries 0x2501 low byte first, the
        // fourth a zero byte, and the fifth goes to selector 16.
        ASSERT_EQ(t.size(), 7u);
        EXPECT_EQ(t[1].bytes, (std::vector<uint8_t>{0x01, 0x25}));
        EXPECT_EQ(t[3].bytes, (std::vector<uint8_t>{0x00}));
        EXPECT_EQ(t[4].selector, 16);
    }
    // After a failed selector-15 GET_LEN the call returns -3, and length still reads 1024.
    camera.chip().faults().failNext({4, 15, UVC_GET_LEN}, {EPIPE});
    EXPECT_EQ(camera.protocol->Get_Flash_Length_Mes(length), -3);
    EXPECT_EQ(length, 1024);
}

TEST(ChunkLengthQuery, Spca2650AsksTwiceAndKeepsTheSecondAnswer)
{
    AnyChipCamera camera(ChipKind::SPCA2650, mx25l512Part(), 2048);
    camera.detect();
    uint16_t length = 0;
    EXPECT_EQ(camera.protocol->Get_Flash_Length_Mes(length), 0);
    EXPECT_EQ(length, 2048);
    // Selector 15's GET_LEN is asked twice, and the second answer is the one kept.
    EXPECT_EQ(queriesOf(camera, 15, UVC_GET_LEN), 2u);
    camera.forget();
    // A failure on the first of those GET_LENs ends the call at once: one traced query, length
    // left at 5.
    camera.chip().faults().failNext({4, 15, UVC_GET_LEN}, {EPIPE});
    length = 5;
    EXPECT_EQ(camera.protocol->Get_Flash_Length_Mes(length), -3);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(camera.chip().trace().size(), 1u);
}

TEST(ChunkLengthQuery, Spca2650WriteWhoseQueryFailsErasesNothing)
{
    AnyChipCamera camera(ChipKind::SPCA2650, mx25l512Part(), 1024);
    camera.detect();
    camera.chip().faults().failNext({4, 15, UVC_GET_LEN}, {EPIPE});
    std::vector<uint8_t> data = piecePattern(15);
    EXPECT_EQ(camera.protocol->Write_ISP_Mem_Piece(2, data.data()), -3);
    EXPECT_TRUE(camera.flash().erases().empty());
}

// ---- A failed length query inside a piece operation writes a trace line on the SPCA2281
// class only; the SPCA2620 read goes on silently, the SPCA2650 write ends silently.
struct QueryTraceCase {
    ChipKind chip;
    uint16_t chunk;
    bool write;
    int32_t result;
    bool traced;
};
void PrintTo(const QueryTraceCase& c, std::ostream* os) { *os << chipName(c.chip) << (c.write ? "_write" : "_read"); }

class FailedLengthQueryTrace : public ::testing::TestWithParam<QueryTraceCase> {};

TEST_P(FailedLengthQueryTrace, IsWrittenOnlyWhereTheClassReportsIt)
{
    const QueryTraceCase& c = GetParam();
    AnyChipCamera camera(c.chip, mx25l512Part(), c.chunk);
    camera.detect();
    camera.chip().faults().failNext({camera.unit, 15, UVC_GET_LEN}, {EPIPE});
    std::vector<uint8_t> buffer = piecePattern(18);
    LogCapture log;
    EXPECT_EQ(c.write ? camera.protocol->Write_ISP_Mem_Piece(2, buffer.data())
                      : camera.protocol->Read_ISP_Mem_Piece(2, buffer.data()),
              c.result);
    // The log text is printed with the failure so a missing or extra line shows.
    EXPECT_EQ(log.text().find("-Get_Flash_Length_Mes\r\n") != std::string::npos, c.traced) << log.text();
}

INSTANTIATE_TEST_SUITE_P(AskingPaths, FailedLengthQueryTrace,
                         ::testing::Values(QueryTraceCase{ChipKind::SPCA2620, 1024, false, 0, false},
                                           QueryTraceCase{ChipKind::SPCA2650, 1024, true, -3, false},
                                           QueryTraceCase{ChipKind::SPCA2281, 4096, false, 0, true},
                                           QueryTraceCase{ChipKind::SPCA2281, 4096, true, 0, true}));

// ---- Unknown flash.
TEST(UnknownFlash, EveryPieceOperationIsRefusedWithoutAMemoryChunk)
{
    // detect false means only Get_permission is called, so the flash is never identified. Per
    // case, code is the result every piece call must give.
    struct Case {
        ChipKind chip;
        FlashPart part;
        bool detect;
        int32_t code;
    };
    // Variant A recognises the AT25SF041 and refuses it; an object whose flash was never
    // detected refuses likewise.
    for (const Case& c : {Case{ChipKind::SPCA2620, at25sf041Part(), true, -4},
                          Case{ChipKind::SPCA2085, at25sf041Part(), true, -4},
                          Case{ChipKind::SPCA2650, mx25l512Part(), false, -4},
                          Case{ChipKind::SPCA2281, mx25l512Part(), false, -1}}) {
        AnyChipCamera camera(c.chip, c.part, 1024);
        if (c.detect)
            camera.detect();
        else
            camera.protocol->Get_permission();
        std::vector<uint8_t> buffer(kPiece);
        EXPECT_EQ(camera.protocol->Read_ISP_Mem_Piece(1, buffer.data()), c.code) << chipName(c.chip);
        EXPECT_EQ(camera.protocol->Write_ISP_Mem_Piece(1, buffer.data()), c.code) << chipName(c.chip);
        EXPECT_EQ(camera.protocol->Write_Exid(buffer.data()), c.code) << chipName(c.chip);
        // No memory query of selectors 13–15 may go out, whether SET_CUR or GET_CUR.
        for (uint8_t selector : {13, 14, 15})
            EXPECT_EQ(queriesOf(camera, selector, UVC_SET_CUR) + queriesOf(camera, selector, UVC_GET_CUR), 0u);
    }
}

// ---- Extended ID failures.
TEST(ExtendedIdFailures, ReadFailingAtItsFirstChunkGivesTheCodeAndZeros)
{
    AnyChipCamera camera(ChipKind::SPCA2620, mx25l512Part(), 1024);
    camera.detect();
    // The first chunk address fails, so the read gets no data at all.
    camera.chip().faults().failNext({4, 14, UVC_SET_CUR}, {EPIPE});
    std::vector<uint8_t> id(16, 0xAB);
    EXPECT_EQ(camera.protocol->Read_Exid(id.data()), -3);
    // The 0xAB fill is replaced with zeros even though the call failed.
    EXPECT_EQ(id, std::vector<uint8_t>(16, 0));
}

TEST(ExtendedIdFailures, WriteWhoseReadFailsWritesNothing)
{
    AnyChipCamera camera(ChipKind::SPCA2650, mx25l512Part(), 1024);
    camera.detect();
    const std::vector<uint8_t> firmware = piecePattern(16);
    // Seeds 0x2F000, the sector this SPCA2650 Write_Exid reads first, so that a failed read can be
    // shown to leave it unchanged.
    putFlash(camera, 0x2F000, firmware);
    // The third chunk read fails. No target or chunk write follows, and the flash keeps its seeded
    // bytes.
    camera.chip().faults().failNext({4, 15, UVC_GET_CUR}, {0, 0, EPIPE});
    std::vector<uint8_t> id(16, 0x42);
    EXPECT_EQ(camera.protocol->Write_Exid(id.data()), -3);
    EXPECT_EQ(queriesOf(camera, 13, UVC_SET_CUR), 0u);
    EXPECT_EQ(queriesOf(camera, 15, UVC_SET_CUR), 0u);
    EXPECT_EQ(flashAt(camera, 0x2F000), firmware);
}

}  // namespace
