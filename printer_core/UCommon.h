#pragma once
// The settings object of the programs, its records and file CONFIG.INI, and the
// small text and file routines shared by the printer core and the programs.
#include "SettingsRecords.h"
#include "Trim.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class TiniOption {
public:
    // programFile: the running program's file; empty means this process's own
    // executable. Reads CONFIG.INI at once; never fails.
    explicit TiniOption(const QString& programFile = QString());

    void LoadToIniFile();
    // Why CONFIG.INI was not read (a device, a FIFO, a file far too large), in
    // the operator's words; empty when it was read or is missing. The program
    // start shows it.
    const QString& LoadRefusal() const { return mLoadRefusal; }
    // Throws EAppError("Unable to write to " + file name) when the file cannot
    // be written, and EAppError naming the key when a text holds CR, LF or
    // NUL; the old file then stays whole.
    void SaveToIniFile();

    // A digit string made from the first 9 characters of SrcDT.
    QString DtEncoding(const QString& SrcDT) const;
    // The 6 characters of an encoding of 6; throws EConvertError on a text
    // without digits where the encoding puts them.
    QString DtDecoding(const QString& SrcDT) const;
    static QString FmtAdd(int iSoc, int iLen, QChar sChar);
    static QVariant func_IIF(bool Condition, const QVariant& TVal, const QVariant& FVal);

    RPathinfo FPathInfo;
    RConnectInfo FConnectInfo;
    RConfigInfo FConfigInfo;
    RRFIDInfo FRFIDInfo;
    RAdjustInfo FAdjustInfo;

private:
    void InitPathInfo(const QString& programFile);

    QString mLoadRefusal;
};

// The program's one settings object, created by the program start.
extern TiniOption* gIni;

// --- text routines ---------------------------------------------------------
// The platform's whole-number conversion: optional leading blanks, an optional
// sign and decimal digits, within 32 bits; anything else throws EConvertError.
int StrToInt(const QString& S);
// As StrToInt; the error names what the text is ("라벨너비").
int StrToInt(const QString& S, const QString& what);
// As StrToInt, but gives iDefault where StrToInt would throw.
int StrToIntDef(const QString& S, int iDefault);

bool IsNumberStr(const QString& S);
QString LPadStr(const QString& S, QChar Ch, int Width);
QString IntToBinStr(int V);
int BinStrToInt(const QString& S);
// Throws EConvertError for a number that is not whole ("1.5").
QString CharTo6BitStr(const QString& S);
// Each character as a pair of the printer's two-byte font (see cp949). A
// character that has no pair in the code page becomes one U+FFFD; the result
// never holds a NUL. Pumps pending events once per character.
QString ToDoubleByteStr(const QString& S);
// As ToDoubleByteStr, but stops once N code-page bytes of S are converted (the
// character that reaches N is converted whole; at least one character).
QString ToDoubleByteStrN(const QString& S, int N);
// Dotted IPv4 address of this host, empty when there is none.
QString GetLocalIPAddr();
QString FormatYmdStr(const QString& S, const QString& Sep);

// --- file routines (folders end with a separator) ---------------------------
bool CopyFilesByMask(const QString& SrcDir, const QString& Mask, const QString& DstDir);
// Older: an invalid date time means "no age limit".
bool DeleteFilesByMask(const QString& Dir, const QString& Mask, const QDateTime& Older);
