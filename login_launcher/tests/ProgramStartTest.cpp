// Starts of the real DRANVEL.Exe, copied into a program tree of its own per
// test under the name each case needs.
#include "LauncherTree.h"
#include "NamedMutex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using rfid::testing::kProgramWaitMs;

namespace {

// LauncherFiles adds the steps these tests repeat: installing the launcher under a chosen name in
// EXE/, starting it without arguments, and probing two signs of a start, the planted updater file
// and the single-instance marker.
class LauncherFiles : public LauncherTree {
public:
    // The launcher's file in EXE/ under name.
    QString Install(const QString& name) const {
        // The name is appended straight to ExeDir(), so that path is expected to end with a
        // separator.
        const QString program = ExeDir() + name;
        QFile::copy(QStringLiteral(DRANVEL_EXE), program);
        // Owner read, write and execute bits make the copy runnable whatever mode the copy left on
        // it.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return program;
    }

    std::unique_ptr<QProcess> Start(const QString& program) const { return LauncherTree::Start(program, {}); }

    // The login window moves this file when it is created, which shows that
    // the start got that far.
    void LeaveUpdater() const { WriteFile(Root() + "SORVICK.exe", "updater"); }
    // True once the file is gone from Root(); RunsFromItsOwnFolderUnderItsNameInAnyCase shows that
    // it then sits in EXE/ with its content unchanged.
    bool UpdaterMoved() const { return !QFile::exists(Root() + "SORVICK.exe"); }

    // Whether some process holds the single-instance marker name.
    bool MarkerHeld(const QString& name) const {
        // Points the probe at this tree's runtime folder, where the marker is looked for; the
        // variable stays set for the rest of the test process.
        qputenv("XDG_RUNTIME_DIR", RuntimeDir().toUtf8());
        NamedMutex probe;
        // A failed Acquire means some other holder has the name.
        return !probe.Acquire(name);
    }
};

// Kills outright and waits up to 10 s; the result of the wait is not checked.
void Stop(QProcess& process) {
    process.kill();
    process.waitForFinished(10000);
}

} // namespace

// Any file name in EXE/ other than DRANVEL.Exe, in any letter case, makes the launcher exit 0 with
// no message and no window.
TEST(LauncherStart, EndsSilentlyWithoutItsOwnFileInItsFolder) {
    LauncherFiles tree;
    // The launcher's name one folder up does not count.
    LauncherTree::WriteFile(tree.Root() + "DRANVEL.Exe", "");
    tree.LeaveUpdater();
    for (const QString name : {"LAUNCH.Exe", "DRANVEL", "DRANVEL.Exe.bak"}) {
        auto process = tree.Start(tree.Install(name));
        ASSERT_TRUE(process->waitForFinished(10000)) << name.toStdString();
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
        // Each copy is removed after its run, so the next run finds only its own name in EXE/.
        QFile::remove(tree.ExeDir() + name);
    }
    // The updater file still in Root() shows that none of the three runs reached the login window.
    EXPECT_FALSE(tree.UpdaterMoved());
    EXPECT_TRUE(tree.Messages().isEmpty());
}

TEST(LauncherStart, RunsFromItsOwnFolderUnderItsNameInAnyCase) {
    // A fresh tree per name keeps the marker and the updater file of one run from affecting the
    // next.
    for (const QString name : {"DRANVEL.Exe", "dranvel.exe", "DRANVEL.EXE"}) {
        LauncherFiles tree;
        tree.LeaveUpdater();
        auto process = tree.Start(tree.Install(name));
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree.UpdaterMoved(); }, kProgramWaitMs))
            << name.toStdString();
        EXPECT_EQ(process->state(), QProcess::Running);
        EXPECT_TRUE(tree.MarkerHeld("DRANVEL"));
        // /proc/<pid>/cwd shows that the launcher works from EXE/; canonical paths let the
        // comparison pass even when the tree lies behind a symlink.
        EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(process->processId())).canonicalFilePath(),
                  QFileInfo(tree.ExeDir()).canonicalFilePath());
        EXPECT_EQ(LauncherTree::ReadFile(tree.ExeDir() + "SORVICK.exe"), "updater");
        EXPECT_TRUE(tree.Messages().isEmpty());
        Stop(*process);
    }
}

TEST(LauncherStart, SecondInstanceEndsSilently) {
    LauncherFiles tree;
    const QString program = tree.Install("DRANVEL.Exe");
    tree.LeaveUpdater();
    auto first = tree.Start(program);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.UpdaterMoved(); }, kProgramWaitMs));

    // Planted again so that a window opened by the second instance would be seen.
    tree.LeaveUpdater();
    auto second = tree.Start(program);
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_FALSE(tree.UpdaterMoved()) << "the second instance opened its window";
    EXPECT_EQ(first->state(), QProcess::Running);
    Stop(*first);

    // Once the first has ended, the name is free again.
    auto third = tree.Start(program);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree.UpdaterMoved(); }, kProgramWaitMs));
    Stop(*third);
}

// A lock folder from PlantOpenLockFolder yields exactly one error message naming the folder and
// the mode 0777, no lock file, no window, and exit code 0.
TEST(LauncherStart, AnUnsafeLockFolderIsToldAndEndsTheStart) {
    LauncherFiles tree;
    const QString folder = tree.PlantOpenLockFolder();
    tree.LeaveUpdater();
    auto process = tree.Start(tree.Install("DRANVEL.Exe"));
    // A longer wait than the other runs, up to 15 s.
    ASSERT_TRUE(process->waitForFinished(15000));
    EXPECT_EQ(process->exitCode(), 0);
    const QStringList messages = tree.Messages();
    ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith("error\tDRANVEL\t잠금 폴더 " + folder)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("0777")) << messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(folder + "/DRANVEL.lock"));
    EXPECT_FALSE(tree.UpdaterMoved()) << "the login window was made";
}

// Holding the marker "RFID" in this test process does not stop the launcher, which only needs
// "DRANVEL".
TEST(LauncherStart, RunsWhileTheIssuingProgramRuns) {
    LauncherFiles tree;
    // Set before Acquire so that this holder's marker lands in the tree's runtime folder.
    qputenv("XDG_RUNTIME_DIR", tree.RuntimeDir().toUtf8());
    NamedMutex pelkora;
    ASSERT_TRUE(pelkora.Acquire("RFID"));
    tree.LeaveUpdater();
    auto process = tree.Start(tree.Install("DRANVEL.Exe"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree.UpdaterMoved(); }, kProgramWaitMs));
    EXPECT_EQ(process->state(), QProcess::Running);
    Stop(*process);
}

TEST(LauncherStart, ASettingsFileThatNeverEndsIsToldAndTheWindowOpensOnEmptyFields) {
    // For each kind of endless file: one notice naming CONFIG.INI, the window still opening, and
    // core-file limits of "0 0".
    for (const auto& endless : rfid::testing::kEndlessFiles) {
        LauncherFiles tree;
        endless.plant(tree.ConfigIni());
        tree.LeaveUpdater();
        auto process = tree.Start(tree.Install("DRANVEL.Exe"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree.UpdaterMoved(); }, kProgramWaitMs))
            << endless.kind << ": no login window";
        const QStringList messages = tree.Messages();
        ASSERT_EQ(messages.size(), 1) << endless.kind << ": " << messages.join('\n').toStdString();
        EXPECT_TRUE(messages[0].startsWith("notice\tDRANVEL\t설정 파일 " + tree.ConfigIni())) << messages[0].toStdString();
        // The password never reaches a core file.
        EXPECT_EQ(rfid::testing::CoreFileLimits(process->processId()), "0 0");
        EXPECT_EQ(process->state(), QProcess::Running);
        Stop(*process);
    }
}
