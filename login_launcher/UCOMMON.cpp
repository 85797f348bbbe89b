/*
 * Keeps the launcher's settings object, which reads and writes only section CONNECTINFO of
 * CONFIG.INI. The table kConnectKeys pairs each key with a member pointer of RConnectInfo, so
 * loading and saving walk the same seven entries.
 */
#include "UCOMMON.h"

#include "IniFile.h"

namespace dranvel {

TiniOption* gIni = nullptr;

namespace {

const QString kSection = QStringLiteral("CONNECTINFO");

// One CONNECTINFO key with the RConnectInfo field it fills. The key name and the field name differ
// in case for DB_USER and USER_ID.
struct ConnectKey {
    const char* key;
    QString RConnectInfo::*field;
};

// The keys in the order in which they are read and written.
constexpr ConnectKey kConnectKeys[] = {
    {"DB_IP", &RConnectInfo::DB_IP},       {"DB_PORT", &RConnectInfo::DB_PORT},
    {"DB_SID", &RConnectInfo::DB_SID},     {"DB_USER", &RConnectInfo::DB_User},
    {"DB_PW", &RConnectInfo::DB_PW},       {"USER_ID", &RConnectInfo::User_ID},
    {"DB_OWNER", &RConnectInfo::DB_OWNER},
};

} // namespace

TiniOption::TiniOption(const QString& programFile) {
    InitPathInfo(programFile);
    LoadToIniFile();
}

void TiniOption::InitPathInfo(const QString& programFile) {
    FPathInfo = MakePathInfo(programFile);
}

void TiniOption::LoadToIniFile() {
    // A missing key reads as an empty text, as does a missing or refused file.
    const IniFile ini(FPathInfo.IniFileInfo);
    mLoadRefusal = ini.readRefusal();
    for (const ConnectKey& entry : kConnectKeys)
        FConnectInfo.*entry.field = ini.readString(kSection, QString::fromLatin1(entry.key), QString());
}

void TiniOption::SaveToIniFile() {
    // A fresh IniFile is read from disk here, so the other sections and the existing keys are
    // kept. Per the tests, existing keys keep their place, and missing keys are appended in table
    // order.
    IniFile ini(FPathInfo.IniFileInfo);
    for (const ConnectKey& entry : kConnectKeys)
        ini.writeString(kSection, QString::fromLatin1(entry.key), FConnectInfo.*entry.field);
    // All seven keys are written, even the unchanged ones. A throw from save leaves the old file
    // as it was.
    ini.save();
}

} // namespace dranvel
