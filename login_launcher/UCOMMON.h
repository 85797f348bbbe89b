#pragma once
// The launcher's settings object: the path rule and section CONNECTINFO of
// CONFIG.INI, nothing else. It shares the records, the path rule and the file
// routines with the printer core, but is a class of its own, kept in its own
// namespace so that it never meets the issuing program's settings class.
#include "SettingsRecords.h"

namespace dranvel {

class TiniOption {
public:
    // programFile: the running program's file, the start of the path rule.
    // Reads CONNECTINFO at once; a missing file gives empty texts.
    explicit TiniOption(const QString& programFile);

    void LoadToIniFile();
    // Why CONFIG.INI was not read (a device, a FIFO, a file far too large), in
    // the operator's words; empty when it was read or is missing.
    const QString& LoadRefusal() const { return mLoadRefusal; }
    // Writes all seven CONNECTINFO keys and no other section. Throws
    // EAppError("Unable to write to " + file name) when the file cannot be
    // written, and EAppError naming the key when a text holds CR, LF or NUL;
    // the old file then stays whole.
    void SaveToIniFile();

    RPathinfo FPathInfo;
    RConnectInfo FConnectInfo;

private:
    void InitPathInfo(const QString& programFile);

    QString mLoadRefusal;
};

// The launcher's one settings object, created by the program start.
extern TiniOption* gIni;

} // namespace dranvel
