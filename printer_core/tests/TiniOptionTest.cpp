/*
 * Tests TiniOption, which derives its paths from a program path, loads CONFIG.INI from the EXE
 * folder under the parent of the program's folder, and saves its fields back. Loading fills four
 * records of texts and integers from the file's sections, and a missing, empty or endless file
 * leaves the defaults. Saving rewrites keys in place, keeps unrelated lines, appends missing keys
 * and sections, keeps the file's encoding, and refuses texts it could not store faithfully. The
 * Settings fixture gives each test a temporary root with an EXE folder. Other tests cover FmtAdd,
 * func_IIF, RLabelInfo and the reversible date encoding.
 */
#include "CodePage.h"
#include "Errors.h"
#include "UCommon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// PathDefault is the cleaned parent of the folder that holds the program. PathExe adds "EXE/" to
// it, and IniFileInfo adds "CONFIG.INI" to PathExe. For a program at the root the parent stays
// "/", and ".." segments are resolved before the parent is taken.
TEST(PathRule, ParentOfTheProgramFolder) {
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        {"/opt/app/EXE/PELKORA.exe", "/opt/app/", "/opt/app/EXE/", "/opt/app/EXE/CONFIG.INI"},
        // The rule never looks at the name of the program's folder.
        {"/opt/app/BIN/PELKORA.exe", "/opt/app/", "/opt/app/EXE/", "/opt/app/EXE/CONFIG.INI"},
        {"/opt/PELKORA.exe", "/", "/EXE/", "/EXE/CONFIG.INI"},
        {"/PELKORA.exe", "/", "/EXE/", "/EXE/CONFIG.INI"},
        {"/opt/a/../app/EXE/DRANVEL.Exe", "/opt/app/", "/opt/app/EXE/", "/opt/app/EXE/CONFIG.INI"}};
    for (const auto& [program, pathDefault, pathExe, iniFile] : cases) {
        const RPathinfo info = MakePathInfo(program);
        EXPECT_EQ(info.PathDefault, pathDefault) << program;
        EXPECT_EQ(info.PathExe, pathExe) << program;
        EXPECT_EQ(info.IniFileInfo, iniFile) << program;
    }
}

// A default-constructed TiniOption takes the running test binary's folder as the program folder.
TEST(PathRule, OwnExecutableByDefault) {
    const TiniOption ini;
    EXPECT_EQ(ini.FPathInfo.PathExe,
              QDir::cleanPath(QCoreApplication::applicationDirPath() + "/..") + "/EXE/");
}

// Each test gets a fresh temporary root with an EXE folder, so the settings file lives at
// root/EXE/CONFIG.INI and disappears with the temporary directory.
class Settings : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkdir("EXE"));
    }

    QString program() const { return root.path() + "/EXE/PELKORA.exe"; }
    QString iniPath() const { return root.path() + "/EXE/CONFIG.INI"; }

    // writeIni encodes text in code page 949, and writeIniBytes writes raw bytes for tests that
    // need another encoding or exact content.
    void writeIni(const QString& text) const { writeIniBytes(cp949::encode(text)); }
    void writeIniBytes(const QByteArray& bytes) const {
        QFile file(iniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // An absent or unreadable file yields "<missing>", which no expected content here equals, so a
    // missing file fails a comparison instead of passing as empty.
    QByteArray readIni() const {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // By default every text field is empty except the two passed in, and every integer field, the
    // RFID and adjustment values included, is zero.
    static void expectDefaults(const TiniOption& ini, const QString& printLog, const QString& printSpeed) {
        const RConnectInfo& c = ini.FConnectInfo;
        for (const QString& text : {c.DB_IP, c.DB_PORT, c.DB_SID, c.DB_User, c.DB_PW, c.User_ID, c.DB_OWNER})
            EXPECT_EQ(text, "");
        const RConfigInfo& g = ini.FConfigInfo;
        for (const QString& text : {g.Print_IP, g.Print_Port, g.Serial_No, g.Print_TopLine})
            EXPECT_EQ(text, "");
        EXPECT_EQ(g.Print_Log, printLog);
        EXPECT_EQ(g.Print_Speed, printSpeed);
        for (int value :
             {g.Print_Kind, g.Print_Out, g.Print_Cport, g.Tag_Kind, g.Tag_Form, g.Pitch, g.Sensor_Type,
              g.Label_TotalHeight, g.Label_Height, g.Label_Width, g.Print_Density, g.Print_XPos, g.Print_YPos,
              g.Feeding, ini.FRFIDInfo.Issue_Retry, ini.FRFIDInfo.Power_Level, ini.FRFIDInfo.Adj_Retry,
              ini.FAdjustInfo.RBN_ADJ_FW, ini.FAdjustInfo.RBN_ADJ_BK})
            EXPECT_EQ(value, 0);
    }

    QTemporaryDir root;
};

// Loading from a missing file keeps PRINT_LOG "1" and PRINT_SPEED "5", and loading does not create
// the file.
TEST_F(Settings, MissingFileGivesDefaultsAndIsNotCreated) {
    const TiniOption ini(program());
    EXPECT_EQ(ini.FPathInfo.IniFileInfo, iniPath());
    expectDefaults(ini, "1", "5");
    EXPECT_FALSE(QFile::exists(iniPath()));
}

// A link to /dev/zero is a file that never ends. Loading must give up, keep the defaults and
// report the path and the reason in LoadRefusal. Once the link is gone, a fresh load reports
// nothing, so a missing file does not count as a refusal.
TEST_F(Settings, AFileThatNeverEndsGivesDefaultsAndSaysWhy) {
    ASSERT_TRUE(QFile::link("/dev/zero", iniPath()));
    const TiniOption ini(program());
    expectDefaults(ini, "1", "5");
    EXPECT_TRUE(ini.LoadRefusal().contains(iniPath())) << ini.LoadRefusal().toStdString();
    EXPECT_TRUE(ini.LoadRefusal().contains(u("기본값"))) << ini.LoadRefusal().toStdString();
    QFile::remove(iniPath());
    EXPECT_TRUE(TiniOption(program()).LoadRefusal().isEmpty());
}

TEST_F(Settings, EmptyFileGivesDefaults) {
    writeIni("");
    expectDefaults(TiniOption(program()), "1", "5");
}

// A key that is present but empty overrides the defaults with empty text, which is why PRINT_LOG
// and PRINT_SPEED come back "", while an empty integer reads as 0.
TEST_F(Settings, EmptyKeysGiveEmptyTextsAndZero) {
    writeIni("[CONFIGINFO]\r\nPRINT_LOG=\r\nPRINT_SPEED=\r\nPRINT_KIND=\r\n");
    expectDefaults(TiniOption(program()), "", "");
}

// Section names match regardless of case, and a value keeps everything after the first '='
// ("p=w"). Integers are converted strictly: "12abc", "1.5" and the too-large 99999999999 all
// become 0, while "+3" and "-9999" convert.
TEST_F(Settings, EveryKeyIsReadIntoItsField) {
    writeIni(
        u("[connectinfo]\r\nDB_IP=10.1.1.1\r\nDB_PORT=1521\r\nDB_SID=ORCL\r\nDB_USER=scott\r\nDB_PW=p=w\r\n"
          "USER_ID=홍길동\r\nDB_OWNER=VOVIV\r\n"
          "[CONFIGINFO]\r\nPRINT_KIND=12abc\r\nPRINT_OUT=7\r\nPRINT_CPORT=3\r\nPRINT_IP=127.0.0.100\r\n"
          "PRINT_PORT=9100\r\nTAG_KIND=1\r\nTAG_FORM=1\r\nPITCH=1\r\nSENSOR_TYPE=1\r\n"
          "LABEL_TOTALHEIGHT=430\r\nLABEL_HEIGHT=400\r\nLABEL_WIDTH=700\r\nPRINT_DENSITY=-5\r\n"
          "PRINT_XPOS=+3\r\nPRINT_YPOS=-2\r\nSERIAL_NO=0001\r\nPRINT_LOG=0\r\nFEEDING=-9999\r\n"
          "PRINT_TOPLINE=깨끗한 나라\r\nPRINT_SPEED=3\r\n"
          "[RFIDINFO]\r\nISSUE_RETRY=255\r\nPOWER_LEVEL=18\r\nADJ_RETRY=1.5\r\n"
          "[ADJUSTINFO]\r\nRBN_ADJ_FW=15\r\nRBN_ADJ_BK=99999999999\r\n"));
    const TiniOption ini(program());
    const RConnectInfo& c = ini.FConnectInfo;
    EXPECT_EQ(QStringList({c.DB_IP, c.DB_PORT, c.DB_SID, c.DB_User, c.DB_PW, c.User_ID, c.DB_OWNER}),
              QStringList({"10.1.1.1", "1521", "ORCL", "scott", "p=w", u("홍길동"), "VOVIV"}));
    const RConfigInfo& g = ini.FConfigInfo;
    EXPECT_EQ(
        QStringList({g.Print_IP, g.Print_Port, g.Serial_No, g.Print_Log, g.Print_TopLine, g.Print_Speed}),
        QStringList({"127.0.0.100", "9100", "0001", "0", u("깨끗한 나라"), "3"}));
    EXPECT_EQ(QList<int>({g.Print_Kind, g.Print_Out, g.Print_Cport, g.Tag_Kind, g.Tag_Form, g.Pitch,
                          g.Sensor_Type, g.Label_TotalHeight, g.Label_Height, g.Label_Width, g.Print_Density,
                          g.Print_XPos, g.Print_YPos, g.Feeding}),
              QList<int>({0, 7, 3, 1, 1, 1, 1, 430, 400, 700, -5, 3, -2, -9999}));
    EXPECT_EQ(QList<int>({ini.FRFIDInfo.Issue_Retry, ini.FRFIDInfo.Power_Level, ini.FRFIDInfo.Adj_Retry,
                          ini.FAdjustInfo.RBN_ADJ_FW, ini.FAdjustInfo.RBN_ADJ_BK}),
              QList<int>({255, 18, 0, 15, 0}));
}

// Sets every field away from its default, so a save writes each key. The brace lists follow member
// order: the RFID values are Issue_Retry 3, Power_Level 12 and Adj_Retry 9, and the adjustments
// are RBN_ADJ_FW 15 and RBN_ADJ_BK 0.
void fillEveryField(TiniOption& ini) {
    ini.FConnectInfo = {"10.9.9.9", "1522", "PROD", "rfid", "s3cret", "someone else", "DUREVOD"};
    RConfigInfo& g = ini.FConfigInfo;
    g.Print_Kind = 2;
    g.Print_Out = 1;
    g.Print_Cport = 4;
    g.Print_IP = "127.0.0.100";
    g.Print_Port = "9100";
    g.Tag_Kind = 3;
    g.Tag_Form = 1;
    g.Pitch = 1;
    g.Sensor_Type = 1;
    g.Label_TotalHeight = 430;
    g.Label_Height = 400;
    g.Label_Width = 700;
    g.Print_Density = -10;
    g.Print_XPos = 5;
    g.Print_YPos = -5;
    g.Serial_No = "0007";
    g.Print_Log = "0";
    g.Feeding = 9999;
    g.Print_TopLine = u("깨끗한 나라");
    g.Print_Speed = "4";
    ini.FRFIDInfo = {3, 12, 9};
    ini.FAdjustInfo = {15, 0};
}

// Existing keys are rewritten in place with their spelling kept ("db_ip") and the blanks around
// '=' dropped. The comment, the unknown keys and the blank line stay, and missing keys go after
// the last key of their section, before the blank line. Absent sections are appended at the end in
// record order. USER_ID and DB_OWNER keep the file's values although fillEveryField changed them,
// so a save does not write those two keys.
TEST_F(Settings, SaveKeepsOtherLinesAndAppendsMissingSectionsInOrder) {
    writeIni(u("; station 7 설정\r\n"
               "[connectinfo]\r\n"
               "db_ip = 10.0.0.1\r\n"
               "USER_ID=홍길동\r\n"
               "DB_OWNER=VOVIV\r\n"
               "CUSTOM=keep me\r\n"
               "\r\n"
               "[CONFIGINFO]\r\n"
               "PRINT_KIND=0\r\n"
               "EXTRA=x\r\n"));
    TiniOption ini(program());
    fillEveryField(ini);
    ini.SaveToIniFile();
    EXPECT_EQ(readIni(), cp949::encode(u("; station 7 설정\r\n"
                                         "[connectinfo]\r\n"
                                         "db_ip=10.9.9.9\r\n"
                                         "USER_ID=홍길동\r\n"
                                         "DB_OWNER=VOVIV\r\n"
                                         "CUSTOM=keep me\r\n"
                                         "DB_PORT=1522\r\n"
                                         "DB_SID=PROD\r\n"
                                         "DB_USER=rfid\r\n"
                                         "DB_PW=s3cret\r\n"
                                         "\r\n"
                                         "[CONFIGINFO]\r\n"
                                         "PRINT_KIND=2\r\n"
                                         "EXTRA=x\r\n"
                                         "PRINT_OUT=1\r\n"
                                         "PRINT_CPORT=4\r\n"
                                         "PRINT_IP=127.0.0.100\r\n"
                                         "PRINT_PORT=9100\r\n"
                                         "TAG_KIND=3\r\n"
                                         "TAG_FORM=1\r\n"
                                         "PITCH=1\r\n"
                                         "SENSOR_TYPE=1\r\n"
                                         "LABEL_TOTALHEIGHT=430\r\n"
                                         "LABEL_HEIGHT=400\r\n"
                                         "LABEL_WIDTH=700\r\n"
                                         "PRINT_DENSITY=-10\r\n"
                                         "PRINT_XPOS=5\r\n"
                                         "PRINT_YPOS=-5\r\n"
                                         "SERIAL_NO=0007\r\n"
                                         "PRINT_LOG=0\r\n"
                                         "FEEDING=9999\r\n"
                                         "PRINT_TOPLINE=깨끗한 나라\r\n"
                                         "PRINT_SPEED=4\r\n"
                                         "[RFIDINFO]\r\n"
                                         "ISSUE_RETRY=3\r\n"
                                         "POWER_LEVEL=12\r\n"
                                         "ADJ_RETRY=9\r\n"
                                         "[ADJUSTINFO]\r\n"
                                         "RBN_ADJ_FW=15\r\n"
                                         "RBN_ADJ_BK=0\r\n")));
}

// The file holds only USER_ID and DB_OWNER. After a save, every other field reads back from the
// file, while those two keep the values written by hand.
TEST_F(Settings, SavedValuesReadBackAtTheNextStart) {
    writeIni("[CONNECTINFO]\r\nUSER_ID=operator1\r\nDB_OWNER=VOVIV\r\n");
    TiniOption first(program());
    fillEveryField(first);
    first.SaveToIniFile();

    const TiniOption second(program());
    EXPECT_EQ(second.FConnectInfo.DB_PW, "s3cret");
    EXPECT_EQ(second.FConnectInfo.User_ID, "operator1");
    EXPECT_EQ(second.FConnectInfo.DB_OWNER, "VOVIV");
    EXPECT_EQ(second.FConfigInfo.Print_Density, -10);
    EXPECT_EQ(second.FConfigInfo.Print_TopLine, u("깨끗한 나라"));
    EXPECT_EQ(second.FRFIDInfo.Power_Level, 12);
    EXPECT_EQ(second.FAdjustInfo.RBN_ADJ_FW, 15);
}

// Values the program saves come back exactly, even when they are enclosed in quotes or start with
// one. USER_ID, which a save leaves alone, was written with quotes by hand and is read without
// them.
TEST_F(Settings, TextsEnclosedInQuotesReadBackExactly) {
    writeIni("[CONNECTINFO]\r\nUSER_ID='op'\r\n");
    TiniOption first(program());
    fillEveryField(first);
    first.FConnectInfo.DB_PW = "'secret'";
    first.FConnectInfo.DB_User = "\"rfid\"";
    first.FConfigInfo.Serial_No = "''";
    first.FConfigInfo.Print_TopLine = u("\"깨끗한 나라\"");
    first.FConfigInfo.Print_IP = "'127.0.0.100";
    first.SaveToIniFile();

    const TiniOption second(program());
    EXPECT_EQ(second.FConnectInfo.DB_PW, "'secret'");
    EXPECT_EQ(second.FConnectInfo.DB_User, "\"rfid\"");
    EXPECT_EQ(second.FConfigInfo.Serial_No, "''");
    EXPECT_EQ(second.FConfigInfo.Print_TopLine, u("\"깨끗한 나라\""));
    EXPECT_EQ(second.FConfigInfo.Print_IP, "'127.0.0.100");
    // Written by the launcher, read as the profile functions read it.
    EXPECT_EQ(second.FConnectInfo.User_ID, "op");
}

// A line break would add keys; a character that code page 949 lacks would be
// stored as '?', which silently changes a password.
TEST_F(Settings, ALineBreakOrACharacterTheCodePageLacksInAnyTextWritesNothing) {
    const QString before = u("[CONNECTINFO]\r\nDB_PW=tiger\r\n[CONFIGINFO]\r\nSERIAL_NO=0001\r\n"
                             "[RFIDINFO]\r\nPOWER_LEVEL=12\r\n");
    const std::pair<QString, QString> inserts[] = {
        {"\r\n[RFIDINFO]\r\nPOWER_LEVEL=99", u("줄바꿈")},
        {QString(QChar(0x2028)) + "7", u("코드 페이지 949")}};
    // Member pointers let one loop assign each text field and name its key in the expected error.
    // USER_ID and DB_OWNER are not listed, in line with saves not writing them.
    const std::pair<QString RConnectInfo::*, const char*> connect[] = {
        {&RConnectInfo::DB_IP, "DB_IP"},     {&RConnectInfo::DB_PORT, "DB_PORT"},
        {&RConnectInfo::DB_SID, "DB_SID"},   {&RConnectInfo::DB_User, "DB_USER"},
        {&RConnectInfo::DB_PW, "DB_PW"}};
    const std::pair<QString RConfigInfo::*, const char*> config[] = {
        {&RConfigInfo::Print_IP, "PRINT_IP"},         {&RConfigInfo::Print_Port, "PRINT_PORT"},
        {&RConfigInfo::Serial_No, "SERIAL_NO"},       {&RConfigInfo::Print_Log, "PRINT_LOG"},
        {&RConfigInfo::Print_TopLine, "PRINT_TOPLINE"}, {&RConfigInfo::Print_Speed, "PRINT_SPEED"}};
    for (const auto& [insert, problem] : inserts) {
        // The error must name the key followed by " 값" together with the insert's problem text,
        // and the file must still hold its earlier bytes, so the check happens before anything is
        // written.
        const auto expectRefused = [&](TiniOption& ini, const char* key) {
            try {
                ini.SaveToIniFile();
                ADD_FAILURE() << "no error for " << key;
            } catch (const EAppError& error) {
                EXPECT_TRUE(error.message().contains(QLatin1String(key) + u(" 값"))) << error.message().toStdString();
                EXPECT_TRUE(error.message().contains(problem)) << error.message().toStdString();
            }
            EXPECT_EQ(readIni(), cp949::encode(before)) << key;
        };
        for (const auto& [field, key] : connect) {
            writeIni(before);
            TiniOption ini(program());
            ini.FConnectInfo.*field = "0042" + insert;
            expectRefused(ini, key);
        }
        for (const auto& [field, key] : config) {
            writeIni(before);
            TiniOption ini(program());
            ini.FConfigInfo.*field = "5" + insert;
            expectRefused(ini, key);
        }
    }
}

// A read-only file makes the save throw "Unable to write to" followed by the path. The file keeps
// its bytes, and the in-memory field keeps its new value.
TEST_F(Settings, SaveOfAReadOnlyFileFailsAndKeepsFileAndFields) {
    const QString before("[CONNECTINFO]\r\nDB_IP=10.0.0.1\r\n");
    writeIni(before);
    QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    TiniOption ini(program());
    ini.FConnectInfo.DB_IP = "10.2.2.2";
    try {
        ini.SaveToIniFile();
        FAIL() << "no error";
    } catch (const EAppError& error) {
        EXPECT_EQ(error.message(), "Unable to write to " + iniPath());
    }
    // The file holds only ASCII, so its Latin-1 bytes equal what writeIni stored.
    EXPECT_EQ(readIni(), before.toLatin1());
    EXPECT_EQ(ini.FConnectInfo.DB_IP, "10.2.2.2");
}

// A save does not create the missing EXE folder; it throws and leaves no file behind.
TEST_F(Settings, SaveWithoutTheFolderFails) {
    ASSERT_TRUE(QDir(root.path()).rmdir("EXE"));
    TiniOption ini(program());
    EXPECT_THROW(ini.SaveToIniFile(), EAppError);
    EXPECT_FALSE(QFile::exists(iniPath()));
}

// utf16 builds little-endian UTF-16 led by the FF FE byte-order mark. After a save the file still
// starts with the mark and the original lines, followed by the first missing key, DB_IP, with an
// empty value. The PRINT_TOPLINE probe drops its mark with mid(2), since the mark appears only at
// the start.
TEST_F(Settings, Utf16FileIsReadAndWrittenAsUtf16) {
    const auto utf16 = [](const QString& text) {
        QByteArray bytes("\xFF\xFE", 2);
        for (const QChar c : text)
            bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        return bytes;
    };
    writeIniBytes(utf16(u("[CONNECTINFO]\r\nUSER_ID=홍길동\r\nDB_OWNER=DUREVOD\r\n")));
    TiniOption ini(program());
    EXPECT_EQ(ini.FConnectInfo.User_ID, u("홍길동"));
    ini.FConfigInfo.Print_TopLine = u("한글");
    ini.SaveToIniFile();
    const QByteArray saved = readIni();
    EXPECT_TRUE(
        saved.startsWith(utf16(u("[CONNECTINFO]\r\nUSER_ID=홍길동\r\nDB_OWNER=DUREVOD\r\nDB_IP=\r\n"))));
    EXPECT_TRUE(saved.contains(utf16(u("PRINT_TOPLINE=한글\r\n")).mid(2)));
    // A fresh load decodes the saved UTF-16 file and gets the Korean text back unchanged.
    EXPECT_EQ(TiniOption(program()).FConfigInfo.Print_TopLine, u("한글"));
}

// RLabelInfo is exactly seventeen QString members and starts with every text empty.
TEST(LabelRecord, SeventeenTextsBesideTheSettingsRecords) {
    // Reached through this header alone, like the settings records.
    static_assert(sizeof(RLabelInfo) == 17 * sizeof(QString));
    const RLabelInfo info;
    EXPECT_TRUE(info.Seq_No.isEmpty());
    EXPECT_TRUE(info.EPC_PW.isEmpty());
}

// The number is padded on the left to the length and, when longer, cut from the front: 1234 at
// length 3 keeps "234", and -5 gives "0-5" because the fill goes before the sign.
TEST(FmtAdd, RightAlignsAndCutsFromTheFront) {
    const std::tuple<int, int, char, const char*> cases[] = {{7, 3, '0', "007"},
                                                             {1234, 3, '0', "234"},
                                                             {-5, 3, '0', "0-5"},
                                                             {42, 5, ' ', "   42"},
                                                             {9, 0, '0', ""}};
    for (const auto& [number, length, fill, expected] : cases)
        EXPECT_EQ(TiniOption::FmtAdd(number, length, QLatin1Char(fill)), expected) << number << "/" << length;
}

// func_IIF returns the chosen branch as a QVariant, so the two branches may differ in type.
TEST(FuncIif, PicksByCondition) {
    EXPECT_EQ(TiniOption::func_IIF(true, 1, "no"), QVariant(1));
    EXPECT_EQ(TiniOption::func_IIF(false, 1, "no"), QVariant("no"));
}

// The encoding needs only an instance; the path's EXE folder does not exist, so the settings load
// with their defaults.
class DateEncoding : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ini = std::make_unique<TiniOption>(root.path() + "/EXE/PELKORA.exe");
    }
    QTemporaryDir root;
    std::unique_ptr<TiniOption> ini;
};

// Six characters encode to between 48 and 128 digits and decode back to the same text, mixed case
// included.
TEST_F(DateEncoding, SixCharactersRoundTrip) {
    for (const char* text : {"161103", "ABCdef", "000000"}) {
        const QString encoded = ini->DtEncoding(text);
        EXPECT_LE(encoded.size(), 128);
        EXPECT_GE(encoded.size(), 48);
        EXPECT_TRUE(std::all_of(encoded.begin(), encoded.end(), [](QChar c) { return c.isDigit(); }));
        EXPECT_EQ(ini->DtDecoding(encoded), text);
    }
}

TEST_F(DateEncoding, LongInputUsesItsFirstNineCharacters) {
    // Only the first nine characters are encoded, so all nine are 'Z' and "tail" is never reached.
    const QString encoded = ini->DtEncoding(QString(200, 'Z') + "tail");
    // Nine characters give 45 head digits and 27 offset digits; the noise after
    // them can be a single number when the clock's second times millisecond is small.
    ASSERT_GE(encoded.size(), 45 + 27 + 1);
    ASSERT_LE(encoded.size(), 128);
    // Head: five digits per character; then the nine offsets in reverse.
    for (int i = 0; i < 9; ++i) {
        // Character i's five head digits minus its offset gives its code. The offset is group 8 -
        // i of the three-digit block that starts at digit 45, so for i = 0 the head is digits 0-4
        // and the offset is digits 69-71. Every difference must equal 'Z' (90).
        const int code = encoded.mid(5 * i, 5).toInt() - encoded.mid(45 + 3 * (8 - i), 3).toInt();
        EXPECT_EQ(code, 'Z') << i;
    }
}

// Non-digit text and empty text raise EConvertError instead of decoding to anything.
TEST_F(DateEncoding, DecodingNonDigitsRaisesConversionError) {
    EXPECT_THROW(ini->DtDecoding("not digits at all"), EConvertError);
    EXPECT_THROW(ini->DtDecoding(""), EConvertError);
}

} // namespace
