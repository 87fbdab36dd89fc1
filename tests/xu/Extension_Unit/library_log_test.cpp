/*
 * Checks the library's printf-style log writers against a LogCapture, which points the global pLog
 * at a capture stream for its lifetime and sets it back to null afterwards. Each test pins the
 * exact text a writer produces, including its carriage-return line endings, and checks that a null
 * log makes every writer silent.
 */
#include <gtest/gtest.h>

#include "Extension_Unit/Library_Log.h"
#include "log_capture.h"

namespace {

TEST(LibraryLog, OffUntilSetAndAfterSetToNull)
{
    EXPECT_EQ(pLog, nullptr);
    {
        LogCapture log;
        EXPECT_NE(pLog, nullptr);
    }
    EXPECT_EQ(pLog, nullptr);
    // With the log off every writer is silent (and must not touch a stream).
    Log_Keyed("key", "%d", 1);
    Log_Line("line %d\n", 2);
    XU_LOG_TRACE("Operation");
}

TEST(LibraryLog, KeyedLineStartsOnANewLineWithTheKeyInBrackets)
{
    LogCapture log;
    Log_Keyed("id_std_en", "0x%04x", 0x01FE);
    // A keyed line is "\r\n[", the key, "]=" and the formatted value, with no line ending after
    // it.
    EXPECT_EQ(log.text(), "\r\n[id_std_en]=0x01fe");
}

TEST(LibraryLog, TraceLineNamesFileLineAndOperation)
{
    LogCapture log;
    Log_Trace("source//Extension_Unit_Class/Extension_Unit_SPCA2650_Protocol", 120, "Read_Flash_Piece");
    // A trace line puts the line number in parentheses after the file and joins the operation with
    // a dash.
    EXPECT_EQ(log.text(), "\r\n source//Extension_Unit_Class/Extension_Unit_SPCA2650_Protocol(120)-Read_Flash_Piece\r\n");
}

TEST(LibraryLog, OwnFormatLinesAreWrittenAsGiven)
{
    LogCapture log;
    Log_Line("\r\n\t\t Protocol mate %s\r\n", "unknown error");
    EXPECT_EQ(log.text(), "\r\n\t\t Protocol mate unknown error\r\n");
}

TEST(LibraryLog, SettingNullTurnsALogOff)
{
    LogCapture log;
    // Setting a null log mid-capture drops later writes, so the capture stays empty.
    SetLog(nullptr);
    Log_Line("lost\n");
    EXPECT_EQ(log.text(), "");
}

}  // namespace
