// The launcher's settings object: section CONNECTINFO of CONFIG.INI only.
#include "CodePage.h"
#include "Errors.h"
#include "LauncherTree.h"
#include "../UCOMMON.h" // not the core's UCommon.h, on any file system

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Sections other than CONNECTINFO, including a code-page-949 value and a comment line; the tests
// check that they survive a save byte for byte. The closing CRLF lets appended text start on its
// own line.
const QByteArray kOtherSections = "[CONFIGINFO]\r\n"
                                  "PRINT_KIND=2\r\n"
                                  "PRINT_IP=127.0.0.100\r\n"
                                  "PRINT_TOPLINE=" +
                                  cp949::encode(QStringLiteral("물자사랑")) +
                                  "\r\n"
                                  "; kept as it is\r\n"
                                  "[RFIDINFO]\r\n"
                                  "ISSUE_RETRY=3\r\n"
                                  "[ADJUSTINFO]\r\n"
                                  "RBN_ADJ_FW=-5\r\n";

} // namespace

TEST(LauncherSettings, FollowsThePathRule) {
    LauncherTree tree;
    dranvel::TiniOption ini(tree.ExeDir() + "DRANVEL.Exe");
    EXPECT_EQ(ini.FPathInfo.PathDefault, tree.Root());
    EXPECT_EQ(ini.FPathInfo.PathExe, tree.ExeDir());
    EXPECT_EQ(ini.FPathInfo.IniFileInfo, tree.ConfigIni());
}

TEST(LauncherSettings, ReadsTheSevenConnectKeys) {
    LauncherTree tree;
    LauncherTree::WriteFile(tree.ConfigIni(), "[connectinfo]\r\n"
                                              "DB_IP= 10.1.2.3 \r\n"
                                              "DB_PORT=1521\r\n"
                                              "DB_SID=ORCL\r\n"
                                              "db_user=scott\r\n"
                                              "DB_PW=tiger\r\n"
                                              "USER_ID=admin\r\n"
                                              "DB_OWNER=DUREVOD\r\n" +
                                                  kOtherSections);
    dranvel::TiniOption ini(tree.ExeDir() + "DRANVEL.Exe");
    const RConnectInfo& c = ini.FConnectInfo;
    EXPECT_EQ(c.DB_IP, "10.1.2.3");
    EXPECT_EQ(c.DB_PORT, "1521");
    EXPECT_EQ(c.DB_SID, "ORCL");
    EXPECT_EQ(c.DB_User, "scott");
    EXPECT_EQ(c.DB_PW, "tiger");
    EXPECT_EQ(c.User_ID, "admin");
    EXPECT_EQ(c.DB_OWNER, "DUREVOD");
}

// Without a file every field is empty; a file holding only DB_SID fills that field alone.
TEST(LauncherSettings, MissingFileOrKeysGiveEmptyTexts) {
    LauncherTree tree;
    dranvel::TiniOption none(tree.ExeDir() + "DRANVEL.Exe");
    for (const QString* field :
         {&none.FConnectInfo.DB_IP, &none.FConnectInfo.DB_PORT, &none.FConnectInfo.DB_SID,
          &none.FConnectInfo.DB_User, &none.FConnectInfo.DB_PW, &none.FConnectInfo.User_ID,
          &none.FConnectInfo.DB_OWNER})
        EXPECT_TRUE(field->isEmpty());

    LauncherTree::WriteFile(tree.ConfigIni(), "[CONNECTINFO]\r\nDB_SID=ORCL\r\n");
    dranvel::TiniOption some(tree.ExeDir() + "DRANVEL.Exe");
    EXPECT_EQ(some.FConnectInfo.DB_SID, "ORCL");
    EXPECT_TRUE(some.FConnectInfo.DB_OWNER.isEmpty());
}

// A missing section is appended after the others with all seven keys in a fixed order, values
// written with their blanks, ';' and '=' untouched.
TEST(LauncherSettings, SavesAllSevenKeysInOrderAndLeavesOtherSections) {
    LauncherTree tree;
    LauncherTree::WriteFile(tree.ConfigIni(), kOtherSections);
    dranvel::TiniOption ini(tree.ExeDir() + "DRANVEL.Exe");
    // Brace order is DB_IP, DB_PORT, DB_SID, DB_User, DB_PW, User_ID, DB_OWNER, the order of the
    // saved lines.
    ini.FConnectInfo = {" 10.0.0.1", "1521 ", "ORCL", "scott", "ti;ger=", " admin", "VOVIV"};
    ini.SaveToIniFile();
    EXPECT_EQ(LauncherTree::ReadFile(tree.ConfigIni()), kOtherSections + "[CONNECTINFO]\r\n"
                                                                         "DB_IP= 10.0.0.1\r\n"
                                                                         "DB_PORT=1521 \r\n"
                                                                         "DB_SID=ORCL\r\n"
                                                                         "DB_USER=scott\r\n"
                                                                         "DB_PW=ti;ger=\r\n"
                                                                         "USER_ID= admin\r\n"
                                                                         "DB_OWNER=VOVIV\r\n");
    // Values are kept as written; the profile reader trims blanks around them.
    dranvel::TiniOption again(tree.ExeDir() + "DRANVEL.Exe");
    // Reading "ti;ger=" back whole shows that ';' and '=' inside a value start neither a comment
    // nor a second separator.
    EXPECT_EQ(again.FConnectInfo.DB_PW, "ti;ger=");
    EXPECT_EQ(again.FConnectInfo.DB_OWNER, "VOVIV");
}

// Existing keys keep their place and order (DB_PW before DB_IP); missing keys follow them inside
// the section, before the next section.
TEST(LauncherSettings, SaveReplacesExistingKeysInPlace) {
    LauncherTree tree;
    LauncherTree::WriteFile(tree.ConfigIni(), "[CONNECTINFO]\r\n"
                                              "DB_PW=old\r\n"
                                              "DB_IP=old\r\n" +
                                                  kOtherSections);
    dranvel::TiniOption ini(tree.ExeDir() + "DRANVEL.Exe");
    ini.FConnectInfo = {"h", "p", "s", "u", "w", "id", "DUREVOD"};
    ini.SaveToIniFile();
    EXPECT_EQ(LauncherTree::ReadFile(tree.ConfigIni()), "[CONNECTINFO]\r\n"
                                                        "DB_PW=w\r\n"
                                                        "DB_IP=h\r\n"
                                                        "DB_PORT=p\r\n"
                                                        "DB_SID=s\r\n"
                                                        "DB_USER=u\r\n"
                                                        "USER_ID=id\r\n"
                                                        "DB_OWNER=DUREVOD\r\n" +
                                                            kOtherSections);
}

// A failed write raises EAppError with "Unable to write to " plus the path, and the failed save
// leaves the field as set in memory.
TEST(LauncherSettings, FailedWriteRaisesTheIniFileError) {
    LauncherTree tree;
    // A folder where the file should be: no rename can replace it.
    QDir().mkpath(tree.ConfigIni());
    dranvel::TiniOption ini(tree.ExeDir() + "DRANVEL.Exe");
    ini.FConnectInfo.DB_IP = "h";
    try {
        ini.SaveToIniFile();
        FAIL() << "no error";
    } catch (const EAppError& e) {
        EXPECT_EQ(e.message(), "Unable to write to " + tree.ConfigIni());
    }
    EXPECT_EQ(ini.FConnectInfo.DB_IP, "h");
}

// Through a link to /dev/zero the read never reaches an end: fields stay empty and LoadRefusal
// names the file. Once the link is removed, a new object reports no refusal.
TEST(LauncherSettings, AFileThatNeverEndsGivesEmptyTextsAndSaysWhy) {
    LauncherTree tree;
    ASSERT_TRUE(QFile::link("/dev/zero", tree.ConfigIni()));
    dranvel::TiniOption ini(tree.ExeDir() + "DRANVEL.Exe");
    EXPECT_TRUE(ini.FConnectInfo.DB_IP.isEmpty());
    EXPECT_TRUE(ini.FConnectInfo.DB_PW.isEmpty());
    EXPECT_TRUE(ini.LoadRefusal().contains(tree.ConfigIni())) << ini.LoadRefusal().toStdString();
    QFile::remove(tree.ConfigIni());
    EXPECT_TRUE(dranvel::TiniOption(tree.ExeDir() + "DRANVEL.Exe").LoadRefusal().isEmpty());
}

// U+2028 has no code-page-949 form; the save is refused with a message naming the key and the code
// page, and the file stays byte for byte as before.
TEST(LauncherSettings, ACharacterTheCodePageLacksIsRefusedNamingItsKey) {
    LauncherTree tree;
    LauncherTree::WriteFile(tree.ConfigIni(), kOtherSections);
    // Pointers to members let one loop test three fields, each paired with the key spelling as
    // saved, such as USER_ID for User_ID.
    const std::pair<QString RConnectInfo::*, const char*> fields[] = {
        {&RConnectInfo::DB_PW, "DB_PW"}, {&RConnectInfo::User_ID, "USER_ID"}, {&RConnectInfo::DB_SID, "DB_SID"}};
    for (const auto& [field, key] : fields) {
        // A new object per field, so only one field holds the character.
        dranvel::TiniOption ini(tree.ExeDir() + "DRANVEL.Exe");
        ini.FConnectInfo.*field = "tiger" + QString(QChar(0x2028));
        try {
            ini.SaveToIniFile();
            ADD_FAILURE() << "no error for " << key;
        } catch (const EAppError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(key) + QStringLiteral(" 값"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("코드 페이지 949"))) << e.message().toStdString();
        }
        EXPECT_EQ(LauncherTree::ReadFile(tree.ConfigIni()), kOtherSections) << key;
    }
}
