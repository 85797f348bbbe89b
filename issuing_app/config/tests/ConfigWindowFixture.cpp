/*
 * Implements the fixture shared by the window and printer tests. It provides a temporary root with
 * an EXE folder for CONFIG.INI, and logs message boxes to root/boxes.log. Its helpers write and
 * read the file in code page 949 and act like an operator on edits and lists. open() rebuilds gIni
 * and the window on each call, so a test can rewrite the file and open again within one run.
 */
#include "ConfigWindowFixture.h"

#include "AppDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

void ConfigWindowTest::SetUp() {
    // The temporary root starts empty, so each test begins with no CONFIG.INI until writeIni runs.
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkdir("EXE"));
    // Boxes are appended to this file instead of being shown on screen; boxes() reads them back.
    qputenv(rfid::ui::kMessageLogVariable, QFile::encodeName(root.path() + "/boxes.log"));
    rfid::ui::SetApplicationTitle(QStringLiteral("RFID"));
}

void ConfigWindowTest::TearDown() {
    // The window is dropped first, then gIni is cleared before the object it points to is freed.
    // This way nothing is left pointing at freed settings.
    window.reset();
    gIni = nullptr;
    ini.reset();
    qunsetenv(rfid::ui::kMessageLogVariable);
}

TFConfig& ConfigWindowTest::open() {
    window.reset();
    // The settings are read from CONFIG.INI next to program().
    ini = std::make_unique<TiniOption>(program());
    gIni = ini.get();
    window = std::make_unique<TFConfig>();
    window->show();
    return *window;
}

void ConfigWindowTest::writeIni(const QString& text) const {
    QFile file(iniPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Encodes in code page 949, the same form the tests expect iniBytes() to hold after a save.
    file.write(cp949::encode(text));
}

QByteArray ConfigWindowTest::iniBytes() const {
    QFile file(iniPath());
    // A missing file reads as <missing>, which no expected text equals.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QString ConfigWindowTest::sampleIni() {
    return u(
        "; 태그발행기 설정\r\n"
        "[CONNECTINFO]\r\nDB_IP=10.1.2.3\r\nDB_PORT=1521\r\nDB_SID=ORCL\r\nDB_USER=scott\r\nDB_PW=tiger\r\n"
        "USER_ID=OP01\r\nDB_OWNER=VOVIV\r\n\r\n"
        "[CONFIGINFO]\r\nPRINT_KIND=0\r\nPRINT_OUT=0\r\nPRINT_CPORT=3\r\nPRINT_IP=127.0.0.100\r\n"
        "PRINT_PORT=9100\r\nTAG_KIND=1\r\nTAG_FORM=0\r\nPITCH=0\r\nSENSOR_TYPE=1\r\n"
        "LABEL_TOTALHEIGHT=510\r\nLABEL_HEIGHT=470\r\nLABEL_WIDTH=930\r\nPRINT_DENSITY=-3\r\n"
        "PRINT_XPOS=12\r\nPRINT_YPOS=40\r\nSERIAL_NO=0007\r\nPRINT_LOG=0\r\nFEEDING=60\r\n"
        "PRINT_TOPLINE=물자사랑\r\nPRINT_SPEED=3\r\n\r\n"
        "[RFIDINFO]\r\nISSUE_RETRY=5\r\nPOWER_LEVEL=12\r\nADJ_RETRY=3\r\n\r\n"
        "[ADJUSTINFO]\r\nRBN_ADJ_FW=5\r\nRBN_ADJ_BK=10\r\n");
}

QStringList ConfigWindowTest::boxes() const {
    QFile file(root.path() + "/boxes.log");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Empty lines are skipped, so a trailing newline adds no entry.
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void ConfigWindowTest::clearBoxes() const {
    QFile::remove(root.path() + "/boxes.log");
}

void ConfigWindowTest::type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    // Select-all followed by one Backspace clears the edit through key handling.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    // One key event per character, Korean ones included.
    for (const QChar c : text) {
        // Each character is sent as key text with Key_unknown, so the edit's input rules apply to
        // it as if typed.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

void ConfigWindowTest::pick(QComboBox* list, int index) {
    // What the list's drop-down does when the operator clicks an item.
    list->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, and the window fills defaults only on that
    // signal.
    emit list->activated(index);
}
