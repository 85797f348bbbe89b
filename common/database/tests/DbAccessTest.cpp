// The data access layer's texts: parameter lines, descriptor, literals, the
// statement lines and the driver setting.
#include "DbAccess.h"

#include <gtest/gtest.h>

using namespace rfid::db;

// Compares character by character so a failure names the first differing position; the size check
// first keeps the loop inside both strings.
TEST(ConnectDescriptor, ReadsCharacterForCharacter) {
    const QString expected = QStringLiteral("(DESCRIPTION =  (ADDRESS_LIST =    (ADDRESS = (PROTOCOL = "
                                            "TCP)(HOST = H)(PORT = P))  )  (CONNECT_DATA =    "
                                            "(SERVER = DEDICATED)(SERVICE_NAME = S)  ))");
    const QString actual = ConnectDescriptor("H", "P", "S");
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        ASSERT_EQ(actual[i], expected[i]) << "at character " << i;
}

TEST(ConnectDescriptor, BlankRunsAreThoseOfTheDescriptor) {
    // two before (ADDRESS_LIST, four before (ADDRESS =, two before the ) of the
    // address list, two before (CONNECT_DATA =, four before (SERVER, two before
    // the ) of CONNECT_DATA, none before the last ).
    const QString d = ConnectDescriptor("H", "P", "S");
    EXPECT_TRUE(d.contains("=  (ADDRESS_LIST"));
    EXPECT_TRUE(d.contains("=    (ADDRESS = "));
    EXPECT_TRUE(d.contains("(PORT = P))  )  (CONNECT_DATA ="));
    EXPECT_TRUE(d.contains("(CONNECT_DATA =    (SERVER = DEDICATED)"));
    EXPECT_TRUE(d.endsWith("(SERVICE_NAME = S)  ))"));
}

// Host with blanks around it and a service name with an apostrophe: the test expects
// ConnectDescriptor to insert them as given and DescriptorPart to give each back exactly, blanks
// and apostrophe included.
TEST(ConnectDescriptor, SettingsGoInUntrimmedAndUnquoted) {
    const QString d = ConnectDescriptor(" 10.1.2.3 ", "1521", "ORA'X");
    EXPECT_TRUE(d.contains("(HOST =  10.1.2.3 )"));
    EXPECT_TRUE(d.contains("(SERVICE_NAME = ORA'X)"));
    EXPECT_EQ(DescriptorPart(d, "HOST"), " 10.1.2.3 ");
    EXPECT_EQ(DescriptorPart(d, "PORT"), "1521");
    EXPECT_EQ(DescriptorPart(d, "SERVICE_NAME"), "ORA'X");
}

// Empty settings leave one blank after each equals sign; DescriptorPart gives an empty text both
// for such a part and for a text with no descriptor at all.
TEST(ConnectDescriptor, EmptySettingsGiveEmptyParts) {
    const QString d = ConnectDescriptor("", "", "");
    EXPECT_TRUE(d.contains("(HOST = )(PORT = ))"));
    EXPECT_EQ(DescriptorPart(d, "HOST"), "");
    EXPECT_EQ(DescriptorPart(d, "PORT"), "");
    EXPECT_EQ(DescriptorPart(d, "SERVICE_NAME"), "");
    EXPECT_EQ(DescriptorPart("no descriptor", "HOST"), "");
}

// The order is fixed as driver, user, password, database, and the last line carries the whole
// descriptor, so a change to ConnectDescriptor shows here too.
TEST(ConnectionParams, FourLinesInOrder) {
    const QStringList lines = ConnectionParams("h", "p", "s", "scott", "tiger");
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "DriverID=Ora");
    EXPECT_EQ(lines[1], "User_Name=scott");
    EXPECT_EQ(lines[2], "Password=tiger");
    EXPECT_EQ(lines[3], "DataBase=" + ConnectDescriptor("h", "p", "s"));
}

TEST(NlsLang, HasItsTrailingBlank) {
    const QString value = QString::fromLatin1(kNlsLang);
    // 24 characters of the locale name plus the trailing blank.
    EXPECT_EQ(value.size(), 25);
    EXPECT_EQ(value, "Korean_Korea.KO16KSC5601 ");
}

TEST(DriverSetting, DefaultsToOracle) {
    // The variable is saved and put back at the end; both unset and empty give QOCI, any other
    // value is taken as the driver name.
    const QByteArray saved = qgetenv(kDriverVariable);
    qunsetenv(kDriverVariable);
    EXPECT_EQ(driverName(), "QOCI");
    qputenv(kDriverVariable, "");
    EXPECT_EQ(driverName(), "QOCI");
    qputenv(kDriverVariable, "QPSQL");
    EXPECT_EQ(driverName(), "QPSQL");
    qputenv(kDriverVariable, saved);
}

TEST(QuotedStr, DoublesApostrophes) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "''"}, {"abc", "'abc'"}, {"o'brien", "'o''brien'"}, {"'", "''''"}, {"a''b", "'a''''b'"}};
    for (const auto& c : cases)
        EXPECT_EQ(QuotedStr(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // Korean text passes through unchanged but for the doubled apostrophe.
    EXPECT_EQ(QuotedStr(QStringLiteral("총무'과")), QStringLiteral("'총무''과'"));
}

// Text() ends every line, the last too, with CR LF whatever breaks SetText got, while Statement()
// keeps the text as set; Lines() splits on LF and CR LF and drops the empty line after a final
// break.
TEST(SqlLines, TextEndsEveryLineWithCrLf) {
    TSqlLines sql;
    sql.SetText("select 1 from dual");
    EXPECT_EQ(sql.Text(), "select 1 from dual\r\n");
    EXPECT_EQ(sql.Statement(), "select 1 from dual");
    sql.SetText("select *\nfrom x\r\nwhere y\r\n");
    EXPECT_EQ(sql.Lines(), (QStringList{"select *", "from x", "where y"}));
    EXPECT_EQ(sql.Text(), "select *\r\nfrom x\r\nwhere y\r\n");
    EXPECT_EQ(sql.Statement(), "select *\nfrom x\r\nwhere y\r\n");
    sql.Clear();
    EXPECT_EQ(sql.Text(), "");
    sql.Add("a");
    sql.Add("b");
    EXPECT_EQ(sql.Text(), "a\r\nb\r\n");
}
