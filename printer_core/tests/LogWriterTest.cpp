/*
 * Tests procLog_Write, the daily log writer, and LogFailureBatch. The fixture points gIni at a
 * TiniOption for a program inside a temporary EXE folder, so each day's file, <yyyyMMdd>Log.log,
 * lands beside it. The log clock is replaced by a queue of readings. Every line is "yyyy.MM.dd
 * hh:mm:ss message" in code page 949 with CRLF appended. A line that cannot be written reaches the
 * core UI, recorded by RecordingCoreUi: one message per failed write, or one summary box when
 * reported inside a batch.
 */
#include "LogWriter.h"
#include "CodePage.h"
#include "MemoryMeasure.h"
#include "PrinterTestSupport.h"
#include "UCommon.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <fcntl.h>
#include <memory>
#include <sys/mount.h>
#include <unistd.h>

namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The milliseconds let readings sit just before the end of a second or of a day.
QDateTime at(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

// A file system of a few pages mounted over a folder for one test, so that a
// disk really fills up.
class SmallFileSystem {
public:
    // Mounting tmpfs needs privileges; when it fails, mError keeps strerror's text so the test can
    // skip with the reason. The flags forbid set-id programs, device files and running programs on
    // the mount.
    SmallFileSystem(const QString& folder, const char* size) : mFolder(QFile::encodeName(folder)) {
        const QByteArray options = QByteArray("mode=0755,size=") + size;
        mMounted = ::mount("tmpfs", mFolder.constData(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                           options.constData()) == 0;
        if (!mMounted)
            mError = QString::fromLocal8Bit(std::strerror(errno));
    }
    // MNT_DETACH detaches the mount even if files on it are still open.
    ~SmallFileSystem() {
        if (mMounted)
            ::umount2(mFolder.constData(), MNT_DETACH);
    }
    bool mounted() const { return mMounted; }
    const QString& error() const { return mError; }

    // Writes path until the file system is full.
    static void fill(const QString& path) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray page(4096, 'x');
        while (::write(fd, page.constData(), size_t(page.size())) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        ::close(fd);
    }

private:
    QByteArray mFolder;
    bool mMounted = false;
    QString mError;
};

class LogWriter : public testing::Test {
protected:
    // gIni is swapped for this test's settings and put back in TearDown. The clock returns the
    // front reading and drops it only while others remain, so the last reading repeats for every
    // later call.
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
    // The default reading, 2016-11-03 09:05:07.250, makes the file 20161103Log.log and the stamp
    // "2016.11.03 09:05:07", the milliseconds dropped.
    std::deque<QDateTime> readings{at("2016-11-03T09:05:07.250")};
    RecordingCoreUi ui;
};

TEST_F(LogWriter, LineBytesInTheCodePage) {
    // The message goes in unchanged with only CRLF appended, so a trailing CR or CRLF stays in the
    // line. Characters missing from code page 949 become "?".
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
        // Removing the file first makes each case compare its one line alone.
        QFile::remove(logPath("20161103"));
        procLog_Write(u(message));
        EXPECT_EQ(logFile("20161103"), expected) << message;
    }
    // Pins the encoder's bytes for one word, so the cases above are not merely the encoder
    // compared with itself.
    EXPECT_EQ(cp949::encode(u("프린터")), QByteArray("\xC7\xC1\xB8\xB0\xC5\xCD"));
    // Successful writes send nothing to the UI.
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(LogWriter, LinesAreAppendedToTheDaysFile) {
    QFile existing(logPath("20161103"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("earlier\r\n");
    existing.close();

    // Each write reads the clock twice, first for the file's day and then for the line's stamp, so
    // three readings cover two writes: the second write reads the last one twice.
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

// The day turns between the two readings of one call: the file follows the first reading, the
// stamp the second. So a line stamped 2017.01.01 lands in the 2016-12-31 file, and no 2017 file
// appears.
TEST_F(LogWriter, ClockTurningDuringTheCallKeepsTheFileOfItsFirstReading) {
    clockReads({"2016-12-31T23:59:59.999", "2017-01-01T00:00:00.000"});
    procLog_Write("at the turn");
    EXPECT_EQ(logFile("20161231"), "2017.01.01 00:00:00 at the turn\r\n");
    EXPECT_FALSE(QFile::exists(logPath("20170101")));
}

TEST_F(LogWriter, MissingFolderShowsTheErrorEveryTimeAndWritesNothing) {
    ASSERT_TRUE(QDir(root.path()).rmdir("EXE"));
    // The writer does not create the missing folder; each lost line gets a message naming the
    // file. Once the folder is back, the write succeeds and the count of messages stays at 2.
    procLog_Write("lost");
    procLog_Write("lost too");
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_TRUE(ui.messages[0].contains(logPath("20161103"))) << ui.messages[0].toStdString();
    // Each box names the line it lost.
    EXPECT_TRUE(ui.messages[1].endsWith(u("이 줄은 기록되지 않았습니다: lost too"))) << ui.messages[1].toStdString();
    EXPECT_FALSE(QFile::exists(logPath("20161103")));

    ASSERT_TRUE(QDir(root.path()).mkdir("EXE"));
    procLog_Write("back");
    EXPECT_EQ(logFile("20161103"), "2016.11.03 09:05:07 back\r\n");
    EXPECT_EQ(ui.messages.size(), 2);
}

TEST_F(LogWriter, ALostLineIsShownOnOneLineWithTheBlanksInsideItKept) {
    ASSERT_TRUE(QDir(root.path()).rmdir("EXE"));
    // A statement's runs of blanks are part of it; its line breaks are not.
    procLog_Write("select *  from t\r\n   where  a = 1\r\n");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].endsWith(u("이 줄은 기록되지 않았습니다: select *  from t where  a = 1")))
        << ui.messages[0].toStdString();
}

TEST_F(LogWriter, OnAFullDiskALineGoesInWholeOrNotAtAllAndTheBoxSaysSo) {
    // A 64 KiB tmpfs over the EXE folder, so that the disk really runs out of room.
    const SmallFileSystem disk(root.path() + "/EXE", "64k");
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small file system here: " << disk.error().toStdString();
    {
        QFile existing(logPath("20161103"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("earlier\r\n");
    }
    // The log's first page has room for 4087 more bytes; every other page is taken.
    SmallFileSystem::fill(root.path() + "/EXE/filler");

    // 6,000 bytes of double-byte characters: the first 4087 would fit.
    const QString longMessage(3000, QChar(u'가'));
    const QByteArray longLine = "2016.11.03 09:05:07 " + cp949::encode(longMessage) + "\r\n";
    procLog_Write(longMessage);
    // No part of the long line remains in the file, and a single message names the file and says
    // the disk is full.
    EXPECT_EQ(logFile("20161103"), "earlier\r\n");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains(logPath("20161103"))) << ui.messages[0].toStdString();
    EXPECT_TRUE(ui.messages[0].contains(u("디스크가 가득 찼습니다"))) << ui.messages[0].toStdString();

    // A line that fits still goes in, right after the last whole one.
    procLog_Write("short");
    EXPECT_EQ(logFile("20161103"), "earlier\r\n2016.11.03 09:05:07 short\r\n");

    // With room again, the long line goes in whole on a line of its own.
    ASSERT_TRUE(QFile::remove(root.path() + "/EXE/filler"));
    // After space is freed, the long line goes in whole with no further message, so a failure is
    // reported once per failed write and not again on recovery.
    procLog_Write(longMessage);
    EXPECT_EQ(logFile("20161103"), "earlier\r\n2016.11.03 09:05:07 short\r\n" + longLine);
    EXPECT_EQ(ui.messages.size(), 1);
}

// Each case puts something other than a regular file at the day's log path. The write must return
// false without waiting and show exactly one message with the cause. plant returns a PlantedFifo
// only for the FIFO case.
TEST_F(LogWriter, ANameTakenByWhatIsNoFileIsToldAndNeverWaitedOn) {
    struct Case {
        const char* taker;
        std::function<std::unique_ptr<PlantedFifo>(const QString& path)> plant;
        const char* reason;
    };
    const Case cases[] = {
        {"folder",
         [](const QString& path) {
             QDir().mkdir(path);
             return std::unique_ptr<PlantedFifo>();
         },
         "같은 이름의 폴더가 있습니다"},
        // Opening it for writing would wait for a reader for ever.
        {"FIFO", [](const QString& path) { return std::make_unique<PlantedFifo>(path); },
         "일반 파일이 아닙니다(파이프나 장치 파일)"},
        {"link to /dev/null",
         [](const QString& path) {
             QFile::link(QStringLiteral("/dev/null"), path);
             return std::unique_ptr<PlantedFifo>();
         },
         "일반 파일이 아닙니다(파이프나 장치 파일)"},
        // A reason without words of its own is told by its number (ELOOP).
        {"link to itself",
         [](const QString& path) {
             QFile::link(path, path);
             return std::unique_ptr<PlantedFifo>();
         },
         "시스템 오류입니다(오류 번호 40)"},
    };
    for (const Case& c : cases) {
        const QString path = logPath("20161103");
        // Holding the PlantedFifo keeps the FIFO for the whole iteration; the other cases hold
        // null.
        const std::unique_ptr<PlantedFifo> fifo = c.plant(path);
        ui.messages.clear();
        EXPECT_FALSE(procLog_Write("lost")) << c.taker;
        ASSERT_EQ(ui.messages.size(), 1) << c.taker;
        EXPECT_EQ(ui.messages[0], u("로그 파일 \"") + path + u("\"을(를) 열 수 없습니다: ") + u(c.reason) +
                                      u(". 이 줄은 기록되지 않았습니다: lost"))
            << c.taker << ": " << ui.messages[0].toStdString();
        // Clears the path for the next case: rmdir removes the folder, remove removes a FIFO or
        // link, and each call simply fails on the other kinds.
        QDir().rmdir(path);
        QFile::remove(path);
    }
}

TEST_F(LogWriter, InABatchTheLostLinesAreToldInOneBox) {
    ASSERT_TRUE(QDir(root.path()).rmdir("EXE"));
    // Inside a batch, failed writes return false and show nothing until report.
    LogFailureBatch batch;
    // A line break of a lost line does not split it in the box.
    EXPECT_FALSE(procLog_Write("line 1\r\nof two"));
    for (int line = 2; line <= 12; ++line)
        EXPECT_FALSE(procLog_Write(QStringLiteral("line %1").arg(line)));
    EXPECT_TRUE(ui.messages.isEmpty());

    batch.report();
    ASSERT_EQ(ui.messages.size(), 1);
    const QStringList box = ui.messages[0].split(u'\n');
    // A header, a count line, the first ten lost lines and one line counting the rest: 12 lost
    // lines give "… 외 2줄".
    ASSERT_EQ(box.size(), 1 + 1 + 10 + 1) << ui.messages[0].toStdString();
    EXPECT_EQ(box[0], u("로그 파일 \"") + logPath("20161103") + u("\"을(를) 열 수 없습니다: 파일이나 폴더가 없습니다."));
    EXPECT_EQ(box[1], u("다음 12줄은 로그에 기록되지 않았습니다:"));
    // The CRLF inside the first lost line became a single space.
    EXPECT_EQ(box[2], "line 1 of two");
    EXPECT_EQ(box[11], "line 10");
    EXPECT_EQ(box[12], u("… 외 2줄"));

    // Told once: a report with nothing lost since shows nothing.
    batch.report();
    EXPECT_EQ(ui.messages.size(), 1);
    // A successful write after the report adds nothing, so the next report stays silent.
    ASSERT_TRUE(QDir(root.path()).mkdir("EXE"));
    EXPECT_TRUE(procLog_Write("back"));
    batch.report();
    EXPECT_EQ(ui.messages.size(), 1);
}

TEST_F(LogWriter, ABatchHoldsOnlyTheLinesItsBoxShows) {
    if (!kMemoryMeasurable)
        GTEST_SKIP() << kMemoryNotMeasurableReason;
    ASSERT_TRUE(QDir(root.path()).rmdir("EXE"));
    // A look-up logs a statement of some 1,000 characters per serial.
    constexpr int kLines = 100000;
    const QString statement(1000, u'x');
    LogFailureBatch batch;
    // heapInUse around the loop measures what the batch keeps. 100,000 lines of about 1,000
    // characters would take some 200 MB as UTF-16, so staying under 1 MiB shows it holds only the
    // shown lines and a count.
    const std::int64_t before = heapInUse();
    for (int line = 1; line <= kLines; ++line)
        procLog_Write(QString::number(line) + statement);
    const std::int64_t held = heapInUse() - before;
    EXPECT_LT(held, std::int64_t(1) << 20) << held << " bytes held for the lost lines";

    batch.report();
    ASSERT_EQ(ui.messages.size(), 1);
    const QStringList box = ui.messages[0].split(u'\n');
    ASSERT_EQ(box.size(), 1 + 1 + 10 + 1);
    EXPECT_EQ(box[1], u("다음 100000줄은 로그에 기록되지 않았습니다:"));
    // The box cuts each line it shows.
    EXPECT_EQ(box[2], ("1" + statement).left(200) + u("…"));
    EXPECT_EQ(box[11], ("10" + statement).left(200) + u("…"));
    // 100,000 lost lines minus the 10 shown leaves 99,990.
    EXPECT_EQ(box[12], u("… 외 99990줄"));
}

TEST_F(LogWriter, TheCoresDefaultLogLineWritesTheDailyLog) {
    // With no core UI set, coreUi() gives a default whose logLine writes the daily log; the
    // recording UI is put back right after.
    setCoreUi(nullptr);
    coreUi().logLine(u("기본"));
    setCoreUi(&ui);
    EXPECT_EQ(logFile("20161103"), "2016.11.03 09:05:07 " + cp949::encode(u("기본")) + "\r\n");
}

} // namespace
