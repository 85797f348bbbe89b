#include "LogWriter.h"
#include "CodePage.h"
#include "RecordingCoreUi.h"
#include "UCommon.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QDateTime at(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

class LogWriter : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkdir("EXE"));
        settings = std::make_unique<TiniOption>(root.path() + "/EXE/PELKORA.exe");
        previous = gIni;
        gIni = settings.get();
        setLogClock([this] {
            const QDateTime reading = readings.front();
            if (readings.size() > 1)
                readings.pop_front();
            return reading;
        });
    }
    void TearDown() override {
        setLogClock({});
        gIni = previous;
    }

    // Every later reading of the clock gives these in turn (the last one stays).
    void clockReads(std::initializer_list<const char*> isoTimes) {
        readings.clear();
        for (const char* iso : isoTimes)
            readings.push_back(at(iso));
    }

    QString logPath(const char* day) const { return root.path() + "/EXE/" + day + "Log.log"; }
    QByteArray logFile(const char* day) const {
        QFile file(logPath(day));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir root;
    std::unique_ptr<TiniOption> settings;
    TiniOption* previous = nullptr;
    std::deque<QDateTime> readings{at("2016-11-03T09:05:07.250")};
    RecordingCoreUi ui;
};

TEST_F(LogWriter, LineBytesInTheCodePage) {
    const std::pair<const char*, QByteArray> cases[] = {
        {"hello", "2016.11.03 09:05:07 hello\r\n"},
        {"", "2016.11.03 09:05:07 \r\n"},
        {"ends in CR\r", "2016.11.03 09:05:07 ends in CR\r\n"},
        {"ends in CR LF\r\n", "2016.11.03 09:05:07 ends in CR LF\r\n\r\n"},
        {"two CRs\r\r", "2016.11.03 09:05:07 two CRs\r\r\n"},
        {"프린터 연결 실패", "2016.11.03 09:05:07 " + cp949::encode(u("프린터 연결 실패")) + "\r\n"},
        {"no such character: 😀", "2016.11.03 09:05:07 no such character: ?\r\n"},
    };
    for (const auto& [message, expected] : cases) {
        QFile::remove(logPath("20161103"));
        procLog_Write(u(message));
        EXPECT_EQ(logFile("20161103"), expected) << message;
    }
    EXPECT_EQ(cp949::encode(u("프린터")), QByteArray("\xC7\xC1\xB8\xB0\xC5\xCD"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(LogWriter, LinesAreAppendedToTheDaysFile) {
    QFile existing(logPath("20161103"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("earlier\r\n");
    existing.close();

    clockReads({"2016-11-03T10:00:00", "2016-11-03T10:00:00", "2016-11-03T10:00:01"});
    procLog_Write("first");
    procLog_Write("second");
    EXPECT_EQ(logFile("20161103"), "earlier\r\n2016.11.03 10:00:00 first\r\n2016.11.03 10:00:01 second\r\n");
}

TEST_F(LogWriter, ANewDayStartsANewFile) {
    clockReads({"2016-11-03T23:59:59.500", "2016-11-03T23:59:59.500", "2016-11-04T00:00:00.100"});
    procLog_Write("before midnight");
    procLog_Write("after midnight");
    EXPECT_EQ(logFile("20161103"), "2016.11.03 23:59:59 before midnight\r\n");
    EXPECT_EQ(logFile("20161104"), "2016.11.04 00:00:00 after midnight\r\n");
}

TEST_F(LogWriter, ClockTurningDuringTheCallKeepsTheFileOfItsFirstReading) {
    clockReads({"2016-12-31T23:59:59.999", "2017-01-01T00:00:00.000"});
    procLog_Write("at the turn");
    EXPECT_EQ(logFile("20161231"), "2017.01.01 00:00:00 at the turn\r\n");
    EXPECT_FALSE(QFile::exists(logPath("20170101")));
}

TEST_F(LogWriter, MissingFolderShowsTheErrorEveryTimeAndWritesNothing) {
    ASSERT_TRUE(QDir(root.path()).rmdir("EXE"));
    procLog_Write("lost");
    procLog_Write("lost too");
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_TRUE(ui.messages[0].contains(logPath("20161103"))) << ui.messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(logPath("20161103")));

    ASSERT_TRUE(QDir(root.path()).mkdir("EXE"));
    procLog_Write("back");
    EXPECT_EQ(logFile("20161103"), "2016.11.03 09:05:07 back\r\n");
    EXPECT_EQ(ui.messages.size(), 2);
}

TEST_F(LogWriter, TheCoresDefaultLogLineWritesTheDailyLog) {
    setCoreUi(nullptr);
    coreUi().logLine(u("기본"));
    setCoreUi(&ui);
    EXPECT_EQ(logFile("20161103"), "2016.11.03 09:05:07 " + cp949::encode(u("기본")) + "\r\n");
}

} // namespace
