/*
 * Checks the logging functions from WriteLog.h against the bytes they leave on disk. Each fixture
 * test starts with C:\DODIRO removed, writes through WriteLog, WriteLogPoint or WriteLogPointBare,
 * and reads the whole log back with test::ReadBytes. StripStamp then checks and cuts the leading
 * "[stamp]" so the rest can be compared byte for byte. CreateFolderChain is tested outside the
 * fixture, on folders under C:\KELCHAIN.
 */
#include "WriteLog.h"

#include "WinFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// The folder that a first write to kSysLogPath is expected to create.
const std::string kLogFolder = "C:\\DODIRO\\LOG";

class WriteLogTest : public ::testing::Test {
protected:
    // Removing the tree before and after each test means no log or folder exists at the start;
    // otherwise lines appended by earlier tests would break the exact byte comparisons and the
    // folder checks.
    void SetUp() override { test::RemoveTree("C:\\DODIRO"); }
    void TearDown() override { test::RemoveTree("C:\\DODIRO"); }

    static std::string LogBytes() { return test::ReadBytes(kSysLogPath); }
};

// Splits "[stamp]rest" of one line; fails the test when the stamp is malformed.
std::string StripStamp(const std::string& line, SYSTEMTIME* stamp) {
    EXPECT_EQ(line.front(), '[');
    const size_t close = line.find(']');
    EXPECT_NE(close, std::string::npos);
    // The stamp text between the brackets: close - 1 characters starting after the '['.
    const std::string text = line.substr(1, close - 1);
    int y, mo, d, h, mi, s;
    EXPECT_EQ(std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s), 6) << text;
    // No zero padding anywhere: printing the values back gives the same text.
    char again[64];
    std::snprintf(again, sizeof again, "%d/%d/%d %d:%d:%d", y, mo, d, h, mi, s);
    // For example, a minute written as "05" scans as 5 and prints back as "5", so any zero padding
    // fails here. The SYSTEMTIME below is filled in field order: year, month, day of week (0),
    // day, hour, minute, second, milliseconds (0).
    EXPECT_EQ(text, again);
    *stamp = SYSTEMTIME{
        static_cast<WORD>(y),  static_cast<WORD>(mo), 0, static_cast<WORD>(d), static_cast<WORD>(h),
        static_cast<WORD>(mi), static_cast<WORD>(s),  0};
    return line.substr(close + 1);
}

// FILETIME counts 100-nanosecond ticks, so dividing by 10,000,000 gives whole seconds.
// Milliseconds are zeroed because a stamp has none: a clock reading of hh:mm:10.900 and a stamp of
// hh:mm:10 then give the same second.
long long SecondsOf(const SYSTEMTIME& t) {
    FILETIME file;
    SYSTEMTIME whole = t;
    whole.wMilliseconds = 0;
    whole.wDayOfWeek = 0;
    SystemTimeToFileTime(&whole, &file);
    return ((static_cast<long long>(file.dwHighDateTime) << 32) | file.dwLowDateTime) / 10000000;
}

TEST_F(WriteLogTest, FirstLineCreatesFoldersAndFileWithStampMessageAndLineEnd) {
    SYSTEMTIME before, after, stamp;
    GetLocalTime(&before);
    EXPECT_EQ(WriteLog(kSysLogPath, "FILE : %s LINE : %d MSG : %s", "x.cpp", 7, "hello"), 1);
    GetLocalTime(&after);

    EXPECT_TRUE(test::FolderExists("C:\\DODIRO"));
    EXPECT_TRUE(test::FolderExists(kLogFolder));
    const std::string bytes = LogBytes();
    ASSERT_GE(bytes.size(), 3u);
    // Each line ends in CR CR LF, not a plain CR LF.
    EXPECT_EQ(bytes.substr(bytes.size() - 3), "\x0D\x0D\x0A");
    EXPECT_EQ(StripStamp(bytes, &stamp), "FILE : x.cpp LINE : 7 MSG : hello\r\r\n");
    // The stamp must fall in the seconds between the two clock readings, both ends included.
    EXPECT_GE(SecondsOf(stamp), SecondsOf(before));
    EXPECT_LE(SecondsOf(stamp), SecondsOf(after));
}

TEST_F(WriteLogTest, LinesAreAppended) {
    WriteLog(kSysLogPath, "%s", "one");
    WriteLog(kSysLogPath, "%s", "two");
    const std::string bytes = LogBytes();
    // The first terminator splits the file: its three bytes stay with the first line.
    const size_t end = bytes.find("\r\r\n");
    ASSERT_NE(end, std::string::npos);
    SYSTEMTIME stamp;
    EXPECT_EQ(StripStamp(bytes.substr(0, end + 3), &stamp), "one\r\r\n");
    EXPECT_EQ(StripStamp(bytes.substr(end + 3), &stamp), "two\r\r\n");
}

TEST_F(WriteLogTest, LineFeedInsideMessageGetsCarriageReturn) {
    WriteLog(kSysLogPath, "%s", "{WS|}\nreply\n");
    SYSTEMTIME stamp;
    // Each LF inside the message gains a CR in front of it, and the CR CR LF terminator is still
    // added after the message's own final LF.
    EXPECT_EQ(StripStamp(LogBytes(), &stamp), "{WS|}\r\nreply\r\n\r\r\n");
}

TEST_F(WriteLogTest, KoreanTextPassesAsCodePageBytes) {
    const char* setupError = "\xC8\xAF\xB0\xE6\xBC\xB3\xC1\xA4 \xBF\xA1\xB7\xAF"; // 환경설정 에러
    WriteLogPoint(logpoint::kSetupFormSaveFailed, setupError);
    SYSTEMTIME stamp;
    EXPECT_EQ(StripStamp(LogBytes(), &stamp),
              std::string("FILE : C:\\dodiro\\src\\Kelvatrix\\KelvatrixCtl.cpp LINE : 421 MSG : ") +
                  setupError + "\r\r\n");
}

TEST_F(WriteLogTest, MessageIsCutAt4095Bytes) {
    const std::string huge(6000, 'x');
    EXPECT_EQ(WriteLog(kSysLogPath, "%s", huge.c_str()), 1);
    SYSTEMTIME stamp;
    // 6000 bytes go in, only the first 4095 are kept, and the terminator is still added.
    EXPECT_EQ(StripStamp(LogBytes(), &stamp), std::string(4095, 'x') + "\r\r\n");
}

TEST_F(WriteLogTest, NullFormatWritesNothingAndGivesZero) {
    // A null format gives 0 and leaves no log file.
    EXPECT_EQ(WriteLog(kSysLogPath, nullptr), 0);
    EXPECT_FALSE(test::FileExists(kSysLogPath));
    // The folders are made before the format is looked at.
    EXPECT_TRUE(test::FolderExists(kLogFolder));
}

TEST_F(WriteLogTest, PathLongerThanItsBufferLosesTheLine) {
    const std::string longPath = "C:\\DODIRO\\LOG\\" + std::string(4100, 'a') + ".log";
    // A 4100-character file name: the call still reports 1, and nothing reaches kSysLogPath.
    EXPECT_EQ(WriteLog(longPath.c_str(), "%s", "lost"), 1);
    EXPECT_FALSE(test::FileExists(kSysLogPath));
}

TEST_F(WriteLogTest, FolderWithDotStopsTheChainAndTheLineIsLost) {
    test::RemoveTree("C:\\KELTEST.B");
    // A dot in a folder name ends the folder creation before C:\KELTEST.B exists, yet the result
    // is still 1.
    EXPECT_EQ(WriteLog("C:\\KELTEST.B\\LOG\\X.log", "%s", "lost"), 1);
    EXPECT_FALSE(test::FolderExists("C:\\KELTEST.B"));
}

TEST_F(WriteLogTest, LogPointsCarryTheirFixedSourcePathAndLine) {
    struct Case {
        LogPoint point;
        const char* path;
        int line;
    };
    const std::string dir = "C:\\dodiro\\src\\Kelvatrix\\";
    // Pins each log point to its source path under dir and its line number; a mismatch reports the
    // file name.
    const Case cases[] = {
        {logpoint::kPrintMgrDestroyed, "PrintMgr.cpp", 43},
        {logpoint::kPrintMgrReceived, "PrintMgr.cpp", 129},
        {logpoint::kPrintMgrOpenFailed, "PrintMgr.cpp", 148},
        {logpoint::kSerialWritePending, "SerialConnect.cpp", 150},
        {logpoint::kSerialWriteFailed, "SerialConnect.cpp", 166},
        {logpoint::kUsbWriteFailed, "USBConnect.cpp", 79},
        {logpoint::kUsbRead, "USBConnect.cpp", 99},
        {logpoint::kDlgSetupSendFailed, "DlgSetup.cpp", 536},
        {logpoint::kClosePrinter, "KelvatrixCtl.cpp", 401},
        {logpoint::kSetupFormSaveFailed, "KelvatrixCtl.cpp", 421},
        {logpoint::kSetupPortSaveFailed, "KelvatrixCtl.cpp", 434},
        {logpoint::kPrintDataTagA, "KelvatrixCtl.cpp", 616},
        {logpoint::kPrintDataTagE, "KelvatrixCtl.cpp", 745},
        {logpoint::kPrintCommTag, "KelvatrixCtl.cpp", 773},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.point.sourcePath, dir + c.path);
        EXPECT_EQ(c.point.line, c.line) << c.path;
    }

    WriteLogPoint(logpoint::kPrintMgrDestroyed, "~CPrintMgr");
    SYSTEMTIME stamp;
    EXPECT_EQ(StripStamp(LogBytes(), &stamp),
              "FILE : C:\\dodiro\\src\\Kelvatrix\\PrintMgr.cpp LINE : 43 MSG : ~CPrintMgr\r\r\n");
}

TEST_F(WriteLogTest, ClosePrinterLineHasNoLabels) {
    // The bare form joins path, line number and message with single spaces.
    WriteLogPointBare(logpoint::kClosePrinter, "Delete");
    SYSTEMTIME stamp;
    EXPECT_EQ(StripStamp(LogBytes(), &stamp),
              "C:\\dodiro\\src\\Kelvatrix\\KelvatrixCtl.cpp 401 Delete\r\r\n");
}

TEST_F(WriteLogTest, LinesFromManyThreadsStayWhole) {
    constexpr int kThreads = 4;
    constexpr int kLines = 25;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                WriteLog(kSysLogPath, "thread %d line %d", t, i);
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    const std::string bytes = LogBytes();
    int lines = 0;
    // Walks the file from one terminator to the next. Each piece must be a whole stamped line
    // starting "thread ", so interleaved writes would break a stamp or that prefix.
    for (size_t start = 0, end; (end = bytes.find("\r\r\n", start)) != std::string::npos; start = end + 3) {
        SYSTEMTIME stamp;
        const std::string message = StripStamp(bytes.substr(start, end - start + 3), &stamp);
        EXPECT_EQ(message.rfind("thread ", 0), 0u) << message;
        ++lines;
    }
    // 4 × 25 = 100 whole lines, so no write was lost.
    EXPECT_EQ(lines, kThreads * kLines);
}

TEST(CreateFolderChainTest, NullPathGivesZero) {
    EXPECT_EQ(CreateFolderChain(nullptr), 0);
}

TEST(CreateFolderChainTest, CreatesEachFolderUpToTheFileName) {
    test::RemoveTree("C:\\KELCHAIN");
    // Only the folders before the last backslash are made; the last part counts as a file name.
    EXPECT_EQ(CreateFolderChain("C:\\KELCHAIN\\SET\\SETUP_F.inf"), 1);
    EXPECT_TRUE(test::FolderExists("C:\\KELCHAIN\\SET"));
    EXPECT_FALSE(test::FolderExists("C:\\KELCHAIN\\SET\\SETUP_F.inf"));
    // Existing folders are no failure.
    EXPECT_EQ(CreateFolderChain("C:\\KELCHAIN\\SET\\SETUP_P.inf"), 1);
    test::RemoveTree("C:\\KELCHAIN");
}

} // namespace
