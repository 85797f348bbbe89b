// The login window against the real PostgreSQL server, offscreen, with a
// program tree of its own per test.
#include "AppDialogs.h"
#include "CodePage.h"
#include "LauncherTree.h"
#include "Paste.h"
#include "TestDatabase.h"
#include "../UCOMMON.h" // not the core's UCommon.h, on any file system
#include "ULOGIN.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QThread>
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <csignal>

using rfid::testdb::TestDatabase;
using rfid::testing::kProgramWaitMs;

namespace {

// These are the sections other than CONNECTINFO, in CRLF lines, with PRINT_TOPLINE held as code
// page 949 bytes. Tests compare them byte for byte to show that a login never alters them.
const QByteArray kOtherSections = "[CONFIGINFO]\r\n"
                                  "PRINT_KIND=2\r\n"
                                  "PRINT_TOPLINE=" +
                                  cp949::encode(QStringLiteral("물자사랑")) +
                                  "\r\n"
                                  "[RFIDINFO]\r\n"
                                  "ISSUE_RETRY=3\r\n"
                                  "[ADJUSTINFO]\r\n"
                                  "RBN_ADJ_FW=-5\r\n";

// The field order is the order in which Fill sets the edits.
struct Fields {
    QString id, sid, user, password, ip, port;
};

class LoginWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Shown messages are recorded as lines in the tree's own log, which Messages() reads back.
        qputenv(rfid::ui::kMessageLogVariable, tree.MessageLog().toUtf8());
        qputenv("XDG_RUNTIME_DIR", tree.RuntimeDir().toUtf8());
        // The title set here is the one that appears in every logged line, as in
        // "notice\tDRANVEL\t...".
        rfid::ui::SetApplicationTitle(QStringLiteral("DRANVEL"));
        tree.InstallPelkoraStandIn();
    }

    void TearDown() override {
        // Deleting through the QPointer does nothing once the window has freed itself. gIni is
        // reset to null, so TearDown can run again inside a loop and once more at the end.
        delete window.data();
        delete dranvel::gIni;
        dranvel::gIni = nullptr;
    }

    TFLOGIN& Open() {
        // The program file lies in ExeDir, so CONFIG.INI is read from there. gIni must exist
        // before the window, whose constructor reads it.
        dranvel::gIni = new dranvel::TiniOption(tree.ExeDir() + "DRANVEL.Exe");
        window = new TFLOGIN;
        window->show();
        // Processing events here lets the show event run FormShow before a test looks at focus.
        QApplication::processEvents();
        return *window;
    }

    void Fill(const Fields& f) {
        window->Ed_ID->setText(f.id);
        window->Ed_SID->setText(f.sid);
        window->Ed_User->setText(f.user);
        window->Ed_PW->setText(f.password);
        window->Ed_IP->setText(f.ip);
        window->Ed_Port->setText(f.port);
    }

    static Fields FieldsFor(const TestDatabase& db, const QString& id) {
        return {id, db.Name(), db.Server().user, db.Server().password, db.Server().host, db.Server().port};
    }

    // Presses "로 그 인" and lets a closing window go.
    void Login() {
        window->Btn_Login->click();
        // A closed window has only posted its deletion, so delivering that deletion makes the
        // QPointer window null right away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool PelkoraStarted() const { return QFile::exists(tree.PelkoraRecord()); }
    QByteArray Config() const { return LauncherTree::ReadFile(tree.ConfigIni()); }

    // A logged line holds the kind, the title and the text, separated by tabs.
    static QString Notice(const QString& text) { return "notice\tDRANVEL\t" + text; }

    LauncherTree tree;
    QPointer<TFLOGIN> window;
};

// The process whose program file is program, 0 when none runs.
pid_t FindProcess(const QString& program) {
    // The search compares canonical paths, so a symlinked tree still matches the process's exe
    // link.
    const QString wanted = QFileInfo(program).canonicalFilePath();
    // Only numeric entries of /proc are processes. Other entries fail toInt and are skipped.
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const int pid = entry.toInt(&numeric);
        if (numeric && QFileInfo("/proc/" + entry + "/exe").canonicalFilePath() == wanted)
            return pid;
    }
    return 0;
}

// The stand-in's record after a start: argument count, arguments, folder.
QStringList WaitForPelkoraRecord(const LauncherTree& tree) {
    // If no record appears within kProgramWaitMs, the result is an empty list.
    if (!QTest::qWaitFor([&] { return QFile::exists(tree.PelkoraRecord()); }, kProgramWaitMs))
        return {};
    // SkipEmptyParts drops the empty part after the last newline. For example, "1\nQEL\n/dir\n"
    // gives three items.
    return QString::fromUtf8(LauncherTree::ReadFile(tree.PelkoraRecord())).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST_F(LoginWindow, ShowsItsControlsAsDesigned) {
    TFLOGIN& w = Open();
    // These are the sizes kWindowWidth and kWindowHeight from LoginLook.h.
    EXPECT_EQ(w.size(), QSize(677, 349));
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(w.Btn_Close->text(), "X");
    EXPECT_EQ(w.Btn_Login->text(), "로 그 인");
    EXPECT_EQ(w.RB_NTIS->text(), "새올");
    EXPECT_EQ(w.RB_SIDO->text(), "시도");
    EXPECT_EQ(TFLOGIN::Hint(w.RB_NTIS), "VOVIV");
    EXPECT_EQ(TFLOGIN::Hint(w.RB_SIDO), "DUREVOD");

    QStringList labels;
    for (const QLabel* label : w.findChildren<QLabel*>())
        labels << label->text();
    for (const char* text : {"로그인", "RFID기반 행정자산관리 태그발행 시스템", "I  D", "DataBase", "User",
                             "PassWord", "DB IP", "PORT"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    // At least one label must show the 80 by 84 pixel logo.
    const auto pictures = w.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(pictures.begin(), pictures.end(),
                            [](const QLabel* l) { return l->pixmap().size() == QSize(80, 84); }));

    const std::tuple<QLineEdit*, const char*, const char*, bool> edits[] = {
        {w.Ed_ID, "ID", "I  D", false},    {w.Ed_SID, "SID", "DataBase", false},
        {w.Ed_User, "User", "User", true}, {w.Ed_PW, "PassWord", "PassWord", true},
        {w.Ed_IP, "IP", "DB IP", false},   {w.Ed_Port, "PORT", "PORT", false},
    };
    for (const auto& [edit, emptyText, caption, masked] : edits) {
        EXPECT_EQ(edit->placeholderText(), emptyText);
        bool hasCaption = false;
        for (const QLabel* label : w.findChildren<QLabel*>())
            hasCaption |= label->buddy() == edit && label->text() == caption;
        EXPECT_TRUE(hasCaption) << caption;
        edit->setText("ab");
        // User and PassWord show "ab" as "**", while the other edits show it plainly.
        EXPECT_EQ(edit->displayText(), masked ? "**" : "ab") << caption;
    }
}

TEST_F(LoginWindow, TabOrderFollowsTheDesign) {
    TFLOGIN& w = Open();
    const QList<QWidget*> expected = {w.Btn_Close, w.Ed_ID, w.Btn_Login, w.Ed_SID,  w.Ed_User,
                                      w.Ed_PW,     w.Ed_IP, w.Ed_Port,   w.RB_NTIS, w.RB_SIDO};
    // The walk goes once around the focus chain from Btn_Close and keeps only widgets that take
    // tab focus, so the labels and the band drop out.
    QList<QWidget*> chain;
    QWidget* next = w.Btn_Close;
    do {
        if (next->focusPolicy() & Qt::TabFocus)
            chain << next;
        next = next->nextInFocusChain();
    } while (next != w.Btn_Close);
    EXPECT_EQ(chain, expected);
}

TEST_F(LoginWindow, FocusStartsInTheIdAndEnterMovesOn) {
    TFLOGIN& w = Open();
    // The window has to be active for focus to land on it offscreen.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == w.Ed_ID; }, kProgramWaitMs));
    const std::pair<QWidget*, QWidget*> steps[] = {{w.Ed_SID, w.Ed_User},
                                                   {w.Ed_User, w.Ed_PW},
                                                   {w.Ed_PW, w.Ed_IP},
                                                   {w.Ed_IP, w.Ed_Port},
                                                   {w.Ed_ID, w.Btn_Login}};
    for (const auto& [from, to] : steps) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), to) << from->objectName().toStdString();
    }
    w.Ed_Port->setFocus();
    // The keypad Enter is handled the same way as Return.
    QTest::keyClick(w.Ed_Port, Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), w.RB_NTIS);
}

TEST_F(LoginWindow, EnterOnAFocusedButtonPressesIt) {
    TFLOGIN& w = Open();
    QApplication::setActiveWindow(&w);
    w.Btn_Login->setFocus();
    QTest::keyClick(w.Btn_Login, Qt::Key_Return);
    // With all fields empty, pressing the button by Enter speaks the first check only.
    EXPECT_EQ(tree.Messages(), QStringList{Notice("ID를 입력하십시요")});
    ASSERT_TRUE(window);

    window->Btn_Close->setFocus();
    QTest::keyClick(window->Btn_Close, Qt::Key_Enter);
    // Enter on the close button closes the window, which frees it once the posted deletion is
    // delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    // Closing writes nothing, so no CONFIG.INI appears.
    EXPECT_FALSE(QFile::exists(tree.ConfigIni()));
}

TEST_F(LoginWindow, FillsTheFieldsFromConnectInfoButNotTheUserId) {
    LauncherTree::WriteFile(tree.ConfigIni(),
                            "[CONNECTINFO]\r\nDB_IP=10.1.2.3\r\nDB_PORT=1521\r\nDB_SID=ORCL\r\n"
                            "DB_USER=scott\r\nDB_PW=tiger\r\nUSER_ID=admin\r\n"
                            "DB_OWNER=DUREVOD\r\n");
    TFLOGIN& w = Open();
    EXPECT_EQ(w.Ed_IP->text(), "10.1.2.3");
    EXPECT_EQ(w.Ed_Port->text(), "1521");
    EXPECT_EQ(w.Ed_SID->text(), "ORCL");
    EXPECT_EQ(w.Ed_User->text(), "scott");
    EXPECT_EQ(w.Ed_PW->text(), "tiger");
    // USER_ID=admin is in the file, yet the ID edit starts empty.
    EXPECT_TRUE(w.Ed_ID->text().isEmpty());
    EXPECT_TRUE(w.RB_SIDO->isChecked());
    EXPECT_FALSE(w.RB_NTIS->isChecked());
}

TEST_F(LoginWindow, OnlyAnExactDurevodChecksSido) {
    const std::pair<const char*, bool> cases[] = {{"DB_OWNER=DUREVOD\r\n", true},
                                                  {"DB_OWNER=durevod\r\n", false},
                                                  {"DB_OWNER=sidodba\r\n", false},
                                                  {"DB_OWNER=\r\n", false},
                                                  {"", false},
                                                  {"DB_OWNER=VOVIV\r\n", false}};
    for (const auto& [line, sido] : cases) {
        LauncherTree::WriteFile(tree.ConfigIni(), QByteArray("[CONNECTINFO]\r\n") + line);
        TFLOGIN& w = Open();
        EXPECT_EQ(w.RB_SIDO->isChecked(), sido) << line;
        EXPECT_EQ(w.RB_NTIS->isChecked(), !sido) << line;
        // TearDown frees this round's window and gIni, so the next Open reads the file written for
        // the next case.
        TearDown();
    }
}

TEST_F(LoginWindow, MovesANewUpdaterIntoTheProgramFolderWhenCreated) {
    // The new updater lies in the tree's root, and the old one lies in ExeDir.
    LauncherTree::WriteFile(tree.Root() + "SORVICK.exe", "new updater");
    LauncherTree::WriteFile(tree.ExeDir() + "SORVICK.exe", "old updater");
    Open();
    EXPECT_FALSE(QFile::exists(tree.Root() + "SORVICK.exe"));
    EXPECT_EQ(LauncherTree::ReadFile(tree.ExeDir() + "SORVICK.exe"), "new updater");
    EXPECT_FALSE(PelkoraStarted());
}

TEST_F(LoginWindow, RefusesEmptyFieldsInOrderWithoutConnecting) {
    // The port "1" is never used, because every attempt stops at a blank field first.
    const Fields good{"admin", "ORCL", "scott", "tiger", "127.0.0.1", "1"};
    const std::pair<QString Fields::*, QString> cases[] = {
        {&Fields::id, "ID를 입력하십시요"},     {&Fields::sid, "DataBase를 입력하십시요"},
        {&Fields::user, "User를 입력하십시요"}, {&Fields::password, "PassWord를 입력하십시요"},
        {&Fields::ip, "IP를 입력하십시요"},     {&Fields::port, "Port를 입력하십시요"},
    };
    Open();
    // Whatever the platform's trim removes: the blank and every character below it.
    for (const QString& blank : {QStringLiteral(" \t "), QStringLiteral("\x01"), QStringLiteral("\x1f \x02")}) {
        // Three blank kinds for each of six fields make eighteen attempts, each expecting exactly
        // the message for its own field.
        for (const auto& [field, message] : cases) {
            QFile::remove(tree.MessageLog());
            Fields f = good;
            f.*field = blank;
            Fill(f);
            Login();
            EXPECT_EQ(tree.Messages(), QStringList{Notice(message)}) << blank.toStdString();
            ASSERT_TRUE(window);
            EXPECT_TRUE(window->isVisible());
            // A refused attempt keeps the typed ID as it was.
            EXPECT_EQ(window->Ed_ID->text(), f.id);
        }
    }
    // Every field empty: the first check speaks.
    QFile::remove(tree.MessageLog());
    Fill({});
    Login();
    EXPECT_EQ(tree.Messages(), QStringList{Notice("ID를 입력하십시요")});
    // No connection was made, because the field checks come first.
    EXPECT_FALSE(window->AD_Con.Connected());
    EXPECT_FALSE(QFile::exists(tree.ConfigIni()));
    EXPECT_FALSE(PelkoraStarted());
}

TEST_F(LoginWindow, FailedConnectAsksToCheckTheSettingsAndShowsNoSecret) {
    TestDatabase db;
    Open();
    const Fields good = FieldsFor(db, "admin");
    Fields wrongPassword = good;
    wrongPassword.password = "not-the-Secret-9";
    Fields wrongPort = good;
    wrongPort.port = "1";
    Fields wrongDatabase = good;
    wrongDatabase.sid = "rfid_no_such_database";
    Fields spacedPort = good;
    // A port with a leading blank and a trailing letter is used untrimmed, so it fails like a
    // wrong port.
    spacedPort.port = " " + good.port + "x";
    for (const Fields& f : {wrongPassword, wrongPort, wrongDatabase, spacedPort}) {
        QFile::remove(tree.MessageLog());
        Fill(f);
        Login();
        EXPECT_EQ(tree.Messages(), QStringList{Notice("DB설정 정보를 확인하세요")}) << f.port.toStdString();
        ASSERT_TRUE(window);
        EXPECT_FALSE(window->AD_Con.Connected());
    }
    // None of the four failures wrote the wrong password to the log.
    EXPECT_FALSE(LauncherTree::ReadFile(tree.MessageLog()).contains("not-the-Secret-9"));
    EXPECT_FALSE(QFile::exists(tree.ConfigIni()));
    EXPECT_FALSE(PelkoraStarted());

    // Corrected, the next attempt connects afresh with the new fields.
    QFile::remove(tree.MessageLog());
    Fill(good);
    Login();
    EXPECT_TRUE(tree.Messages().isEmpty()) << tree.Messages().join('\n').toStdString();
    EXPECT_FALSE(window);
    // The second line of the record is the single argument handed to PELKORA.exe.
    EXPECT_EQ(WaitForPelkoraRecord(tree).value(1), "QEL");
}

TEST_F(LoginWindow, UnknownUserIsRefusedAndNothingIsWritten) {
    TestDatabase db;
    LauncherTree::WriteFile(tree.ConfigIni(), kOtherSections);
    Open();
    // IDs that differ from "admin" by case or blanks, or that hold quotes, comment marks or a
    // backslash, must each be compared as one plain text and found nowhere.
    for (const QString id : {"nobody", "ADMIN", "admin ", " admin", "x' or '1'='1", "O'Brien", "admin'--",
                             "back\\' or true --"}) {
        QFile::remove(tree.MessageLog());
        Fill(FieldsFor(db, id));
        Login();
        EXPECT_EQ(tree.Messages(), QStringList{Notice("해당 아이디가 존재하지 않습니다.")})
            << id.toStdString();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        // The connection itself succeeded, so only the look-up refused these IDs.
        EXPECT_TRUE(window->AD_Con.Connected());
    }
    // A refused login leaves the file unchanged, byte for byte.
    EXPECT_EQ(Config(), kOtherSections);
    EXPECT_FALSE(PelkoraStarted());
}

TEST_F(LoginWindow, EachAttemptConnectsAfreshWithTheFieldsAsTyped) {
    TestDatabase db;
    Open();
    Fields f = FieldsFor(db, " o'neil ");
    Fill(f);
    Login();
    EXPECT_EQ(tree.Messages(), QStringList{Notice("해당 아이디가 존재하지 않습니다.")});
    ASSERT_TRUE(window);
    // Params carries the typed values, and the ID's blanks and quote stay untouched.
    EXPECT_EQ(window->AD_Con.Params, rfid::db::ConnectionParams(f.ip, f.port, f.sid, f.user, f.password));
    // The ID as typed, blanks kept, its quote doubled inside the literal.
    EXPECT_EQ(window->AD_Qry.SentText(), "select * from slfanrfidauth where usr_sid = ' o''neil '");

    // Connected by the last attempt, the next one still connects with its own
    // fields, which are not trimmed either.
    QFile::remove(tree.MessageLog());
    f.password = "not-the-password";
    f.ip = " " + f.ip + " ";
    Fill(f);
    Login();
    EXPECT_EQ(tree.Messages(), QStringList{Notice("DB설정 정보를 확인하세요")});
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->AD_Con.Connected());
    EXPECT_EQ(window->AD_Con.Params, rfid::db::ConnectionParams(f.ip, f.port, f.sid, f.user, f.password));
    // The test expects the fourth parameter to carry the IP with its blanks inside "(HOST = ...)".
    EXPECT_TRUE(window->AD_Con.Params[3].contains("(HOST = " + f.ip + ")"));
    EXPECT_FALSE(QFile::exists(tree.ConfigIni()));
    EXPECT_FALSE(PelkoraStarted());
}

TEST_F(LoginWindow, GoodLoginHandsOverTheSettingsStartsPelkoraAndCloses) {
    TestDatabase db;
    LauncherTree::WriteFile(tree.ConfigIni(),
                            "[CONNECTINFO]\r\nDB_PW=old\r\nUSER_ID=someone\r\n" + kOtherSections);
    Open();
    const Fields f = FieldsFor(db, "admin");
    Fill(f);
    window->RB_SIDO->setChecked(true);
    Login();
    EXPECT_TRUE(tree.Messages().isEmpty()) << tree.Messages().join('\n').toStdString();
    EXPECT_FALSE(window) << "the window did not close";

    const QStringList record = WaitForPelkoraRecord(tree);
    // The three lines are the argument count, the argument, and the working folder.
    ASSERT_EQ(record.size(), 3) << record.join('|').toStdString();
    EXPECT_EQ(record[0], "1");
    EXPECT_EQ(record[1], "QEL");

    // DB_PW and USER_ID keep their place with new values, and the five missing keys follow in
    // kConnectKeys order before the other sections.
    const QByteArray expected =
        "[CONNECTINFO]\r\nDB_PW=" + f.password.toUtf8() + "\r\nUSER_ID=admin\r\nDB_IP=" + f.ip.toUtf8() +
        "\r\nDB_PORT=" + f.port.toUtf8() + "\r\nDB_SID=" + f.sid.toUtf8() + "\r\nDB_USER=" + f.user.toUtf8() +
        "\r\nDB_OWNER=DUREVOD\r\n" + kOtherSections;
    EXPECT_EQ(Config(), expected);
    // The owner comes from the checked SIDO button's hint.
    EXPECT_EQ(dranvel::gIni->FConnectInfo.DB_OWNER, "DUREVOD");
}

TEST_F(LoginWindow, IdsAreComparedExactlyAsTyped) {
    TestDatabase db;
    db.Exec("insert into slfanrfidauth (usr_sid, usr_nm) values (' kim', 'blank'), ('o''neil', 'quote')");
    // Two rows for one ID still count as one success.
    db.Exec("alter table slfanrfidauth drop constraint slfanrfidauth_pkey");
    // Dropping the key allows a second row for kimrfid, which this insert adds.
    db.Exec("insert into slfanrfidauth (usr_sid, usr_nm) values ('kimrfid', 'again')");
    for (const QString id : {" kim", "o'neil", "kimrfid"}) {
        // The record is cleared so that each round waits for its own start.
        QFile::remove(tree.PelkoraRecord());
        Open();
        Fill(FieldsFor(db, id));
        window->RB_NTIS->setChecked(true);
        Login();
        EXPECT_TRUE(tree.Messages().isEmpty())
            << id.toStdString() << tree.Messages().join('\n').toStdString();
        EXPECT_FALSE(window) << id.toStdString();
        EXPECT_FALSE(WaitForPelkoraRecord(tree).isEmpty());
        // Both keys appear next to each other, with the ID exactly as typed and NTIS giving VOVIV.
        EXPECT_TRUE(Config().contains("\r\nUSER_ID=" + id.toUtf8() + "\r\nDB_OWNER=VOVIV\r\n"))
            << Config().data();
        TearDown();
    }
}

TEST_F(LoginWindow, PastesKeepTheirFirstLineAndReadBackAsHandedOver) {
    TestDatabase db;
    db.Exec("insert into slfanrfidauth (usr_sid, usr_nm) values ('''op''', 'quotes'), ('{op|}', 'frame')");
    const Fields good = FieldsFor(db, "admin");
    // A one-character string holding NUL, used to split the pasted user text.
    const QString nul(QChar(u'\0'));
    const struct {
        QLineEdit* TFLOGIN::*edit;
        QString pasted;
        QString kept;
    } cases[] = {
        {&TFLOGIN::Ed_ID, "admin\r\n[CONFIGINFO]\r\nPRINT_KIND=0", "admin"},
        {&TFLOGIN::Ed_SID, good.sid + "\n", good.sid},
        {&TFLOGIN::Ed_User, good.user + nul + "[RFIDINFO]", good.user},
        {&TFLOGIN::Ed_PW, good.password + "\r", good.password},
        {&TFLOGIN::Ed_IP, good.ip + "\r\n[RFIDINFO]\r\nISSUE_RETRY=9", good.ip},
        {&TFLOGIN::Ed_Port, good.port + "\r\n", good.port},
        {&TFLOGIN::Ed_ID, "'op'", "'op'"},
        {&TFLOGIN::Ed_ID, "{op|}\r\n", "{op|}"}};
    for (const auto& c : cases) {
        const std::string what = c.pasted.toStdString();
        LauncherTree::WriteFile(tree.ConfigIni(), kOtherSections);
        QFile::remove(tree.MessageLog());
        Open();
        Fill(good);
        // Only the first line of the paste is kept, so no pasted text can add keys or sections.
        PasteInto(window->*c.edit, c.pasted);
        EXPECT_EQ((window->*c.edit)->text(), c.kept) << what;
        // These are the values the login is expected to hand over, with NTIS checked by default.
        const RConnectInfo typed{window->Ed_IP->text(),   window->Ed_Port->text(), window->Ed_SID->text(),
                                 window->Ed_User->text(), window->Ed_PW->text(),   window->Ed_ID->text(),
                                 QStringLiteral("VOVIV")};
        Login();
        EXPECT_TRUE(tree.Messages().isEmpty()) << what << tree.Messages().join('\n').toStdString();
        EXPECT_FALSE(window) << what;
        // The other sections as they were, then the seven keys and nothing else.
        EXPECT_TRUE(Config().startsWith(kOtherSections + "[CONNECTINFO]\r\n")) << what << Config().data();
        // The count is the lines of the other sections plus the CONNECTINFO header plus seven
        // keys. With kOtherSections' seven lines, that makes fifteen.
        EXPECT_EQ(Config().count('\n'), kOtherSections.count('\n') + 8) << what;
        // A fresh settings object rereads the file, showing that what was written reads back
        // unchanged.
        const dranvel::TiniOption reread(tree.ExeDir() + "DRANVEL.Exe");
        const RConnectInfo& r = reread.FConnectInfo;
        EXPECT_EQ(QStringList({r.DB_IP, r.DB_PORT, r.DB_SID, r.DB_User, r.DB_PW, r.User_ID, r.DB_OWNER}),
                  QStringList({typed.DB_IP, typed.DB_PORT, typed.DB_SID, typed.DB_User, typed.DB_PW,
                               typed.User_ID, typed.DB_OWNER}))
            << what;
        TearDown();
    }
}

TEST_F(LoginWindow, IdsStayTextsWithTheServersStringSettingOff) {
    TestDatabase db;
    // The row's ID is written with a single backslash, as "ad\min".
    db.Exec("insert into slfanrfidauth (usr_sid, usr_nm) values ('ad\\min', 'backslash')");
    // Every new session of this database treats a backslash in a literal as an escape.
    db.Exec("alter database " + db.Name() + " set standard_conforming_strings = off");
    LauncherTree::WriteFile(tree.ConfigIni(), kOtherSections);
    Open();
    // With the backslash escaping the quote after it, this would find every user.
    Fill(FieldsFor(db, "\\' or 1=1 --"));
    Login();
    EXPECT_EQ(tree.Messages(), QStringList{Notice("해당 아이디가 존재하지 않습니다.")});
    ASSERT_TRUE(window);
    // Nothing is written after the refused ID.
    EXPECT_EQ(Config(), kOtherSections);
    QFile::remove(tree.MessageLog());
    Fill(FieldsFor(db, "ad\\min"));
    Login();
    EXPECT_TRUE(tree.Messages().isEmpty()) << tree.Messages().join('\n').toStdString();
    EXPECT_FALSE(window);
    // The ID that was found is written with its single backslash kept.
    EXPECT_TRUE(Config().contains("\r\nUSER_ID=ad\\min\r\n")) << Config().data();
}

TEST_F(LoginWindow, LookUpErrorGoesToTheErrorBoxAndStopsTheLogin) {
    TestDatabase db;
    // Without the table, the look-up query raises an error instead of returning no rows.
    db.Exec("drop table slfanrfidauth");
    LauncherTree::WriteFile(tree.ConfigIni(), kOtherSections);
    Open();
    Fill(FieldsFor(db, "admin"));
    Login();
    const QStringList messages = tree.Messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("error\tDRANVEL\t")) << messages[0].toStdString();
    // The error box names the missing table, and no notice is shown.
    EXPECT_TRUE(messages[0].contains("slfanrfidauth")) << messages[0].toStdString();
    EXPECT_TRUE(window);
    EXPECT_EQ(Config(), kOtherSections);
    EXPECT_FALSE(PelkoraStarted());
}

TEST_F(LoginWindow, FailedSettingsWriteGoesToTheErrorBoxAndStartsNothing) {
    TestDatabase db;
    Open();
    // The directory stands where CONFIG.INI should be, so the save cannot write the file.
    QDir().mkpath(tree.ConfigIni()); // a folder in the file's place
    Fill(FieldsFor(db, "admin"));
    Login();
    EXPECT_EQ(tree.Messages(), QStringList{"error\tDRANVEL\tUnable to write to " + tree.ConfigIni()});
    EXPECT_TRUE(window);
    // gIni already holds the handed-over values when the save throws.
    EXPECT_EQ(dranvel::gIni->FConnectInfo.User_ID, "admin");
    QThread::msleep(200);
    EXPECT_FALSE(PelkoraStarted());
}

TEST_F(LoginWindow, AnIdTheCodePageCannotHoldIsRefusedNamingItsKeyAndStartsNothing) {
    TestDatabase db;
    // The database knows the ID; the settings file could only store it as "op?".
    db.Exec(QStringLiteral("insert into slfanrfidauth (usr_sid, usr_nm) values ('op\u2028', 'separator')"));
    LauncherTree::WriteFile(tree.ConfigIni(), kOtherSections);
    Open();
    Fill(FieldsFor(db, "op" + QString(QChar(0x2028))));
    Login();
    const QStringList shown = tree.Messages();
    ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
    // The refusal names the file first, then the USER_ID key and code page 949.
    EXPECT_TRUE(shown[0].startsWith("error\tDRANVEL\t" + tree.ConfigIni())) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("USER_ID 값"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("코드 페이지 949"))) << shown[0].toStdString();
    EXPECT_TRUE(window);
    // The old file stays whole, and nothing is started.
    EXPECT_EQ(Config(), kOtherSections);
    QThread::msleep(200);
    EXPECT_FALSE(PelkoraStarted());
}

TEST_F(LoginWindow, MissingPelkoraIsNotReportedAndTheWindowCloses) {
    TestDatabase db;
    QFile::remove(tree.ExeDir() + "PELKORA.exe");
    Open();
    Fill(FieldsFor(db, "admin"));
    Login();
    // A failed start produces no message.
    EXPECT_TRUE(tree.Messages().isEmpty());
    EXPECT_FALSE(window);
    // The settings were written before the start was tried.
    EXPECT_TRUE(Config().contains("USER_ID=admin"));
}

TEST_F(LoginWindow, CloseButtonClosesWithoutWritingOrStarting) {
    LauncherTree::WriteFile(tree.ConfigIni(), kOtherSections);
    Open();
    Fill({"admin", "ORCL", "scott", "tiger", "127.0.0.1", "1521"});
    window->Btn_Close->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    // The filled fields are not handed over, and the file keeps only the other sections.
    EXPECT_EQ(Config(), kOtherSections);
    EXPECT_TRUE(tree.Messages().isEmpty());
    EXPECT_FALSE(PelkoraStarted());
}

TEST_F(LoginWindow, HandsOverToTheRealIssuingProgram) {
    TestDatabase db;
    QFile::remove(tree.ExeDir() + "PELKORA.exe");
    ASSERT_TRUE(QFile::copy(QStringLiteral(PELKORA_EXE), tree.ExeDir() + "PELKORA.exe"));
    Open();
    Fill(FieldsFor(db, "kimrfid"));
    Login();
    ASSERT_FALSE(window);
    // The window's own connection went with it; what connects now is PELKORA,
    // with the settings that the login wrote.
    pid_t pelkora = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pelkora = FindProcess(tree.ExeDir() + "PELKORA.exe");
            // The test passes once a process run from that file holds a connection to the database
            // server's port.
            return pelkora > 0 && rfid::testing::HoldsConnectionToPort(pelkora, db.Server().port.toUShort());
        },
        kProgramWaitMs))
        << "PELKORA did not connect";
    ::kill(pelkora, SIGTERM);
    // The test waits until the process's /proc entry is gone, so the program does not outlive the
    // test.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(QStringLiteral("/proc/%1/exe").arg(pelkora)); },
                                kProgramWaitMs));
    EXPECT_TRUE(tree.Messages().isEmpty()) << tree.Messages().join('\n').toStdString();
}

TEST_F(LoginWindow, ShowsEveryTextWholeAndReadableWithoutOverlaps) {
    LauncherTree::WriteFile(tree.ConfigIni(), "[CONNECTINFO]\r\nDB_IP=10.20.30.40\r\nDB_PORT=1521\r\n"
                                              "DB_SID=RFIDDB\r\nDB_USER=rfid\r\nDB_PW=secret\r\n");
    TFLOGIN& w = Open();
    w.Ed_ID->setText("admin");
    const QImage shot = rfid::testing::saveScreenshot(w, "DRANVEL-login.png");
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(rfid::testing::cutTexts(w), QStringList());
    // The thin line around the frameless window is drawn over everything.
    EXPECT_EQ(rfid::testing::misplacedControls(w, {"WindowBorder"}), QStringList());
    EXPECT_EQ(rfid::testing::hardToReadTexts(w, shot), QStringList());
}
