// The configuration window under the offscreen platform, with CONFIG.INI in a
// temporary <root>/EXE folder: load, default filling, checks and save.
#include "ConfigWindowFixture.h"

#include "ConfigCommands.h"
#include "IniFile.h"
#include "Paste.h"
#include "Screenshot.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>

namespace {

using ConfigWindow = ConfigWindowTest;

// Every key of CONFIG.INI, as "SECTION/KEY", with its value as the profile
// functions read it ("<none>" when missing).
QMap<QString, QString> keysOf(const QString& path) {
    // The keys are listed one by one, so a key the save drops or changes is reported by name.
    const std::pair<const char*, QStringList> sections[] = {
        {"CONNECTINFO", {"DB_IP", "DB_PORT", "DB_SID", "DB_USER", "DB_PW", "USER_ID", "DB_OWNER"}},
        {"CONFIGINFO",
         {"PRINT_KIND", "PRINT_OUT", "PRINT_CPORT", "PRINT_IP", "PRINT_PORT", "TAG_KIND", "TAG_FORM", "PITCH",
          "SENSOR_TYPE", "LABEL_TOTALHEIGHT", "LABEL_HEIGHT", "LABEL_WIDTH", "PRINT_DENSITY", "PRINT_XPOS",
          "PRINT_YPOS", "SERIAL_NO", "PRINT_LOG", "FEEDING", "PRINT_TOPLINE", "PRINT_SPEED"}},
        {"RFIDINFO", {"ISSUE_RETRY", "POWER_LEVEL", "ADJ_RETRY"}},
        {"ADJUSTINFO", {"RBN_ADJ_FW", "RBN_ADJ_BK"}}};
    const IniFile ini(path);
    QMap<QString, QString> keys;
    // Keys are joined as SECTION/KEY to match the names in the paste test's edit table.
    for (const auto& [section, names] : sections)
        for (const QString& key : names)
            keys[QLatin1String(section) + u'/' + key] = ini.readString(section, key, "<none>");
    return keys;
}

// Every field of a settings object as text, in record order.
QStringList everyField(const TiniOption& o) {
    const RConnectInfo& c = o.FConnectInfo;
    const RConfigInfo& g = o.FConfigInfo;
    QStringList fields{c.DB_IP,  c.DB_PORT,    c.DB_SID,      c.DB_User,  c.DB_PW,       c.User_ID,
                       c.DB_OWNER, g.Print_IP, g.Print_Port, g.Serial_No, g.Print_Log, g.Print_TopLine,
                       g.Print_Speed};
    // Numbers are turned into text so that one list holds every field. The fixed order lets two
    // objects compare field by field.
    for (int n : {g.Print_Kind, g.Print_Out, g.Print_Cport, g.Tag_Kind, g.Tag_Form, g.Pitch, g.Sensor_Type,
                  g.Label_TotalHeight, g.Label_Height, g.Label_Width, g.Print_Density, g.Print_XPos,
                  g.Print_YPos, g.Feeding, o.FRFIDInfo.Issue_Retry, o.FRFIDInfo.Power_Level,
                  o.FRFIDInfo.Adj_Retry, o.FAdjustInfo.RBN_ADJ_FW, o.FAdjustInfo.RBN_ADJ_BK})
        fields << QString::number(n);
    return fields;
}

// Opening passes each stored text through its edit's rule. Speed a shows as A, issue retry 7 as
// 007, power 12 as 012, adjust 3 as 03 and ribbon forward 5 as 05. Feeding -75 stays as it is.
TEST_F(ConfigWindow, OpeningShowsTheStoredValuesUnchanged) {
    // Values that no default table gives: opening applies no default.
    writeIni(sampleIni()
                 .replace("PRINT_SPEED=3", "PRINT_SPEED=a")
                 .replace("FEEDING=60", "FEEDING=-75")
                 .replace("ISSUE_RETRY=5", "ISSUE_RETRY=7"));
    TFConfig& w = open();
    EXPECT_EQ(w.windowTitle(), u("환경설정"));
    EXPECT_EQ(w.Ed_IP->text(), "10.1.2.3");
    EXPECT_EQ(w.Ed_PORT->text(), "1521");
    EXPECT_EQ(w.Ed_DB_SID->text(), "ORCL");
    EXPECT_EQ(w.Ed_DB_User->text(), "scott");
    EXPECT_EQ(w.Ed_DB_PW->text(), "tiger");
    // The list indexes equal the stored codes: PRINT_KIND 0, PRINT_CPORT 3, TAG_KIND 1 and
    // SENSOR_TYPE 1.
    EXPECT_EQ(w.CB_Print_Kind->currentIndex(), 0);
    EXPECT_EQ(w.RG_Print_Out->ItemIndex(), 0);
    EXPECT_EQ(w.Cb_Print_Cport->currentIndex(), 3);
    EXPECT_EQ(w.Ed_Print_IP->text(), "127.0.0.100");
    EXPECT_EQ(w.Ed_Print_Port->text(), "9100");
    EXPECT_EQ(w.Cb_Tag_Kind->currentIndex(), 1);
    EXPECT_EQ(w.Cb_Tag_Form->currentIndex(), 0);
    EXPECT_EQ(w.Cb_Pitch->currentIndex(), 0);
    EXPECT_EQ(w.Cb_Sensor_Type->currentIndex(), 1);
    EXPECT_EQ(w.Ed_Label_TotalHeight->text(), "510");
    EXPECT_EQ(w.Ed_Label_Height->text(), "470");
    EXPECT_EQ(w.Ed_Label_Width->text(), "930");
    EXPECT_EQ(w.Ed_Print_Density->text(), "-3");
    EXPECT_EQ(w.Ed_Print_XPos->text(), "12");
    EXPECT_EQ(w.Ed_Print_YPos->text(), "40");
    EXPECT_EQ(w.Ed_Serial_No->text(), "0007");
    EXPECT_EQ(w.Rg_Print_Log->ItemIndex(), 0);
    EXPECT_EQ(w.Ed_Feeding->text(), "-75");
    EXPECT_EQ(w.Ed_Print_TopLine->text(), u("물자사랑"));
    EXPECT_EQ(w.Ed_Print_Speed->text(), "A");
    // Issue and power show three digits and the adjust and ribbon values two, the same widths the
    // RFID and adjust commands use.
    EXPECT_EQ(w.Ed_Issue_Retry->text(), "007");
    EXPECT_EQ(w.Ed_Power_Level->text(), "012");
    EXPECT_EQ(w.Ed_Adj_Retry->text(), "03");
    EXPECT_EQ(w.Ed_RBN_ADJ_FW->text(), "05");
    EXPECT_EQ(w.Ed_RBN_ADJ_BK->text(), "10");
    EXPECT_TRUE(boxes().isEmpty());
}

// Pins the fixed size, the group titles, the button captions and the list items. The hidden group
// and edits still exist, so other tests can fill and click them.
TEST_F(ConfigWindow, ControlsCaptionsAndHiddenParts) {
    TFConfig& w = open();
    EXPECT_EQ(w.size(), QSize(592, 750));
    EXPECT_EQ(w.GB_Setting->title(), u("환경설정"));
    EXPECT_EQ(w.GB_RFID->title(), u("RFID 설정"));
    EXPECT_EQ(w.GB_Adjust->title(), u("ADJUST 설정"));
    EXPECT_EQ(w.GB_RFID->height(), 107);
    EXPECT_TRUE(w.GB_RFID->isVisible());
    // Built but never shown: the ribbon group and the adjust retry.
    EXPECT_FALSE(w.GB_Adjust->isVisible());
    EXPECT_FALSE(w.Ed_Adj_Retry->isVisible());
    EXPECT_FALSE(w.Lb_Adj_Retry->isVisible());
    EXPECT_EQ(w.Btn_Save->text(), u("저장"));
    EXPECT_EQ(w.Btn_Close->text(), u("완료"));
    EXPECT_EQ(w.Btn_RFID_Set->text(), u("설정"));
    EXPECT_EQ(w.Btn_RFID_Clear->text(), u("초기화"));
    EXPECT_EQ(w.Btn_Adjust_Set->text(), u("설정"));
    EXPECT_EQ(w.Btn_Adjust_Clear->text(), u("초기화"));
    EXPECT_EQ(w.RG_Print_Out->title(), u("프린터연결"));
    EXPECT_EQ(w.Rg_Print_Log->title(), u("Log출력여부"));

    const auto items = [](QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    };
    EXPECT_EQ(items(w.CB_Print_Kind), QStringList({"B-SX5T", "B-SA4T", "B-EX4T"}));
    EXPECT_EQ(items(w.Cb_Tag_Kind), QStringList({u("삼성테크윈"), u("루셈"), "UR-TECH", u("RF링크")}));
    EXPECT_EQ(items(w.Cb_Tag_Form), QStringList({u("라벨형"), u("고리형")}));
    EXPECT_EQ(items(w.Cb_Pitch), QStringList({"LONG", "SHORT"}));
    EXPECT_EQ(items(w.Cb_Sensor_Type), QStringList({u("투과"), u("반사")}));
    const QStringList ports = items(w.Cb_Print_Cport);
    // The first item stands for no port and the last is COM10. PRINT_CPORT is an index into this
    // list.
    ASSERT_EQ(ports.size(), 11);
    EXPECT_EQ(ports.front(), u("없음"));
    EXPECT_EQ(ports.back(), "COM10");

    QStringList captions;
    // Captions are gathered from every label and compared exactly, spacing included, so a reworded
    // caption fails by its own text.
    for (const QLabel* label : w.findChildren<QLabel*>())
        captions << label->text();
    for (const char* text : {"DataBase",
                             "DB IP",
                             "DBUser",
                             "PassWord",
                             "프린터종류",
                             "인쇄속도",
                             "B-SX5T : 3, 5, 8",
                             "B-SA4T : 2, 4,  6",
                             "B-EX4T : 3, 5, 8, A, C, E",
                             "시리얼포트",
                             "프린터IP",
                             "프린터PORT",
                             "전체라벨높이",
                             "(510)",
                             "라벨높이",
                             "(투과:320/반사:460)",
                             "라벨너비",
                             "(940)",
                             "시리얼번호",
                             "Feeding",
                             "(-9999 to 9999)(In units if 01mm)(투과:0200/반사:0060)",
                             "라벨상단표어",
                             "태그종류",
                             "태그형태",
                             "PITCH",
                             "센서타입",
                             "인쇄농도",
                             "(-10 to 10)",
                             "인쇄위치X",
                             "인쇄위치Y",
                             "ISSUE RETRY",
                             "(000 to 255)",
                             "POWER LEVEL",
                             "(009 to 018)",
                             "ADJ RETRY",
                             "(00 to 99)",
                             "RBN ADJ(FW)",
                             "RBN ADJ(BK)",
                             "(-15 to 0)(-생략)"})
        EXPECT_TRUE(captions.contains(u(text))) << text;

    // Object names are the controls' names.
    for (const char* name :
         {"Ed_DB_SID",      "Ed_IP",         "Ed_PORT",        "Ed_DB_User",           "Ed_DB_PW",
          "Ed_Print_Speed", "Ed_Print_IP",   "Ed_Print_Port",  "Ed_Label_TotalHeight", "Ed_Label_Height",
          "Ed_Label_Width", "Ed_Serial_No",  "Ed_Feeding",     "Ed_Print_TopLine",     "Ed_Print_Density",
          "Ed_Print_XPos",  "Ed_Print_YPos", "Ed_Issue_Retry", "Ed_Power_Level",       "Ed_Adj_Retry",
          "Ed_RBN_ADJ_FW",  "Ed_RBN_ADJ_BK"})
        EXPECT_NE(w.findChild<QLineEdit*>(name), nullptr) << name;
    for (const char* name :
         {"CB_Print_Kind", "Cb_Print_Cport", "Cb_Tag_Kind", "Cb_Tag_Form", "Cb_Pitch", "Cb_Sensor_Type"})
        EXPECT_NE(w.findChild<QComboBox*>(name), nullptr) << name;
    for (const char* name :
         {"Btn_Save", "Btn_Close", "Btn_RFID_Set", "Btn_RFID_Clear", "Btn_Adjust_Set", "Btn_Adjust_Clear"})
        EXPECT_NE(w.findChild<QPushButton*>(name), nullptr) << name;
}

// The masked edits, user and password, also lose undo after typing, unlike the unmasked SID.
TEST_F(ConfigWindow, EditsTakeWhatTheirKindAllows) {
    TFConfig& w = open();
    // The database user and password are masked.
    EXPECT_EQ(w.Ed_DB_User->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.Ed_DB_PW->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.Ed_DB_SID->echoMode(), QLineEdit::Normal);
    type(w.Ed_DB_PW, "tiger");
    EXPECT_EQ(w.Ed_DB_PW->displayText(), "*****");
    // What was typed into a masked edit cannot be undone back into view.
    EXPECT_FALSE(w.Ed_DB_PW->isUndoAvailable());
    type(w.Ed_DB_User, "scott");
    EXPECT_FALSE(w.Ed_DB_User->isUndoAvailable());
    type(w.Ed_DB_SID, "ORCL");
    EXPECT_TRUE(w.Ed_DB_SID->isUndoAvailable());

    // Each case types through the edit's rule. Speed is upper-cased, and the printer port keeps
    // only digits, at most four. Width drops the minus sign. Feeding keeps a leading minus and
    // four digits, and issue retry stops at three digits. Ribbon forward drops the minus sign. The
    // database port and the top line take any text.
    const struct {
        QLineEdit* edit;
        const char* typed;
        const char* shown;
    } cases[] = {
        {w.Ed_Print_Speed, "a", "A"},       {w.Ed_Print_Speed, "c5", "C5"},
        {w.Ed_Print_Port, "91x00", "9100"}, {w.Ed_Print_Port, "123456", "1234"},
        {w.Ed_Label_Width, "-94", "94"},    {w.Ed_Feeding, "-99999", "-9999"},
        {w.Ed_Feeding, "1-2", "12"},        {w.Ed_Print_Density, "-10", "-10"},
        {w.Ed_Issue_Retry, "2555", "255"},  {w.Ed_RBN_ADJ_FW, "-15", "15"},
        {w.Ed_PORT, "15210", "15210"},      {w.Ed_Print_TopLine, "Clean", "Clean"},
    };
    for (const auto& c : cases) {
        type(c.edit, u(c.typed));
        EXPECT_EQ(c.edit->text(), u(c.shown)) << c.edit->objectName().toStdString() << " " << c.typed;
    }
}

// No CONFIG.INI is written, so a save would leave the printer-address box. No box appearing shows
// that Enter pressed no button, while Return and keypad Enter both move focus on.
TEST_F(ConfigWindow, EnterMovesToTheNextControlAndPressesNoButton) {
    TFConfig& w = open();
    w.activateWindow();
    // Focus checks need the window active under the offscreen platform.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Ed_DB_SID->setFocus();
    QTest::keyClick(w.Ed_DB_SID, Qt::Key_Return);
    EXPECT_TRUE(w.Ed_IP->hasFocus());
    QTest::keyClick(w.Ed_IP, Qt::Key_Enter);
    EXPECT_TRUE(w.Ed_PORT->hasFocus());
    w.Ed_Print_YPos->setFocus();
    QTest::keyClick(w.Ed_Print_YPos, Qt::Key_Return);
    EXPECT_TRUE(boxes().isEmpty()) << "a button was pressed";
    EXPECT_TRUE(w.isVisible());
}

// Escape is sent to both the edit and the window. Neither closes the window nor undoes the typed
// serial number.
TEST_F(ConfigWindow, EscapeNeitherClosesTheWindowNorDropsWhatWasTyped) {
    TFConfig& w = open();
    type(w.Ed_Serial_No, "0099");
    QTest::keyClick(w.Ed_Serial_No, Qt::Key_Escape);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Ed_Serial_No->text(), "0099");
}

// Enter on a list does nothing, on Save it runs the save, and keypad Enter on Close hides the
// window.
TEST_F(ConfigWindow, EnterOnAFocusedButtonPressesIt) {
    TFConfig& w = open(); // no CONFIG.INI: the save stops at its first check
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Cb_Tag_Kind->setFocus();
    QTest::keyClick(w.Cb_Tag_Kind, Qt::Key_Return);
    EXPECT_TRUE(boxes().isEmpty()) << "Enter on a list pressed a button";
    w.Btn_Save->setFocus();
    QTest::keyClick(w.Btn_Save, Qt::Key_Return);
    EXPECT_EQ(boxes(), QStringList({"notice\tRFID\t" + u("프린터IP를 확인하세요.")}));
    w.Btn_Close->setFocus();
    QTest::keyClick(w.Btn_Close, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(w.isVisible());
}

// Values go in through typing, picks and radio clicks, so each one passes the rules an operator's
// input would. The file comes out as the sample with only the touched keys changed. The comment
// line, blank lines, key order, USER_ID and DB_OWNER, which have no edits, all stay. Typed texts
// are saved as stored: the serial number keeps its spaces, YPOS 048 becomes the number 48, speed e
// becomes E and power 018 becomes 18.
TEST_F(ConfigWindow, SaveWritesEveryKeyAndKeepsTheRest) {
    writeIni(sampleIni());
    TFConfig& w = open();
    type(w.Ed_IP, "10.9.8.7");
    type(w.Ed_DB_PW, u("새암호"));
    pick(w.CB_Print_Kind, 2);
    // Radio _1 is code 1 for PRINT_OUT, as Rg_Print_Log_1 is for PRINT_LOG below.
    w.findChild<QRadioButton*>("RG_Print_Out_1")->click();
    w.Cb_Print_Cport->setCurrentIndex(4);
    type(w.Ed_Serial_No, " 0042 ");
    type(w.Ed_Print_YPos, "048");
    type(w.Ed_Print_TopLine, u("깨끗한 나라"));
    type(w.Ed_Print_Speed, "e");
    type(w.Ed_Power_Level, "018");
    type(w.Ed_RBN_ADJ_BK, "15");
    w.findChild<QRadioButton*>("Rg_Print_Log_1")->click();
    w.Btn_Save->click();

    EXPECT_EQ(boxes(), QStringList({"notice\tRFID\t" + u("저장 되었습니다.")}));
    QString expected = sampleIni();
    expected.replace("DB_IP=10.1.2.3", "DB_IP=10.9.8.7")
        .replace("DB_PW=tiger", u("DB_PW=새암호"))
        .replace("PRINT_KIND=0", "PRINT_KIND=2")
        .replace("PRINT_OUT=0", "PRINT_OUT=1")
        .replace("PRINT_CPORT=3", "PRINT_CPORT=4")
        .replace("SERIAL_NO=0007", "SERIAL_NO= 0042 ")
        .replace("PRINT_YPOS=40", "PRINT_YPOS=48")
        .replace("PRINT_LOG=0", "PRINT_LOG=1")
        .replace(u("PRINT_TOPLINE=물자사랑"), u("PRINT_TOPLINE=깨끗한 나라"))
        .replace("PRINT_SPEED=3", "PRINT_SPEED=E")
        .replace("POWER_LEVEL=12", "POWER_LEVEL=18")
        .replace("RBN_ADJ_BK=10", "RBN_ADJ_BK=15");
    // The pick of "B-EX4T" set its default speed 8; "e" typed after it stays.
    EXPECT_EQ(iniBytes(), cp949::encode(expected));
    // gIni holds the converted number, not the typed text.
    EXPECT_EQ(gIni->FConfigInfo.Print_YPos, 48);
    EXPECT_EQ(gIni->FConnectInfo.User_ID, "OP01");
    EXPECT_TRUE(w.isVisible()) << "the window stays open after saving";
}

// Only the fields the save's checks need are typed; every other value comes from the window's
// design. The save writes every key in section order with CRLF line ends and no blank lines, and
// without USER_ID or DB_OWNER. Power 9 sits at the bottom of 009 to 018 and passes.
TEST_F(ConfigWindow, SaveIntoAFileWithoutKeysAddsThem) {
    TFConfig& w = open(); // no CONFIG.INI yet: defaults and design values
    type(w.Ed_Print_IP, "127.0.0.100");
    type(w.Ed_Print_Port, "9100");
    type(w.Ed_Serial_No, "1");
    type(w.Ed_Label_TotalHeight, "510");
    type(w.Ed_Label_Height, "480");
    type(w.Ed_Label_Width, "940");
    type(w.Ed_Power_Level, "9");
    w.Btn_Save->click();
    ASSERT_EQ(boxes(), QStringList({"notice\tRFID\t" + u("저장 되었습니다.")}));
    EXPECT_EQ(QString::fromLatin1(iniBytes()),
              "[CONNECTINFO]\r\nDB_IP=\r\nDB_PORT=\r\nDB_SID=\r\nDB_USER=\r\nDB_PW=\r\n"
              "[CONFIGINFO]\r\nPRINT_KIND=0\r\nPRINT_OUT=0\r\nPRINT_CPORT=0\r\nPRINT_IP=127.0.0.100\r\n"
              "PRINT_PORT=9100\r\nTAG_KIND=0\r\nTAG_FORM=0\r\nPITCH=0\r\nSENSOR_TYPE=0\r\n"
              "LABEL_TOTALHEIGHT=510\r\nLABEL_HEIGHT=480\r\nLABEL_WIDTH=940\r\nPRINT_DENSITY=0\r\n"
              "PRINT_XPOS=0\r\nPRINT_YPOS=0\r\nSERIAL_NO=1\r\nPRINT_LOG=1\r\nFEEDING=0\r\nPRINT_TOPLINE=\r\n"
              "PRINT_SPEED=5\r\n[RFIDINFO]\r\nISSUE_RETRY=0\r\nPOWER_LEVEL=9\r\nADJ_RETRY=0\r\n"
              "[ADJUSTINFO]\r\nRBN_ADJ_FW=0\r\nRBN_ADJ_BK=0\r\n");
}

// The demo settings must pass the first save unrefused, and their power level must come back as
// 10.
TEST_F(ConfigWindow, TheDemoSettingsPassTheFirstSave) {
    QFile demo(QStringLiteral(RFID_DEMO_SETTINGS));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly)) << RFID_DEMO_SETTINGS;
    // The demo file's LF line ends are turned into CRLF, the form sampleIni and the save use.
    writeIni(QString::fromUtf8(demo.readAll()).replace("\n", "\r\n"));
    TFConfig& w = open();
    w.Btn_Save->click();
    EXPECT_EQ(boxes(), QStringList({"notice\tRFID\t" + u("저장 되었습니다.")}));
    EXPECT_TRUE(iniText().contains("\r\nPOWER_LEVEL=10\r\n")) << iniText().toStdString();
}

// Each case opens a fresh window on the sample, breaks one value and saves. The first failing
// check shows its box, and nothing reaches gIni or the file. Ranges are pinned by their first
// refused value: total height 511, width 941, density -11, power 19, adjust retry 100 and ribbon
// back 16. Speed 4 is refused for B-SX5T, whose list is 3, 5, 8. Hidden edits are set with setText
// instead of typed.
TEST_F(ConfigWindow, RefusedValuesShowTheirMessageAndWriteNothing) {
    const struct {
        const char* name;
        std::function<void(TFConfig&)> change;
        const char* message;
    } cases[] = {
        {"printer address of 9", [](TFConfig& w) { type(w.Ed_Print_IP, "127.0.0.1"); },
         "프린터IP를 확인하세요."},
        {"printer port 0", [](TFConfig& w) { type(w.Ed_Print_Port, "0"); }, "프린터PORT를 확인하세요."},
        {"serial without a port",
         [](TFConfig& w) {
             w.findChild<QRadioButton*>("RG_Print_Out_1")->click();
             w.Cb_Print_Cport->setCurrentIndex(0);
         },
         "시리얼포트를 확인하세요."},
        {"blank serial number", [](TFConfig& w) { type(w.Ed_Serial_No, "  "); }, "시리얼번호를 확인하세요."},
        {"total height 511", [](TFConfig& w) { type(w.Ed_Label_TotalHeight, "511"); },
         "전체라벨높이를 확인하세요."},
        {"width 941", [](TFConfig& w) { type(w.Ed_Label_Width, "941"); }, "라벨너비를 확인하세요."},
        {"density -11", [](TFConfig& w) { type(w.Ed_Print_Density, "-11"); }, "인쇄농도를 확인하세요."},
        {"power 19", [](TFConfig& w) { type(w.Ed_Power_Level, "19"); }, "POWER LEVEL를 확인하세요."},
        {"hidden adjust retry 100", [](TFConfig& w) { w.Ed_Adj_Retry->setText("100"); },
         "ADJ RETRY를 확인하세요."},
        {"hidden ribbon back 16", [](TFConfig& w) { w.Ed_RBN_ADJ_BK->setText("16"); },
         "RBN ADJ(BK)를 확인하세요."},
        {"speed 4 on B-SX5T", [](TFConfig& w) { type(w.Ed_Print_Speed, "4"); },
         "지원하지 않는 인쇄속도 입니다."},
    };
    // Each iteration rewrites the file and reopens, so no case sees another's changes.
    for (const auto& c : cases) {
        writeIni(sampleIni());
        TFConfig& w = open();
        c.change(w);
        w.Btn_Save->click();
        EXPECT_EQ(boxes(), QStringList({"notice\tRFID\t" + u(c.message)})) << c.name;
        EXPECT_EQ(iniBytes(), cp949::encode(sampleIni())) << c.name;
        // Print_IP and Serial_No come before the failing value, yet gIni still holds the sample. A
        // refused check therefore stores nothing.
        EXPECT_EQ(gIni->FConfigInfo.Print_IP, "127.0.0.100") << c.name;
        EXPECT_EQ(gIni->FConfigInfo.Serial_No, "0007") << c.name;
        clearBoxes();
    }
}

// A conversion failure shows an error box rather than a notice. Here it stops the save before gIni
// changes, so the typed address is neither stored nor written.
TEST_F(ConfigWindow, AnEmptyNumberEndsTheSaveWithTheConversionError) {
    writeIni(sampleIni());
    TFConfig& w = open();
    type(w.Ed_Print_IP, "127.0.0.222");
    type(w.Ed_Label_Width, "");
    w.Btn_Save->click();
    EXPECT_EQ(boxes(), QStringList({"error\tRFID\t" + u("라벨너비 값이 비어 있습니다. 정수여야 합니다.")}));
    EXPECT_EQ(iniBytes(), cp949::encode(sampleIni()));
    EXPECT_EQ(gIni->FConfigInfo.Print_IP, "127.0.0.100");
}

// The message names the edit by its caption, hidden edits included. An empty text gets its own
// wording, different from one that is not a number, such as '-'.
TEST_F(ConfigWindow, TheConversionErrorNamesTheEntryByItsCaption) {
    const struct {
        const char* caption;
        // A member pointer, because every case opens a new window.
        QLineEdit* TFConfig::*edit;
        const char* text;
        const char* message;
    } cases[] = {
        {"프린터PORT", &TFConfig::Ed_Print_Port, "", "프린터PORT 값이 비어 있습니다. 정수여야 합니다."},
        {"전체라벨높이", &TFConfig::Ed_Label_TotalHeight, "", "전체라벨높이 값이 비어 있습니다. 정수여야 합니다."},
        {"라벨높이", &TFConfig::Ed_Label_Height, "-", "라벨높이 값 '-'은(는) 정수가 아닙니다."},
        {"라벨너비", &TFConfig::Ed_Label_Width, "", "라벨너비 값이 비어 있습니다. 정수여야 합니다."},
        {"인쇄농도", &TFConfig::Ed_Print_Density, "-", "인쇄농도 값 '-'은(는) 정수가 아닙니다."},
        {"인쇄위치X", &TFConfig::Ed_Print_XPos, "", "인쇄위치X 값이 비어 있습니다. 정수여야 합니다."},
        {"인쇄위치Y", &TFConfig::Ed_Print_YPos, "", "인쇄위치Y 값이 비어 있습니다. 정수여야 합니다."},
        {"Feeding", &TFConfig::Ed_Feeding, "-", "Feeding 값 '-'은(는) 정수가 아닙니다."},
        {"ISSUE RETRY", &TFConfig::Ed_Issue_Retry, "", "ISSUE RETRY 값이 비어 있습니다. 정수여야 합니다."},
        {"POWER LEVEL", &TFConfig::Ed_Power_Level, "", "POWER LEVEL 값이 비어 있습니다. 정수여야 합니다."},
        {"ADJ RETRY (hidden)", &TFConfig::Ed_Adj_Retry, "", "ADJ RETRY 값이 비어 있습니다. 정수여야 합니다."},
        {"RBN ADJ(FW) (hidden)", &TFConfig::Ed_RBN_ADJ_FW, "", "RBN ADJ(FW) 값이 비어 있습니다. 정수여야 합니다."},
        {"RBN ADJ(BK) (hidden)", &TFConfig::Ed_RBN_ADJ_BK, "", "RBN ADJ(BK) 값이 비어 있습니다. 정수여야 합니다."},
    };
    for (const auto& c : cases) {
        writeIni(sampleIni());
        TFConfig& w = open();
        (w.*c.edit)->setText(c.text);
        w.Btn_Save->click();
        EXPECT_EQ(boxes(), QStringList({"error\tRFID\t" + u(c.message)})) << c.caption;
        EXPECT_EQ(iniBytes(), cp949::encode(sampleIni())) << c.caption;
        clearBoxes();
    }
}

// The file is read-only, so the write fails after the values are stored. The error box carries the
// path, and the file keeps the sample bytes.
TEST_F(ConfigWindow, AFileThatCannotBeWrittenReachesTheErrorBox) {
    writeIni(sampleIni());
    QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    TFConfig& w = open();
    type(w.Ed_Serial_No, "0099");
    w.Btn_Save->click();
    EXPECT_EQ(boxes(), QStringList({"error\tRFID\tUnable to write to " + iniPath()}));
    EXPECT_EQ(iniBytes(), cp949::encode(sampleIni()));
    // The settings in memory keep the new values.
    EXPECT_EQ(gIni->FConfigInfo.Serial_No, "0099");
}

// Each text holds a character the save cannot write in code page 949. The box names the file,
// section and key, and leaves the text itself out. The file stays as it was.
TEST_F(ConfigWindow, ACharacterTheCodePageLacksIsRefusedNamingItsKey) {
    const std::tuple<QLineEdit* TFConfig::*, QString, const char*> cases[] = {
        {&TFConfig::Ed_DB_PW, "tiger" + QString(QChar(0x2028)), "[CONNECTINFO] DB_PW 값"},
        {&TFConfig::Ed_Print_TopLine, u("물자사랑 café"), "[CONFIGINFO] PRINT_TOPLINE 값"}};
    for (const auto& [edit, text, named] : cases) {
        writeIni(sampleIni());
        clearBoxes();
        TFConfig& w = open();
        type(w.*edit, text);
        w.Btn_Save->click();
        const QStringList shown = boxes();
        ASSERT_EQ(shown.size(), 1) << named;
        EXPECT_TRUE(shown[0].startsWith("error\tRFID\t" + iniPath())) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(u(named))) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(u("코드 페이지 949"))) << shown[0].toStdString();
        EXPECT_FALSE(shown[0].contains(text));
        EXPECT_EQ(iniBytes(), cp949::encode(sampleIni())) << named;
    }
}

// Every paste is tried in every edit, each time on a fresh file. Whatever the save does, no other
// key may change and the line count must stay the same, so no pasted line break or section header
// reaches the file. A successful save must read back field for field, and a refused one must leave
// the file byte for byte.
TEST_F(ConfigWindow, PastedTextsReachNoOtherKeyAndReadBackAsSaved) {
    // A one-character string holding NUL, built so the text is not cut at it.
    const QString nul(QChar(u'\0'));
    const QString pastes[] = {"0042\r\n[RFIDINFO]\r\nPOWER_LEVEL=99",
                              "5432\r\n",
                              "7\n",
                              "9" + nul + "\r\n[X]",
                              "'secret'",
                              "\"3\"",
                              u("물자\r\nPRINT_SPEED=|}{XX"),
                              "|}{XX"};
    const std::pair<QLineEdit* TFConfig::*, const char*> edits[] = {
        {&TFConfig::Ed_DB_SID, "CONNECTINFO/DB_SID"},
        {&TFConfig::Ed_IP, "CONNECTINFO/DB_IP"},
        {&TFConfig::Ed_PORT, "CONNECTINFO/DB_PORT"},
        {&TFConfig::Ed_DB_User, "CONNECTINFO/DB_USER"},
        {&TFConfig::Ed_DB_PW, "CONNECTINFO/DB_PW"},
        {&TFConfig::Ed_Print_Speed, "CONFIGINFO/PRINT_SPEED"},
        {&TFConfig::Ed_Print_IP, "CONFIGINFO/PRINT_IP"},
        {&TFConfig::Ed_Print_Port, "CONFIGINFO/PRINT_PORT"},
        {&TFConfig::Ed_Label_TotalHeight, "CONFIGINFO/LABEL_TOTALHEIGHT"},
        {&TFConfig::Ed_Label_Height, "CONFIGINFO/LABEL_HEIGHT"},
        {&TFConfig::Ed_Label_Width, "CONFIGINFO/LABEL_WIDTH"},
        {&TFConfig::Ed_Serial_No, "CONFIGINFO/SERIAL_NO"},
        {&TFConfig::Ed_Feeding, "CONFIGINFO/FEEDING"},
        {&TFConfig::Ed_Print_TopLine, "CONFIGINFO/PRINT_TOPLINE"},
        {&TFConfig::Ed_Print_Density, "CONFIGINFO/PRINT_DENSITY"},
        {&TFConfig::Ed_Print_XPos, "CONFIGINFO/PRINT_XPOS"},
        {&TFConfig::Ed_Print_YPos, "CONFIGINFO/PRINT_YPOS"},
        {&TFConfig::Ed_Issue_Retry, "RFIDINFO/ISSUE_RETRY"},
        {&TFConfig::Ed_Power_Level, "RFIDINFO/POWER_LEVEL"},
        {&TFConfig::Ed_Adj_Retry, "RFIDINFO/ADJ_RETRY"},
        {&TFConfig::Ed_RBN_ADJ_FW, "ADJUSTINFO/RBN_ADJ_FW"},
        {&TFConfig::Ed_RBN_ADJ_BK, "ADJUSTINFO/RBN_ADJ_BK"}};
    writeIni(sampleIni());
    const QByteArray before = iniBytes();
    const QMap<QString, QString> keysBefore = keysOf(iniPath());
    const QString saved = "notice\tRFID\t" + u("저장 되었습니다.");
    for (const auto& [edit, pastedKey] : edits) {
        for (const QString& paste : pastes) {
            const std::string what = std::string(pastedKey) + " <- " + paste.toStdString();
            writeIni(sampleIni());
            clearBoxes();
            TFConfig& w = open();
            PasteInto(w.*edit, paste);
            // CR, LF and NUL never survive into the edit's text.
            EXPECT_FALSE((w.*edit)->text().contains(QRegularExpression("[\r\n\\x00]"))) << what;
            w.Btn_Save->click();

            const QMap<QString, QString> keysAfter = keysOf(iniPath());
            for (auto it = keysBefore.begin(); it != keysBefore.end(); ++it) {
                // Only the key the paste went into may change.
                if (it.key() != QLatin1String(pastedKey)) {
                    EXPECT_EQ(keysAfter[it.key()], it.value()) << what << ": " << it.key().toStdString();
                }
            }
            EXPECT_EQ(iniBytes().count('\n'), before.count('\n')) << what;
            // The save's outcome decides which check applies, because a paste may leave a value
            // that a check refuses.
            if (boxes() == QStringList{saved}) {
                // What was saved reads back exactly, quotes included.
                EXPECT_EQ(everyField(TiniOption(program())), everyField(*gIni)) << what;
            } else {
                EXPECT_EQ(iniBytes(), before) << what;
            }
        }
    }
}

// A paste keeps only its text up to the first CR, LF or NUL, and that part must still pass the
// edit's rule. A part that fails is dropped whole, so the edit keeps its old text. "\nORCL" keeps
// an empty first line, which empties the SID.
TEST_F(ConfigWindow, PastesKeepTheFirstLineThatTheEditsRuleTakes) {
    writeIni(sampleIni());
    TFConfig& w = open();
    const QString nul(QChar(u'\0'));
    const struct {
        QLineEdit* edit;
        QString pasted;
        QString kept;
    } cases[] = {
        {w.Ed_Serial_No, "0042\r\n[RFIDINFO]\r\nPOWER_LEVEL=99", "0042"},
        {w.Ed_Print_TopLine, u("물자\r\nPRINT_SPEED=|}{XX"), u("물자")},
        {w.Ed_DB_PW, "pw" + nul + "x", "pw"},
        {w.Ed_DB_SID, "\nORCL", ""},
        {w.Ed_PORT, "5432\r\n", "5432"},
        {w.Ed_Print_Speed, "8\r", "8"},
        // A first line that the edit's own rule refuses leaves the edit as it was.
        {w.Ed_Print_Port, "12x\r\n", "9100"},
        {w.Ed_DB_PW, "'secret'", "'secret'"}};
    for (const auto& c : cases) {
        PasteInto(c.edit, c.pasted);
        EXPECT_EQ(c.edit->text(), c.kept) << c.edit->objectName().toStdString();
    }
    // The save then stores what the pastes kept.
    w.Btn_Save->click();
    EXPECT_EQ(boxes(), QStringList({"notice\tRFID\t" + u("저장 되었습니다.")}));
    const TiniOption saved(program());
    EXPECT_EQ(saved.FConfigInfo.Serial_No, "0042");
    EXPECT_EQ(saved.FConfigInfo.Print_TopLine, u("물자"));
    EXPECT_EQ(saved.FConfigInfo.Print_Speed, "8");
    EXPECT_EQ(saved.FConnectInfo.DB_PW, "'secret'");
    // No paste touched power, so it stays at the sample's 12.
    EXPECT_EQ(saved.FRFIDInfo.Power_Level, 12);
}

// Close hides the window without saving. The file, gIni and the boxes stay untouched, even though
// the sensor pick filled defaults into the edits.
TEST_F(ConfigWindow, CloseDropsWhatWasNotSaved) {
    writeIni(sampleIni());
    TFConfig& w = open();
    type(w.Ed_Serial_No, "0099");
    pick(w.Cb_Sensor_Type, 0);
    w.Btn_Close->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(iniBytes(), cp949::encode(sampleIni()));
    EXPECT_EQ(gIni->FConfigInfo.Serial_No, "0007");
    EXPECT_EQ(gIni->FConfigInfo.Label_Height, 470);
    EXPECT_TRUE(boxes().isEmpty());
}

// Picks run the defaults one after another, each on top of the last, so the order of the picks
// here matters.
TEST_F(ConfigWindow, PicksFillTheDefaults) {
    writeIni(sampleIni());
    TFConfig& w = open();
    // B-SX5T, 반사, LONG, 라벨형 with 루셈 stored; picking UR-TECH fills its row.
    type(w.Ed_Print_Speed, "3");
    // UR-TECH's row gives height 500 and feeding 0030. The total height keeps the sample's 510
    // because reflective rows never set it.
    pick(w.Cb_Tag_Kind, 2);
    EXPECT_EQ(w.Ed_Label_Height->text(), "500");
    EXPECT_EQ(w.Ed_Feeding->text(), "0030");
    EXPECT_EQ(w.Ed_Print_YPos->text(), "40");
    EXPECT_EQ(w.Ed_Power_Level->text(), "010");
    EXPECT_EQ(w.Ed_Label_TotalHeight->text(), "510");
    EXPECT_EQ(w.Ed_Print_Speed->text(), "5") << "every pick resets the speed to the model's";

    // 투과: the same values whatever else is picked; adjust retry and density stay.
    pick(w.Cb_Sensor_Type, 0);
    EXPECT_EQ(w.Ed_Label_TotalHeight->text(), "510");
    EXPECT_EQ(w.Ed_Label_Height->text(), "320");
    EXPECT_EQ(w.Ed_Feeding->text(), "0200");
    EXPECT_EQ(w.Ed_Print_YPos->text(), "0");
    EXPECT_EQ(w.Ed_Power_Level->text(), "010");
    EXPECT_EQ(w.Ed_Adj_Retry->text(), "03");
    EXPECT_EQ(w.Ed_Print_Density->text(), "-3");

    // B-SA4T with 반사 and LONG: only the connection jumps to USB.
    pick(w.CB_Print_Kind, 1);
    // Still transmissive, picking the model changes only the speed, to B-SA4T's 4. The USB switch
    // waits for the reflective pick.
    EXPECT_EQ(w.Ed_Print_Speed->text(), "4");
    pick(w.Cb_Sensor_Type, 1);
    EXPECT_EQ(w.RG_Print_Out->ItemIndex(), 2);
    EXPECT_EQ(w.Ed_Label_Height->text(), "320");
    EXPECT_EQ(w.Ed_Feeding->text(), "0200");

    // SHORT on B-SA4T fills the hidden adjust retry and the density too.
    pick(w.Cb_Pitch, 1);
    // B-SA4T SHORT label with UR-TECH: height 500, feeding 0000, Y 50, power 012, adjust 03 and
    // density 0.
    EXPECT_EQ(w.Ed_Label_Height->text(), "500");
    EXPECT_EQ(w.Ed_Feeding->text(), "0000");
    EXPECT_EQ(w.Ed_Print_YPos->text(), "50");
    EXPECT_EQ(w.Ed_Power_Level->text(), "012");
    EXPECT_EQ(w.Ed_Adj_Retry->text(), "03");
    EXPECT_EQ(w.Ed_Print_Density->text(), "0");
    EXPECT_TRUE(boxes().isEmpty());
}

// RF링크 on a reflective LONG label is refused with a notice. The pick stays and the label values
// keep the sample's.
TEST_F(ConfigWindow, ARefusedPickKeepsTheValuesAndStaysSelected) {
    writeIni(sampleIni());
    TFConfig& w = open();
    type(w.Ed_Print_Speed, "8");
    pick(w.Cb_Tag_Kind, 3); // RF링크 with B-SX5T, 반사, LONG, 라벨형
    EXPECT_EQ(boxes(), QStringList({"notice\tRFID\t" + u("RF링크의 라벨형TAG Type은 지원하지 않습니다.")}));
    EXPECT_EQ(w.Cb_Tag_Kind->currentIndex(), 3);
    EXPECT_EQ(w.Ed_Label_Height->text(), "470");
    EXPECT_EQ(w.Ed_Feeding->text(), "60");
    EXPECT_EQ(w.Ed_Power_Level->text(), "012");
    // The speed is still reset from the typed 8 to the model's 5, since a refused row keeps its
    // speed.
    EXPECT_EQ(w.Ed_Print_Speed->text(), "5");
}

// setCurrentIndex emits no activated signal, so neither change fills any default.
TEST_F(ConfigWindow, ProgramSelectionsRunNoDefaults) {
    writeIni(sampleIni());
    TFConfig& w = open();
    w.Cb_Sensor_Type->setCurrentIndex(0);
    w.CB_Print_Kind->setCurrentIndex(2);
    EXPECT_EQ(w.Ed_Label_Height->text(), "470");
    EXPECT_EQ(w.Ed_Print_Speed->text(), "3");
}

// Codes outside a list's range select nothing, and saving writes -1 back. With no model the speed
// is neither checked nor reset, so Z survives the pick and the save.
TEST_F(ConfigWindow, CodesOutsideTheListsLeaveNoSelectionAndStoreMinusOne) {
    writeIni(sampleIni().replace("PRINT_KIND=0", "PRINT_KIND=7").replace("TAG_KIND=1", "TAG_KIND=-2"));
    TFConfig& w = open();
    EXPECT_EQ(w.CB_Print_Kind->currentIndex(), -1);
    EXPECT_EQ(w.Cb_Tag_Kind->currentIndex(), -1);
    // No model: no speed check and no speed default.
    type(w.Ed_Print_Speed, "Z");
    pick(w.Cb_Pitch, 1);
    EXPECT_EQ(w.Ed_Print_Speed->text(), "Z");
    // No refusal here: the unselected lists pass the save's checks.
    w.Btn_Save->click();
    EXPECT_EQ(boxes(), QStringList({"notice\tRFID\t" + u("저장 되었습니다.")}));
    EXPECT_EQ(gIni->FConfigInfo.Print_Kind, -1);
    EXPECT_EQ(gIni->FConfigInfo.Tag_Kind, -1);
    EXPECT_TRUE(iniText().contains("\r\nPRINT_KIND=-1\r\n"));
    EXPECT_TRUE(iniText().contains("\r\nPRINT_SPEED=Z\r\n"));
}

// Loading stops at the first stored value that is not a number, and the box names the file, the
// key and the text. Fields read before PRINT_LOG show the file's values. The window stays open.
TEST_F(ConfigWindow, ALogChoiceThatIsNoNumberStopsTheLoadThere) {
    writeIni(sampleIni().replace("PRINT_LOG=0", "PRINT_LOG=Y"));
    TFConfig& w = open();
    EXPECT_EQ(boxes(), QStringList({"error\tRFID\t" + u("CONFIG.INI의 PRINT_LOG 값 'Y'은(는) 정수가 아닙니다.")}));
    EXPECT_TRUE(w.isVisible());
    // Loaded before the log choice:
    EXPECT_EQ(w.Ed_Serial_No->text(), "0007");
    EXPECT_EQ(w.Ed_Print_YPos->text(), "40");
    // After it, the design values:
    EXPECT_EQ(w.Rg_Print_Log->ItemIndex(), 1);
    EXPECT_EQ(w.Ed_Feeding->text(), "0");
    EXPECT_EQ(w.Ed_Print_TopLine->text(), u("물자사랑"));
    EXPECT_EQ(w.Ed_Print_Speed->text(), "");
    EXPECT_EQ(w.Ed_Issue_Retry->text(), "0");
    EXPECT_EQ(w.Ed_RBN_ADJ_BK->text(), "0");
}

// Renders the window to PELKORA-config.png. Each helper returns the offending texts or controls,
// so an empty list passes.
TEST_F(ConfigWindow, ShowsEveryTextWholeAndReadableWithoutOverlaps) {
    writeIni(sampleIni());
    TFConfig& w = open();
    const QImage shot = rfid::testing::saveScreenshot(w, "PELKORA-config.png");
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(rfid::testing::cutTexts(w), QStringList());
    EXPECT_EQ(rfid::testing::misplacedControls(w), QStringList());
    EXPECT_EQ(rfid::testing::hardToReadTexts(w, shot), QStringList());
}

} // namespace
