// The settings object: its path rule and the keys of CONFIG.INI.
#include "UCommon.h"

#include "Errors.h"
#include "IniFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTime>

#include <variant>
#include <vector>

// Stays null until the program start sets it; code that reads settings through it, such as the
// serial printer's port number, needs that done first.
TiniOption* gIni = nullptr;

namespace {

// One key of CONFIG.INI and the field it fills.
struct SettingKey {
    const char* section;
    const char* key;
    std::variant<QString*, int*> field;
    // A text key missing from the file takes this text ("1" for PRINT_LOG, "5" for PRINT_SPEED);
    // integer keys always fall back to 0.
    const char* defaultText = ""; // for a missing text key; Integer keys give 0
    // Keys marked false are read by LoadToIniFile but never written by SaveToIniFile.
    bool savedByThisProgram = true;
};

// Every key in the order in which it is read and written.
std::vector<SettingKey> settingKeys(TiniOption& o) {
    // Each entry points into o's records, so the list is valid only while o lives; it is built
    // anew on every load and save.
    RConnectInfo& c = o.FConnectInfo;
    RConfigInfo& g = o.FConfigInfo;
    RRFIDInfo& r = o.FRFIDInfo;
    RAdjustInfo& a = o.FAdjustInfo;
    const char* connect = "CONNECTINFO";
    const char* config = "CONFIGINFO";
    return {
        {connect, "DB_IP", &c.DB_IP},
        {connect, "DB_PORT", &c.DB_PORT},
        {connect, "DB_SID", &c.DB_SID},
        {connect, "DB_USER", &c.DB_User},
        {connect, "DB_PW", &c.DB_PW},
        // The launcher hands these over; this program only reads them.
        {connect, "USER_ID", &c.User_ID, "", false},
        {connect, "DB_OWNER", &c.DB_OWNER, "", false},
        {config, "PRINT_KIND", &g.Print_Kind},
        {config, "PRINT_OUT", &g.Print_Out},
        {config, "PRINT_CPORT", &g.Print_Cport},
        {config, "PRINT_IP", &g.Print_IP},
        {config, "PRINT_PORT", &g.Print_Port},
        {config, "TAG_KIND", &g.Tag_Kind},
        {config, "TAG_FORM", &g.Tag_Form},
        {config, "PITCH", &g.Pitch},
        {config, "SENSOR_TYPE", &g.Sensor_Type},
        {config, "LABEL_TOTALHEIGHT", &g.Label_TotalHeight},
        {config, "LABEL_HEIGHT", &g.Label_Height},
        {config, "LABEL_WIDTH", &g.Label_Width},
        {config, "PRINT_DENSITY", &g.Print_Density},
        {config, "PRINT_XPOS", &g.Print_XPos},
        {config, "PRINT_YPOS", &g.Print_YPos},
        {config, "SERIAL_NO", &g.Serial_No},
        {config, "PRINT_LOG", &g.Print_Log, "1"},
        {config, "FEEDING", &g.Feeding},
        {config, "PRINT_TOPLINE", &g.Print_TopLine},
        {config, "PRINT_SPEED", &g.Print_Speed, "5"},
        {"RFIDINFO", "ISSUE_RETRY", &r.Issue_Retry},
        {"RFIDINFO", "POWER_LEVEL", &r.Power_Level},
        {"RFIDINFO", "ADJ_RETRY", &r.Adj_Retry},
        {"ADJUSTINFO", "RBN_ADJ_FW", &a.RBN_ADJ_FW},
        {"ADJUSTINFO", "RBN_ADJ_BK", &a.RBN_ADJ_BK},
    };
}

QString ownExecutable() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Without an application object, the running executable is found through /proc/self/exe, a
    // Linux path; canonicalFilePath gives an empty string when it cannot be resolved.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

TiniOption::TiniOption(const QString& programFile) {
    InitPathInfo(programFile.isEmpty() ? ownExecutable() : programFile);
    LoadToIniFile();
}

void TiniOption::InitPathInfo(const QString& programFile) {
    FPathInfo = MakePathInfo(programFile);
}

void TiniOption::LoadToIniFile() {
    const IniFile ini(FPathInfo.IniFileInfo);
    // The refusal is kept for the caller to show, and every key is still read afterwards, so each
    // field takes whatever the reader returns for it.
    mLoadRefusal = ini.readRefusal();
    for (const SettingKey& setting : settingKeys(*this)) {
        const QString section = QString::fromLatin1(setting.section);
        const QString key = QString::fromLatin1(setting.key);
        if (auto* text = std::get_if<QString*>(&setting.field))
            **text = ini.readString(section, key, QString::fromLatin1(setting.defaultText));
        else
            *std::get<int*>(setting.field) = ini.readInteger(section, key, 0);
    }
}

void TiniOption::SaveToIniFile() {
    IniFile ini(FPathInfo.IniFileInfo);
    for (const SettingKey& setting : settingKeys(*this)) {
        if (!setting.savedByThisProgram)
            continue;
        const QString section = QString::fromLatin1(setting.section);
        const QString key = QString::fromLatin1(setting.key);
        if (auto* text = std::get_if<QString*>(&setting.field))
            ini.writeString(section, key, **text);
        else
            ini.writeInteger(section, key, *std::get<int*>(setting.field));
    }
    // All keys go into the IniFile object first and reach the disk only in this single save.
    ini.save();
}

QString TiniOption::FmtAdd(int iSoc, int iLen, QChar sChar) {
    if (iLen <= 0)
        return QString();
    // Pads on the left and keeps the last iLen characters: 42, 5, '0' gives "00042", while 123456,
    // 3 gives "456", cutting the high digits.
    return (QString(iLen, sChar) + QString::number(iSoc)).right(iLen);
}

QVariant TiniOption::func_IIF(bool Condition, const QVariant& TVal, const QVariant& FVal) {
    return Condition ? TVal : FVal;
}

namespace {

// The encoding works on at most this many characters of its input.
constexpr int kEncodedCharsMax = 9;
constexpr int kEncodedLength = 128;

// The product of the current second and millisecond, read until it is not 0.
int nonZeroTimeProduct() {
    // The time is read twice, so seconds and milliseconds may come from different moments. A
    // second or millisecond of 0 makes the product 0, and the loop reads again.
    for (;;) {
        const int seconds = QTime::currentTime().second();
        const int milliseconds = QTime::currentTime().msec();
        if (seconds * milliseconds != 0)
            return seconds * milliseconds;
    }
}

} // namespace

QString TiniOption::DtEncoding(const QString& SrcDT) const {
    QRandomGenerator* random = QRandomGenerator::global();
    const QString source = SrcDT.left(kEncodedCharsMax);
    const int noiseCount = nonZeroTimeProduct();

    // Only the first 128 characters survive the cut, so the noise stops there.
    QString tail;
    // Each noise number has 1 to 3 digits, and noiseCount can be as small as 1, so the result can
    // be shorter than 128 characters.
    for (int i = 0; i < noiseCount && tail.size() < kEncodedLength; ++i)
        tail += QString::number(random->bounded(1000));

    QString head;
    for (const QChar c : source) {
        // Each character adds 5 digits (r plus its code) to the head and puts its 3-digit r in
        // front of the tail, so the last character's r comes first in the tail: 'A' (65) with r =
        // 7 gives "00072" and "007".
        const int r = int(random->bounded(999));
        head += FmtAdd(r + c.unicode(), 5, QLatin1Char('0'));
        tail.prepend(FmtAdd(r, 3, QLatin1Char('0')));
    }
    return Trim((head + tail).left(kEncodedLength));
}

QString TiniOption::DtDecoding(const QString& SrcDT) const {
    QString decoded;
    for (int i = 1; i <= 6; ++i) {
        // For a 6-character source the head is 30 digits and character i's r sits at 30 + 3 * (6 -
        // i) = 48 - 3i, so i = 1 reads r at 45 and i = 6 at 30.
        const int code = StrToInt(SrcDT.mid(5 * i - 5, 5)) - StrToInt(SrcDT.mid(49 - 3 * i - 1, 3));
        decoded += QChar(static_cast<char16_t>(code));
    }
    return decoded;
}
