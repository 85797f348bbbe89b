/*
 * Tests IniFile, a reader and writer of profile-style settings files, against real files in a
 * temporary folder owned by the fixture. Reads go through readString and readInteger with a
 * caller's default; writeString and writeInteger change only what the object holds until save
 * writes the file back. The tests pin down parsing rules, keeping every untouched line byte for
 * byte, and refusing line breaks, NUL and characters outside code page 949 without showing the
 * value. They also cover refusing anything but a regular file of bounded size, and saving with
 * owner-only permissions.
 */
#include "IniFile.h"
#include "CodePage.h"
#include "Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives the permission bits of path, set-id and sticky bits included, or 0 when stat fails, so a
// missing file can never match 0600.
unsigned fileMode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Source literals are UTF-8, so this is how Korean text in the cases becomes a QString.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Builds UTF-16 little-endian bytes after a byte-order mark, low byte first for each code unit;
// QString iterates code units, so a character outside the BMP comes out as its two surrogates.
// Example: 'A' (0x41) gives 41 00.
QByteArray utf16Le(const QString& text) {
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Each test gets a fresh temporary folder that is removed with the fixture; path, writeFile and
// readFile default to CONFIG.INI inside it.
class IniFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const char* name = "CONFIG.INI") const { return dir.path() + "/" + name; }

    void writeFile(const QByteArray& bytes, const char* name = "CONFIG.INI") const {
        QFile file(path(name));
        // ASSERT in a void helper returns only from the helper, so the calling test carries on
        // after a failed open.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray readFile(const char* name = "CONFIG.INI") const {
        QFile file(path(name));
        // A file that cannot be opened reads as "<missing>", which no test expects, so the
        // comparison fails visibly instead of matching an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
};

TEST_F(IniFileTest, ReadsValuesAsTheProfileFunctionsDo) {
    // The file is encoded in code page 949 and mixes CRLF lines, one LF-only line and a last line
    // with no line end, so that each odd form of line is read.
    writeFile(cp949::encode(u("top=before any section\r\n"
                              "[ Connect ]\r\n"
                              "  Db_Ip  =  10.0.0.1  \r\n"
                              "QUOTED=\"  spaced  \"\r\n"
                              "single='x'\r\n"
                              "half=\"x\r\n"
                              "eq=a=b\r\n"
                              "empty=\r\n"
                              "dup=first\r\n"
                              "dup=second\r\n"
                              "korean=대한민국\r\n"
                              "no equals sign\r\n"
                              "[other]\r\n"
                              "only_here=1\r\n"
                              "[CONNECT]\r\n"
                              "later=ignored\n"
                              "last=without line end")));
    const IniFile ini(path());
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"CONNECT", "DB_IP", "10.0.0.1"}, {"connect", "quoted", "  spaced  "},
        {"Connect", "single", "x"},       {"Connect", "half", "\"x"},
        {"Connect", "eq", "a=b"},         {"Connect", "empty", ""},
        {"Connect", "dup", "first"},      {"Connect", "korean", "대한민국"},
        {"Connect", "top", "<none>"},     {"Connect", "only_here", "<none>"},
        {"other", "ONLY_HERE", "1"},      {"missing", "x", "<none>"},
        {"Connect", "later", "<none>"},   {"Connect", "no equals sign", "<none>"}};
    for (const auto& [section, key, expected] : cases)
        EXPECT_EQ(ini.readString(section, key, "<none>"), u(expected)) << section << "/" << key;
}

TEST_F(IniFileTest, LastLineWithoutLineEndIsRead) {
    // An LF-only file whose last line has no line end at all.
    writeFile("[S]\nlast=value");
    EXPECT_EQ(IniFile(path()).readString("S", "LAST", ""), "value");
}

TEST_F(IniFileTest, LongValuesAreCut) {
    writeFile("[S]\r\nlong=" + QByteArray(3000, 'v') + "\r\n");
    EXPECT_EQ(IniFile(path()).readString("S", "long", "").size(), IniFile::kMaxValueLength);
}

// Only a whole decimal number, with an optional sign and surrounding blanks, is read. Trailing
// letters, hex, a fraction, an empty value and 2147483648 (one past the largest int) all read as
// 0, which is also the default passed here.
TEST_F(IniFileTest, IntegersAreSigned32BitDecimal) {
    writeFile("[S]\r\na=42\r\nb=-5\r\nc=12abc\r\nd=\r\ne=0x10\r\nf=2147483648\r\ng= +7 \r\nh=1.0\r\n");
    const IniFile ini(path());
    const std::pair<const char*, int> cases[] = {{"a", 42}, {"b", -5}, {"c", 0}, {"d", 0},      {"e", 0},
                                                 {"f", 0},  {"g", 7},  {"h", 0}, {"missing", 0}};
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(ini.readInteger("S", key, 0), expected) << key;
}

// Reading a missing file gives the default and must leave no file behind.
TEST_F(IniFileTest, MissingFileReadsEmptyAndIsNotCreated) {
    const IniFile ini(path());
    EXPECT_EQ(ini.readString("S", "k", "d"), "d");
    EXPECT_FALSE(QFile::exists(path()));
}

// Only the written key's line is rewritten, as key=value without the old blanks and with the key
// spelled as the file had it ("Key", not the "KEY" passed in). The comment, the LF-only line and
// the blank line keep their exact bytes.
TEST_F(IniFileTest, WriteTouchesOnlyItsOwnLine) {
    const QByteArray before = cp949::encode(u("; 설정\r\n"
                                              "[One]\r\n"
                                              "  Key = old \r\n"
                                              "other=keep\n"
                                              "\r\n"
                                              "[Two]\r\n"
                                              "x=1\r\n"));
    writeFile(before);
    IniFile ini(path());
    ini.writeString("ONE", "KEY", u("새 값"));
    ini.save();
    EXPECT_EQ(readFile(), cp949::encode(u("; 설정\r\n"
                                          "[One]\r\n"
                                          "Key=새 값\r\n"
                                          "other=keep\n"
                                          "\r\n"
                                          "[Two]\r\n"
                                          "x=1\r\n")));
}

// A new key goes right after its section's last key, before the blank line that follows it. A
// section whose last line lacks a line end gets one before the new key. A missing section is
// appended at the end, with its keys in the order they were written.
TEST_F(IniFileTest, MissingKeysJoinTheirSectionAndMissingSectionsTheEnd) {
    writeFile("[One]\r\na=1\r\n\r\n[Two]\r\nb=2");
    IniFile ini(path());
    ini.writeString("one", "new", "n");
    ini.writeInteger("Two", "count", -3);
    ini.writeString("Three", "c", "3");
    ini.writeString("Three", "d", "4");
    ini.save();
    EXPECT_EQ(readFile(),
              "[One]\r\na=1\r\nnew=n\r\n\r\n[Two]\r\nb=2\r\ncount=-3\r\n[Three]\r\nc=3\r\nd=4\r\n");
}

TEST_F(IniFileTest, ValuesEnclosedInQuotesReadBackAsWritten) {
    // Each pair is a value and the bytes stored for it. A value of two or more characters that
    // starts and ends with the same quote is wrapped in double quotes, so the reader's quote
    // stripping gives it back whole. Example: 'secret' is stored as "'secret'", the reader drops
    // the outer double quotes and returns 'secret'. Unmatched ends such as 'x" and a lone ' are
    // stored as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"'secret'", "\"'secret'\""}, {"\"x\"", "\"\"x\"\""}, {"''", "\"''\""},
        {"\"\"", "\"\"\"\""},           {"'a b'", "\"'a b'\""},     {"\"'x'\"", "\"\"'x'\"\""},
        {"'x\"", "'x\""},                {"'", "'"},                   {"a'b'", "a'b'"},
        {"plain", "plain"},             {"", ""}};
    for (const auto& [value, stored] : cases) {
        // Every round starts from what the previous save wrote, and writeString replaces S/k, so
        // the file always ends up holding a single line.
        IniFile ini(path());
        ini.writeString("S", "k", value);
        ini.save();
        EXPECT_EQ(readFile(), QByteArray("[S]\r\nk=") + stored + "\r\n") << value;
        EXPECT_EQ(IniFile(path()).readString("S", "k", "<none>"), value);
    }
}

TEST_F(IniFileTest, LineBreaksAndNulAreRefusedAndChangeNothing) {
    const QByteArray before("[S]\r\nk=old\r\n");
    const QString nul(QChar(u'\0'));
    // Each case gives section, key, value and the text the message must contain. CR, LF or NUL in
    // any of the three throws EAppError before anything changes, so a value carrying a whole new
    // section line never reaches the file.
    const std::tuple<QString, QString, QString, QString> cases[] = {
        {"S", "k", "0042\r\n[RFIDINFO]\r\nPOWER_LEVEL=99", "[S] k 값"},
        {"S", "k", "5432\n", "[S] k 값"},
        {"S", "k", "a\rb", "[S] k 값"},
        {"S", "k", "a" + nul + "b", "[S] k 값"},
        {"S", "new\nkey", "v", "[S] 키 이름 new\nkey"},
        {"S", "k" + nul, "v", "키 이름 k"},
        {"S\r\n[T]", "k", "v", "섹션 이름"}};
    for (const auto& [section, key, value, named] : cases) {
        writeFile(before);
        IniFile ini(path());
        try {
            ini.writeString(section, key, value);
            // FAIL returns from the whole test, so a missing error ends the loop at once.
            FAIL() << "no error for " << value.toStdString();
        } catch (const EAppError& error) {
            // The message must name the file, the place of the bad text and the forbidden
            // characters.
            EXPECT_TRUE(error.message().contains(path())) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(named)) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(u("줄바꿈(CR, LF) 또는 NUL")));
            // The value may be a password: it never shows.
            if (value != "v") {
                EXPECT_FALSE(error.message().contains(value));
            }
        }
        // Saving after the refused write must reproduce the old bytes exactly, showing that the
        // refusal left no partial change behind.
        ini.save();
        EXPECT_EQ(readFile(), before) << value.toStdString();
    }
}

TEST_F(IniFileTest, CharactersTheCodePageLacksAreRefusedAndChangeNothing) {
    const QByteArray before("[S]\r\nk=old\r\n");
    const QString separator(QChar(0x2028));
    // A line separator, an emoji and a no-break space have no code page 949 form, and they are
    // refused under the same rules, with a message naming code page 949.
    const std::tuple<QString, QString, QString> cases[] = {
        {"k", "tiger" + separator + "7", "[S] k 값"},
        {"k", u("비밀😀"), "[S] k 값"},
        {"k", u("a\u00A0b"), "[S] k 값"}, // no-break space: not in the code page
        {"new" + separator, "v", "[S] 키 이름 new"}};
    for (const auto& [key, value, named] : cases) {
        writeFile(before);
        IniFile ini(path());
        try {
            ini.writeString("S", key, value);
            // Unlike FAIL, ADD_FAILURE lets the loop go on, so the file contents are still checked
            // after a missing error.
            ADD_FAILURE() << "no error for " << value.toStdString();
        } catch (const EAppError& error) {
            EXPECT_TRUE(error.message().contains(named)) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(u("코드 페이지 949"))) << error.message().toStdString();
            if (value != "v") {
                EXPECT_FALSE(error.message().contains(value));
            }
        }
        ini.save();
        EXPECT_EQ(readFile(), before) << value.toStdString();
    }
    // Everything the code page has goes in and reads back.
    IniFile ini(path());
    // Korean syllables and a circled digit do exist in code page 949, so they must come back
    // unchanged.
    const QString korean = u("새올 시도 똠 ①");
    ini.writeString("S", "k", korean);
    ini.save();
    EXPECT_EQ(IniFile(path()).readString("S", "k", ""), korean);
}

// Runs read in a thread of its own: a read that waits for ever shows as a
// failure instead of a test that hangs. unblock ends such a wait.
void expectReturns(const std::function<void()>& read, const std::function<void()>& unblock) {
    // std::launch::async forces a thread of its own; wait_for allows the read 60 seconds.
    auto reading = std::async(std::launch::async, read);
    if (reading.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the read did not return";
        unblock();
    }
    // get waits for the thread in every case and rethrows whatever the read threw; after a
    // time-out it only returns once unblock has ended the wait.
    reading.get();
}

// For every refused path, construction reads nothing and readString gives the default. readRefusal
// names the file and the reason and says defaults are used, and save throws.
TEST_F(IniFileTest, AnythingButARegularFileOfSensibleSizeIsLeftUnreadAndExplained) {
    const QString fifo = path("fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zeros = path("zero.ini");
    // A link to /dev/zero leads to a device whose reads never run out of bytes.
    ASSERT_TRUE(QFile::link("/dev/zero", zeros));
    const QString folder = path("folder.ini");
    ASSERT_TRUE(QDir().mkdir(folder));
    // Sparse: large to read, nothing on disk.
    const auto sparse = [&](const char* name, qint64 size) {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[S]\r\nk=v\r\n");
        file.resize(size);
        return file.fileName();
    };
    const std::tuple<QString, QString> refused[] = {
        {fifo, u("FIFO")},
        {zeros, u("장치")},
        {folder, u("폴더")},
        {sparse("huge.ini", qint64(50) << 20), u("1048576바이트보다 큽니다")},
        {sparse("over.ini", IniFile::kMaxFileBytes + 1), u("1048576바이트보다 큽니다")}};
    for (const auto& [file, reason] : refused) {
        std::unique_ptr<IniFile> ini;
        // Opening a FIFO for reading waits for a writer, so construction runs through
        // expectReturns. Its unblock step opens the FIFO for writing without blocking, which
        // releases a reader that is waiting.
        expectReturns([&] { ini = std::make_unique<IniFile>(file); },
                      [&] { ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK)); });
        EXPECT_EQ(ini->readString("S", "k", "<default>"), "<default>") << file.toStdString();
        const QString refusal = ini->readRefusal();
        EXPECT_TRUE(refusal.startsWith(u("설정 파일 ") + file)) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(reason)) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(u("기본값"))) << refusal.toStdString();
        // Saving would put a plain file in its place, or lose what it holds.
        ini->writeString("S", "k", "new");
        EXPECT_THROW(ini->save(), EAppError) << file.toStdString();
    }
    // After the refused saves, the link still points at /dev/zero and the FIFO path holds nothing.
    EXPECT_EQ(QFileInfo(zeros).symLinkTarget(), "/dev/zero");
    EXPECT_EQ(QFileInfo(fifo).size(), 0);

    // Up to the bound a file is read, and a missing one is no refusal.
    const IniFile atTheBound(sparse("bound.ini", IniFile::kMaxFileBytes));
    EXPECT_EQ(atTheBound.readString("S", "k", ""), "v");
    EXPECT_TRUE(atTheBound.readRefusal().isEmpty());
    EXPECT_TRUE(IniFile(path("missing.ini")).readRefusal().isEmpty());
}

// A file created by save, here holding pw=secret, gets mode 0600 rather than whatever the umask
// would allow.
TEST_F(IniFileTest, SaveCreatesAMissingFileOwnerOnly) {
    IniFile ini(path());
    ini.writeString("S", "pw", "secret");
    ini.save();
    EXPECT_EQ(readFile(), "[S]\r\npw=secret\r\n");
    EXPECT_EQ(fileMode(path()), 0600);
}

// An existing file readable by group and others is narrowed to 0600 on save.
TEST_F(IniFileTest, SaveMakesAnExistingFileOwnerOnly) {
    writeFile("[S]\r\npw=old\r\n");
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    IniFile ini(path());
    ini.writeString("S", "pw", "new");
    ini.save();
    EXPECT_EQ(fileMode(path()), 0600);
}

// Writing a read-only file fails with a plain English message, keeps the old bytes and leaves no
// other file in the folder.
TEST_F(IniFileTest, ReadOnlyFileFailsAndStaysWhole) {
    const QByteArray before("[S]\r\nk=old\r\n");
    writeFile(before);
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    IniFile ini(path());
    ini.writeString("S", "k", "new");
    try {
        ini.save();
        FAIL() << "no error";
    } catch (const EAppError& error) {
        EXPECT_EQ(error.message(), "Unable to write to " + path());
    }
    EXPECT_EQ(readFile(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"CONFIG.INI"});
}

// save does not create a missing folder; it throws, and no file appears.
TEST_F(IniFileTest, MissingFolderFails) {
    const QString missing = dir.path() + "/missing/CONFIG.INI";
    IniFile ini(missing);
    ini.writeString("S", "k", "v");
    try {
        ini.save();
        FAIL() << "no error";
    } catch (const EAppError& error) {
        EXPECT_EQ(error.message(), "Unable to write to " + missing);
    }
    EXPECT_FALSE(QFile::exists(missing));
}

// A file that starts with a UTF-16 LE byte-order mark is read and saved as UTF-16, so there even
// an emoji, which code page 949 lacks, is accepted.
TEST_F(IniFileTest, Utf16FileStaysUtf16) {
    writeFile(utf16Le(u("; 한글 주석\r\n[S]\r\nname=홍길동\r\nk=old\r\n")));
    IniFile ini(path());
    EXPECT_EQ(ini.readString("s", "NAME", ""), u("홍길동"));
    ini.writeString("S", "k", u("새"));
    ini.writeString("T", "emoji", u("😀"));
    ini.save();
    EXPECT_EQ(readFile(), utf16Le(u("; 한글 주석\r\n[S]\r\nname=홍길동\r\nk=새\r\n[T]\r\nemoji=😀\r\n")));
}

} // namespace
