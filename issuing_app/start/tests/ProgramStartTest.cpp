// Starts of the real PELKORA.exe, copied into a program tree of its own per
// test (<root>/EXE/), with its own lock folder and message-box log.
#include "AppDialogs.h"
#include "ProgramTree.h"
#include "TestDatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

using rfid::testdb::TestDatabase;
using rfid::testing::kProgramWaitMs;

namespace {

class ProgramTree : public rfid::testing::ProgramTree {
public:
    ProgramTree() {
        QFile::copy(QStringLiteral(PELKORA_EXE), Program());
        QFile::setPermissions(Program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString Program() const { return ExeDir() + "PELKORA.exe"; }

    std::unique_ptr<QProcess> Start(const QStringList& arguments) const {
        return rfid::testing::ProgramTree::Start(Program(), arguments);
    }
};

// Asks the program to end as a session logout would; it closes its windows
// and tears down.
int endProgram(QProcess& process) {
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    if (!process.waitForFinished(15000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

// The program's own connection to the database, once it has one.
bool connected(const QProcess& process, const TestDatabase& db) {
    return rfid::testing::HoldsConnectionToPort(process.processId(), db.Server().port.toUShort());
}

// The clients connected to the database (the server's autovacuum workers
// visit it as well), this test's own connection left out.
int connectionsOf(TestDatabase& db) {
    return db
        .Scalar("select count(*) from pg_stat_activity where datname = '" + db.Name() +
                "' and backend_type = 'client backend' and pid <> pg_backend_pid()")
        .toInt();
}

} // namespace

TEST(ProgramStart, EndsSilentlyWithoutTheLaunchArgument) {
    const QStringList cases[] = {{}, {"QEL2"}, {"QE"}, {""}, {"-platform", "offscreen"}, {"QEL2", "QEL"}};
    for (const QStringList& arguments : cases) {
        ProgramTree tree;
        auto process = tree.Start(arguments);
        ASSERT_TRUE(process->waitForFinished(10000)) << arguments.join(' ').toStdString();
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
        EXPECT_TRUE(tree.Messages().isEmpty());
    }
}

TEST(ProgramStart, AnUnsafeLockFolderIsToldAndEndsTheStart) {
    ProgramTree tree;
    const QString folder = tree.PlantOpenLockFolder();
    auto process = tree.Start({"QEL"});
    ASSERT_TRUE(process->waitForFinished(15000));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);
    const QStringList messages = tree.Messages();
    ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith("error\tRFID\t잠금 폴더 " + folder)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("0777")) << messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(folder + "/RFID.lock"));
}

TEST(ProgramStart, StartsWithLowerCaseArgumentAndEndsWithZero) {
    TestDatabase db;
    ProgramTree tree;
    db.WriteConfigIni(tree.ExeDir() + "CONFIG.INI");
    auto process = tree.Start({"qel"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected(*process, db); }, kProgramWaitMs))
        << "the data module did not connect";
    EXPECT_EQ(process->state(), QProcess::Running);
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(process->processId())).canonicalFilePath() + "/",
              QFileInfo(tree.ExeDir()).canonicalFilePath() + "/");
    EXPECT_EQ(endProgram(*process), 0);
    EXPECT_TRUE(tree.Messages().isEmpty()) << tree.Messages().join('\n').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return connectionsOf(db) == 0; }, kProgramWaitMs));
}

TEST(ProgramStart, SecondInstanceEndsSilently) {
    TestDatabase db;
    ProgramTree tree;
    db.WriteConfigIni(tree.ExeDir() + "CONFIG.INI");
    auto first = tree.Start({"QEL"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected(*first, db); }, kProgramWaitMs));
    for (const char* argument : {"QEL", "qel", "x"}) {
        auto second = tree.Start({argument});
        ASSERT_TRUE(second->waitForFinished(10000)) << argument;
        EXPECT_EQ(second->exitCode(), 0) << argument;
    }
    // A busy server can list a backend for a moment after its session ended,
    // so the count is awaited: the first instance alone stays connected.
    EXPECT_TRUE(QTest::qWaitFor([&] { return connectionsOf(db) == 1; }, kProgramWaitMs)) << connectionsOf(db);
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(endProgram(*first), 0);
    EXPECT_TRUE(tree.Messages().isEmpty());

    // Once the first has ended, the name is free again.
    auto third = tree.Start({"QEL"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected(*third, db); }, kProgramWaitMs));
    EXPECT_EQ(endProgram(*third), 0);
}

TEST(ProgramStart, FailedConnectShowsTheErrorBoxAndGoesOn) {
    ProgramTree tree; // no CONFIG.INI: every connection setting is empty
    auto process = tree.Start({"QEL"});
    // The data module's connect fails, then the main window's first database
    // read at its creation tries the connect again and fails the same way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.Messages().size() >= 2; }, kProgramWaitMs));
    const QStringList messages = tree.Messages();
    ASSERT_EQ(messages.size(), 2);
    for (const QString& message : messages) {
        const QStringList parts = message.split('\t');
        ASSERT_EQ(parts.size(), 3);
        EXPECT_EQ(parts[0], "error");
        EXPECT_EQ(parts[1], "RFID");
        EXPECT_TRUE(parts[2].contains("HOST")) << parts[2].toStdString();
    }
    // The start went on to the main window and its loop.
    QThread::msleep(300);
    EXPECT_EQ(process->state(), QProcess::Running);
    EXPECT_EQ(endProgram(*process), 0);
}

TEST(ProgramStart, MovesTheUpdaterIntoTheProgramFolder) {
    TestDatabase db;
    ProgramTree tree;
    db.WriteConfigIni(tree.ExeDir() + "CONFIG.INI");
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(tree.Root() + "SORVICK.exe", "new updater");
    write(tree.ExeDir() + "SORVICK.exe", "old updater");

    // Without the launch argument nothing moves.
    auto refused = tree.Start({});
    ASSERT_TRUE(refused->waitForFinished(10000));
    EXPECT_TRUE(QFile::exists(tree.Root() + "SORVICK.exe"));

    auto process = tree.Start({"QEL"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected(*process, db); }, kProgramWaitMs));
    EXPECT_FALSE(QFile::exists(tree.Root() + "SORVICK.exe"));
    QFile moved(tree.ExeDir() + "SORVICK.exe");
    ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
    EXPECT_EQ(moved.readAll(), "new updater");
    EXPECT_EQ(endProgram(*process), 0);
}

TEST(ProgramStart, ASettingsFileThatNeverEndsIsToldAndTheStartGoesOnWithDefaults) {
    for (const auto& endless : rfid::testing::kEndlessFiles) {
        ProgramTree tree;
        endless.plant(tree.ExeDir() + "CONFIG.INI");
        auto process = tree.Start({"QEL"});
        // Told first; then the empty connection settings fail twice, as without a file.
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree.Messages().size() >= 3; }, kProgramWaitMs))
            << endless.kind << ": " << tree.Messages().join('\n').toStdString();
        const QStringList messages = tree.Messages();
        EXPECT_TRUE(messages[0].startsWith("notice\tRFID\t설정 파일 " + tree.ExeDir() + "CONFIG.INI"))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[1].startsWith("error\tRFID\t")) << messages[1].toStdString();
        // The password never reaches a core file.
        EXPECT_EQ(rfid::testing::CoreFileLimits(process->processId()), "0 0");
        EXPECT_EQ(endProgram(*process), 0);
    }
}

TEST(ProgramStart, AFifoInPlaceOfItsLogIsToldAndTheStartGoesOn) {
    TestDatabase db;
    ProgramTree tree;
    db.WriteConfigIni(tree.ExeDir() + "CONFIG.INI");
    // Opening a FIFO that nobody reads would wait for ever; the day may turn
    // during the start.
    const QDate today = QDate::currentDate();
    for (const QDate& day : {today, today.addDays(1)}) {
        const QString log = tree.ExeDir() + day.toString("yyyyMMdd") + "Log.log";
        ASSERT_EQ(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);
    }
    auto process = tree.Start({"QEL"});
    const QString told = "notice\tRFID\t로그 파일 \"" + tree.ExeDir();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList messages = tree.Messages();
            return !messages.isEmpty() && messages.last().startsWith(told);
        },
        kProgramWaitMs))
        << "no box about the log: " << tree.Messages().join('\n').toStdString();
    EXPECT_TRUE(tree.Messages().last().contains("을(를) 열 수 없습니다: 일반 파일이 아닙니다"))
        << tree.Messages().last().toStdString();
    EXPECT_TRUE(connected(*process, db));
    // Its loop runs: it ends as asked.
    EXPECT_EQ(endProgram(*process), 0);
}

TEST(ProgramStart, AFifoInPlaceOfTheUpdaterIsLeftAndTheStartGoesOn) {
    TestDatabase db;
    ProgramTree tree;
    db.WriteConfigIni(tree.ExeDir() + "CONFIG.INI");
    // Reading a FIFO that nobody writes would wait for ever.
    const QString updater = tree.Root() + "SORVICK.exe";
    ASSERT_EQ(::mkfifo(QFile::encodeName(updater).constData(), 0600), 0);
    auto process = tree.Start({"QEL"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected(*process, db); }, kProgramWaitMs))
        << "the data module did not connect";
    // The copy failed, so nothing moved.
    EXPECT_TRUE(QFileInfo(updater).exists());
    EXPECT_FALSE(QFileInfo::exists(tree.ExeDir() + "SORVICK.exe"));
    EXPECT_EQ(endProgram(*process), 0);
}
