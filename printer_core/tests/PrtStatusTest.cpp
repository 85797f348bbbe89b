/*
 * Tests the printer status layer: result codes and their reply texts, the busy-code set, reading
 * fields from a status reply, cutting a long reply into records, the status-code text table and
 * the RFID run counters. RStatusReply reads fields at fixed zero-based character positions: the
 * status code at 2-3, one digit at 4 and a remaining count at 5-8. A field that is not a signed
 * decimal number raises EConvertError, and the error message quotes the field. Replies decoded
 * from bytes keep one character per byte, so positions count bytes. RunCounterTest resets the
 * global counters before each test and installs a RecordingCoreUi, so logged lines can be checked.
 */
#include "PrtStatus.h"
#include "RecordingCoreUi.h"
#include "Errors.h"
#include "RunCounters.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <map>
#include <set>

namespace {

// PRT_OK is positive and the two failures are negative. failReplyText turns a failure result into
// its decimal text, and isFailReply accepts only those exact texts, so a trailing blank, another
// negative number or an empty reply is not a failure reply.
TEST(PrtStatus, ResultsAndTheirReplyTexts) {
    EXPECT_EQ(PRT_OK, 1);
    EXPECT_EQ(PRT_OPEN_FAIL, -1);
    EXPECT_EQ(PRT_SEND_FAIL, -2);
    EXPECT_EQ(failReplyText(PRT_OPEN_FAIL), "-1");
    EXPECT_EQ(failReplyText(PRT_SEND_FAIL), "-2");
    EXPECT_TRUE(isFailReply("-1"));
    EXPECT_TRUE(isFailReply("-2"));
    EXPECT_FALSE(isFailReply("-3"));
    EXPECT_FALSE(isFailReply("-1 "));
    EXPECT_FALSE(isFailReply(""));
}

// Sweeping -5 to 100 makes any code wrongly added to or missing from the busy set fail with that
// code printed.
TEST(PrtStatus, BusyCodesAreExactlyTheSeven) {
    const std::set<int> busy{2, 5, 27, 29, 40, 41, 60};
    for (int code = -5; code <= 100; ++code)
        EXPECT_EQ(isBusyCode(code), busy.count(code) == 1) << code;
}

TEST(PrtStatus, FieldsAreReadFromTheirPositions) {
    const RStatusReply reply(QStringLiteral("\x01"
                                            "A6130123XYZ\r"));
    // In "\x01A6130123XYZ\r", characters 2-3 give status 61, character 4 gives digit 3 and
    // characters 5-8 ("0123") give remaining count 123; the text after character 8 is ignored.
    EXPECT_EQ(reply.StatusCode(), 61);
    EXPECT_EQ(reply.StatusDigit(), 3);
    EXPECT_EQ(reply.RemainCount(), 123);
    EXPECT_EQ(reply.StatusCodeOrZero(), 61);
}

struct FieldCase {
    const char* reply;
    bool valid;
};

// isValid depends only on length: nine characters fail, and ten or more pass whatever the
// characters are.
TEST(PrtStatus, ValidFromTenCharacters) {
    const FieldCase cases[] = {
        {"", false}, {"AB00000", false}, {"AB0000000", false}, {"AB00000000", true}, {"AB00000000ABC", true}};
    for (const auto& c : cases)
        EXPECT_EQ(RStatusReply(QString::fromLatin1(c.reply)).isValid(), c.valid) << c.reply;
}

// The block passes when any of the three reads throws. Each text breaks at least one field:
// "AB01012 4" has status "01" and digit "0", but its remaining count "12 4" holds a blank, and
// short texts such as "AB1" leave a later field empty or cut short.
TEST(PrtStatus, ConvertedFieldThatIsNoNumberRaises) {
    const char* bad[] = {"AB 1300000", "ABx100000", "AB", "", "AB1", "AB01A0000", "AB010 000", "AB01012 4"};
    for (const char* text : bad) {
        const RStatusReply reply(QString::fromLatin1(text));
        EXPECT_THROW(
            {
                reply.StatusCode();
                reply.StatusDigit();
                reply.RemainCount();
            },
            EConvertError)
            << text;
    }
}

// convertStatusField accepts an optional leading sign followed by ASCII decimal digits, with
// leading zeros allowed. Blanks on either side, a bare sign, hexadecimal, a fraction and a digit
// outside ASCII all raise EConvertError.
TEST(PrtStatus, ConversionTakesAnOptionalSign) {
    EXPECT_EQ(convertStatusField("-1"), -1);
    EXPECT_EQ(convertStatusField("+7"), 7);
    EXPECT_EQ(convertStatusField("0003"), 3);
    for (const char* bad : {"", "+", "-", " 1", "1 ", "$A", "0x1", "1.0", "١"})
        EXPECT_THROW(convertStatusField(QString::fromUtf8(bad)), EConvertError) << bad;
}

// messageOf runs one read and returns the EConvertError message, or "no error", so a missing throw
// shows up as a mismatched text.
TEST(PrtStatus, ConversionErrorNamesTheField) {
    const auto messageOf = [](const std::function<void()>& read) {
        try {
            read();
        } catch (const EConvertError& e) {
            return e.message();
        }
        return QStringLiteral("no error");
    };
    EXPECT_EQ(messageOf([] { convertStatusField("x9"); }), QStringLiteral("'x9'은(는) 정수가 아닙니다."));
    // In this reply the status field is "x9", the digit field is "y" and the remaining count is
    // "0001". Each message quotes exactly the failing field's characters, and the last case puts
    // "--x1" at characters 5-8.
    const RStatusReply reply("\x01" "Ax9y0001\x0d\x0a");
    EXPECT_EQ(messageOf([&] { reply.StatusCode(); }),
              QStringLiteral("프린터 응답의 상태 코드(3-4번째 문자) 값 'x9'은(는) 정수가 아닙니다."));
    EXPECT_EQ(messageOf([&] { reply.StatusDigit(); }), QStringLiteral("프린터 응답의 5번째 문자 값 'y'은(는) 정수가 아닙니다."));
    EXPECT_EQ(messageOf([] { RStatusReply("\x01" "A000--x1\x0d\x0a").RemainCount(); }),
              QStringLiteral("프린터 응답의 남은 매수(6-9번째 문자) 값 '--x1'은(는) 정수가 아닙니다."));
}

// StatusCodeOrZero reads the same field as StatusCode but returns 0 instead of throwing, and it
// takes a field cut short by the end of the text: "AB6" gives 6 from one character, "AB" gives 0,
// and "AB-2" gives -2 because the sign is one of the two characters.
TEST(PrtStatus, SingleCommandReadingDefaultsToZero) {
    EXPECT_EQ(RStatusReply("").StatusCodeOrZero(), 0);
    EXPECT_EQ(RStatusReply("AB").StatusCodeOrZero(), 0);
    EXPECT_EQ(RStatusReply("ABx1").StatusCodeOrZero(), 0);
    EXPECT_EQ(RStatusReply("AB6").StatusCodeOrZero(), 6);
    EXPECT_EQ(RStatusReply("AB06").StatusCodeOrZero(), 6);
    EXPECT_EQ(RStatusReply("AB-2").StatusCodeOrZero(), -2);
}

struct RecordCase {
    int length;
    QList<int> recordLengths;
};

TEST(PrtStatus, MultiRecordCutting) {
    // (length + 6) div 13 records: only the last one may be shorter than 13.
    const RecordCase cases[] = {
        {0, {}},        {9, {}},           {10, {}},           {11, {11}},
        {13, {13}},     {19, {13}},        {20, {13, 7}},      {26, {13, 13}},
        {32, {13, 13}}, {33, {13, 13, 7}}, {45, {13, 13, 13}}, {46, {13, 13, 13, 7}},
    };
    // For example, 20 characters give (20 + 6) div 13 = 2 records of 13 and 7, and 33 give 3
    // records of 13, 13 and 7. 32 characters give only 2 full records, so their last 6 characters
    // belong to no record; that is why the joined records are checked as a prefix of the text, not
    // for equality.
    for (const auto& c : cases) {
        QString text;
        // Cycling letters make each record's content differ by offset, so the prefix check catches
        // a record cut from the wrong place.
        for (int i = 0; i < c.length; ++i)
            text += QChar::fromLatin1(char('a' + i % 26));
        const auto records = RStatusReply(text).records();
        QList<int> lengths;
        QString joined;
        for (const auto& r : records) {
            lengths.append(int(r.text().size()));
            joined += r.text();
        }
        const QList<int>& expected = c.recordLengths;
        EXPECT_EQ(lengths, expected) << c.length;
        EXPECT_TRUE(text.startsWith(joined)) << c.length;
    }
}

TEST(PrtStatus, RepliesCountBytesNotCharacters) {
    // A double-byte character of the code page is two characters of a reply.
    const QByteArray bytes("\x01"
                           "A1500\xC9\xA1"
                           "00\r\n\x03\x01\x02",
                           14);
    const RStatusReply reply(decodeReplyBytes(bytes));
    // The text keeps all 14 bytes, so the two-byte pair takes zero-based characters 6 and 7,
    // inside the remaining-count field ('0', the pair, '0'). That field fails to convert while
    // status "15" still reads. The single 13-character record maps back to the first 13 bytes
    // under Latin-1.
    EXPECT_EQ(reply.text().size(), 14);
    EXPECT_EQ(reply.StatusCode(), 15);
    EXPECT_THROW(reply.RemainCount(), EConvertError);
    ASSERT_EQ(reply.records().size(), 1);
    EXPECT_EQ(reply.records()[0].text().toLatin1(), bytes.left(13));
}

TEST(PrtStatus, TwoRecordsReadInOrder) {
    const RStatusReply reply(QStringLiteral("\x01"
                                            "A600000\r\n\x03\x01\x02"
                                            "\x01"
                                            "A610000\r\n\x03\x01\x02"));
    // Each record is 13 characters and is read from its own start, so the second record's status
    // 61 comes from its characters 2-3, not from offset 15 of the whole reply.
    ASSERT_EQ(reply.text().size(), 26);
    const auto records = reply.records();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].StatusCode(), 60);
    EXPECT_EQ(records[1].StatusCode(), 61);
    EXPECT_EQ(records[1].text().size(), 13);
}

// Codes missing from the map, including negatives and gaps such as 3, 66 and 99, must read "NG".
// Code 0 and the seven busy codes read "OK", and some codes share a text (1 and 15, 4 and 28).
TEST(PrtStatus, StatusTextTable) {
    const QString headOpen = QStringLiteral("[헤드 오픈 에러]");
    const std::map<int, QString> named{
        {0, "OK"},
        {2, "OK"},
        {5, "OK"},
        {27, "OK"},
        {29, "OK"},
        {40, "OK"},
        {41, "OK"},
        {60, "OK"},
        {1, headOpen},
        {15, headOpen},
        {4, "[PAUSE Press]"},
        {28, "[PAUSE Press]"},
        {6, "[Command Error]"},
        {7, "[COMMS Error]"},
        {11, "[PAPER JAM]"},
        {12, "[CUTTER Error]"},
        {13, QStringLiteral("[용지 없음]")},
        {14, QStringLiteral("[리본 없음]")},
        {17, QStringLiteral("[헤드 Error]")},
        {18, QStringLiteral("[헤드 과열]")},
        {21, QStringLiteral("[리본 Error]")},
        {22, "[REWIND FULL]"},
        {50, "[FLASH WRITE Error]"},
        {51, "[FORMAT Error]"},
        {54, "[FLASH CARD FULL]"},
        {55, "[SAVING Error]"},
        {61, "[RFID WRITE Error]"},
        {62, "[RFID Error]"},
        {65, "[RFID CONFIG Error]"},
    };
    for (int code = -3; code <= 120; ++code) {
        const auto it = named.find(code);
        EXPECT_EQ(statusCodeText(code), it == named.end() ? QString("NG") : it->second) << code;
    }
    EXPECT_EQ(statusCodeText(-2), "NG");
    EXPECT_EQ(statusCodeText(3), "NG");
    EXPECT_EQ(statusCodeText(66), "NG");
    EXPECT_EQ(statusCodeText(99), "NG");
}

// The counters are globals shared by every test in the process, so SetUp resets them (error count
// 0, retry count 4) before each test. The ui member installs itself for the test's lifetime, so
// log lines and messages reach it.
class RunCounterTest : public ::testing::Test {
protected:
    void SetUp() override {
        gRfidErrCnt = 0;
        gRfidRetryCnt = 4;
    }
    RecordingCoreUi ui;
};

// The three records carry statuses 60, 61 and 0. Statuses 60 and 61 each add one to the error
// count, making 2, but the retry count rises only once, from 4 to 5. One log line names the index
// 7 passed in and that new retry count, and nothing is shown as a message.
TEST_F(RunCounterTest, RecordsOfSixtyAndSixtyOneRaiseTheCounters) {
    for (const auto& record :
         RStatusReply(QStringLiteral("AB600000000..AB610000000..AB000000000..")).records())
        countRecordRfidStatus(record.StatusCode(), 7);
    EXPECT_EQ(gRfidErrCnt, 2);
    EXPECT_EQ(gRfidRetryCnt, 5);
    EXPECT_EQ(ui.logs, QStringList{QStringLiteral("7번째 데이타 RFID 쓰기 에러 : 5회")});
    EXPECT_TRUE(ui.messages.isEmpty());
}

// Codes around 60 and 61, such as 59 and 62, along with busy codes and a failure value, leave both
// counters and the log untouched.
TEST_F(RunCounterTest, OtherStatusesCountNothing) {
    for (int code : {0, 2, 41, 59, 62, -1})
        countRecordRfidStatus(code, 1);
    EXPECT_EQ(gRfidErrCnt, 0);
    EXPECT_EQ(gRfidRetryCnt, 4);
    EXPECT_TRUE(ui.logs.isEmpty());
}

TEST(RunCounters, TimesStartUnset) {
    EXPECT_FALSE(gStartTime.isValid());
    EXPECT_FALSE(gRemoveTime.isValid());
}

} // namespace
