/*
 * Tests CopyFilesByMask and DeleteFilesByMask with src and dst folders inside a temporary root.
 * The cases cover case-insensitive masks, wildcards that include dot files, missing folders,
 * matches that fail without stopping the rest, entries that are not regular files, and age limits
 * for deletion. The fixture's helpers write files, read them back (a missing file reads as a
 * marker text) and set modification times.
 */
#include "PrinterTestSupport.h"
#include "UCommon.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utime.h>

namespace {

class FileRoutines : public testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp stops the test before its body runs.
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath("src"));
        ASSERT_TRUE(QDir(root.path()).mkpath("dst"));
    }

    // The trailing slash lets tests append file names directly.
    QString src() const { return root.path() + "/src/"; }
    QString dst() const { return root.path() + "/dst/"; }

    static void writeFile(const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        // A missing file reads as visible text, so a comparison against it fails with a readable
        // value.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static void setAge(const QString& path, const QDateTime& modified) {
        // The access and modification times are both set to the same moment.
        const utimbuf times{modified.toSecsSinceEpoch(), modified.toSecsSinceEpoch()};
        ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
    }

    QTemporaryDir root;
};

TEST_F(FileRoutines, CopyOverwritesMatchesWhateverTheirCase) {
    writeFile(src() + "sorvick.EXE", "new");
    writeFile(src() + "other.txt", "x");
    writeFile(dst() + "sorvick.EXE", "old");
    // The owner-execute bit is set on the source so the test can check that it is copied.
    QFile::setPermissions(src() + "sorvick.EXE", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The mask's case differs from both file names, yet the file matches and overwrites the
    // destination.
    EXPECT_TRUE(CopyFilesByMask(src(), "SORVICK.exe", dst()));
    EXPECT_EQ(readFile(dst() + "sorvick.EXE"), "new");
    EXPECT_TRUE(QFile::permissions(dst() + "sorvick.EXE") & QFile::ExeOwner);
    EXPECT_FALSE(QFile::exists(dst() + "other.txt"));
}

TEST_F(FileRoutines, CopyWithWildcards) {
    writeFile(src() + "a1.log", "1");
    writeFile(src() + "a22.log", "22");
    writeFile(src() + ".hidden.log", "h");
    // "?" matches exactly one character: a1.log is copied but a22.log is not.
    EXPECT_TRUE(CopyFilesByMask(src(), "a?.log", dst()));
    EXPECT_TRUE(QFile::exists(dst() + "a1.log"));
    EXPECT_FALSE(QFile::exists(dst() + "a22.log"));
    // "*" also matches a leading dot, and the upper-case extension matches lower-case names.
    EXPECT_TRUE(CopyFilesByMask(src(), "*.LOG", dst()));
    EXPECT_EQ(readFile(dst() + "a22.log"), "22");
    EXPECT_EQ(readFile(dst() + ".hidden.log"), "h");
}

TEST_F(FileRoutines, CopyWithMissingFolderCopiesNothing) {
    writeFile(src() + "SORVICK.exe", "new");
    // A missing destination and a missing source both give false.
    EXPECT_FALSE(CopyFilesByMask(src(), "SORVICK.exe", root.path() + "/missing/"));
    EXPECT_FALSE(CopyFilesByMask(root.path() + "/missing/", "SORVICK.exe", dst()));
}

TEST_F(FileRoutines, CopyOfNothingSucceeds) {
    // No match at all still counts as success.
    EXPECT_TRUE(CopyFilesByMask(src(), "SORVICK.exe", dst()));
}

TEST_F(FileRoutines, FailedCopyGoesOnWithTheNextMatch) {
    ASSERT_TRUE(QDir(src()).mkdir("b-folder"));
    writeFile(src() + "c-file", "c");
    // The folder matches "*" and its copy fails, so the result is false, yet c-file is still
    // copied.
    EXPECT_FALSE(CopyFilesByMask(src(), "*", dst()));
    EXPECT_EQ(readFile(dst() + "c-file"), "c");
}

TEST_F(FileRoutines, CopyOfWhatIsNoFileFailsAtOnceAndGoesOn) {
    // Reading a FIFO would wait for a writer for ever; a device is no program file.
    const PlantedFifo fifo(src() + "SORVICK.exe");
    ASSERT_TRUE(fifo.made());
    // A link to a device counts as no program file.
    ASSERT_TRUE(QFile::link("/dev/null", src() + "SORVICK.dll"));
    writeFile(src() + "SORVICK.ini", "settings");
    EXPECT_FALSE(CopyFilesByMask(src(), "SORVICK.*", dst()));
    EXPECT_FALSE(QFile::exists(dst() + "SORVICK.exe"));
    EXPECT_FALSE(QFile::exists(dst() + "SORVICK.dll"));
    EXPECT_EQ(readFile(dst() + "SORVICK.ini"), "settings");
}

TEST_F(FileRoutines, DeleteWithMissingFolderSucceeds) {
    // A missing folder leaves nothing to delete, so the call succeeds.
    EXPECT_TRUE(DeleteFilesByMask(root.path() + "/missing/", "*", QDateTime()));
}

TEST_F(FileRoutines, DeleteWithoutAgeLimitDeletesEveryMatch) {
    writeFile(src() + "SORVICK.exe", "x");
    writeFile(src() + "keep.txt", "x");
    // A null QDateTime sets no age limit, so a three-year-old file is deleted by a mask in
    // different case.
    setAge(src() + "SORVICK.exe", QDateTime::currentDateTime().addYears(-3));
    EXPECT_TRUE(DeleteFilesByMask(src(), "sorvick.exe", QDateTime()));
    EXPECT_FALSE(QFile::exists(src() + "SORVICK.exe"));
    EXPECT_TRUE(QFile::exists(src() + "keep.txt"));
}

TEST_F(FileRoutines, DeleteWithAgeLimitKeepsNewerFiles) {
    const QDateTime limit = QDateTime::currentDateTime().addDays(-1);
    writeFile(src() + "old.log", "x");
    writeFile(src() + "new.log", "x");
    // A file one minute older than the limit is deleted, while a freshly written one is kept.
    setAge(src() + "old.log", limit.addSecs(-60));
    EXPECT_TRUE(DeleteFilesByMask(src(), "*.log", limit));
    EXPECT_FALSE(QFile::exists(src() + "old.log"));
    EXPECT_TRUE(QFile::exists(src() + "new.log"));
}

TEST_F(FileRoutines, DeleteSkipsPlainFoldersButRemovesLinksToFolders) {
    ASSERT_TRUE(QDir(src()).mkdir("folder"));
    // The link is removed, but the folder it points to remains.
    ASSERT_TRUE(QFile::link(dst(), src() + "link"));
    EXPECT_TRUE(DeleteFilesByMask(src(), "*", QDateTime()));
    EXPECT_TRUE(QFileInfo(src() + "folder").isDir());
    EXPECT_FALSE(QFileInfo(src() + "link").isSymLink());
    EXPECT_TRUE(QFileInfo(dst()).isDir());
}

TEST_F(FileRoutines, FolderWithFurtherAttributesIsNotSkippedAndFails) {
    // A hidden folder is not "folder only": its deletion is tried and fails.
    ASSERT_TRUE(QDir(src()).mkdir(".hidden"));
    writeFile(src() + "file", "x");
    EXPECT_FALSE(DeleteFilesByMask(src(), "*", QDateTime()));
    EXPECT_TRUE(QFileInfo(src() + ".hidden").isDir());
    EXPECT_FALSE(QFile::exists(src() + "file"));
}

} // namespace
