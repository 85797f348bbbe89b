#pragma once
// The settings object of the programs, its records and file CONFIG.INI, and the
// small text and file routines shared by the printer core and the programs.
#include <QDateTime>
#include <QString>
#include <QVariant>

struct RPathinfo {
    QString PathDefault; // parent of the program's folder, with trailing separator
    QString PathExe;     // PathDefault + "EXE/"
    QString IniFileInfo; // PathExe + "CONFIG.INI"
};

struct RConnectInfo {
    QString DB_IP;
    QString DB_PORT;
    QString DB_SID;
    QString DB_User;
    QString DB_PW;
    QString User_ID;
    QString DB_OWNER;
};

struct RConfigInfo {
    int Print_Kind = 0;
    int Print_Out = 0;
    int Print_Cport = 0;
    QString Print_IP;
    QString Print_Port;
    int Tag_Kind = 0;
    int Tag_Form = 0;
    int Pitch = 0;
    int Sensor_Type = 0;
    int Label_TotalHeight = 0;
    int Label_Height = 0;
    int Label_Width = 0;
    int Print_Density = 0;
    int Print_XPos = 0;
    int Print_YPos = 0;
    QString Serial_No;
    QString Print_Log = QStringLiteral("1");
    int Feeding = 0;
    QString Print_TopLine;
    QString Print_Speed = QStringLiteral("5");
};

struct RRFIDInfo {
    int Issue_Retry = 0;
    int Power_Level = 0;
    int Adj_Retry = 0;
};

struct RAdjustInfo {
    int RBN_ADJ_FW = 0;
    int RBN_ADJ_BK = 0;
};

// The printed data of one tag, filled by the main window from a grid row and
// passed by value to the builders.
struct RLabelInfo {
    QString Seq_No;     // tag serial, 12 digits
    QString Tag_HD;     // tag header ("05410D")
    QString Organ_CD;   // organisation code, 8 characters
    QString Expand_CD;  // "01" LOCK, "00" UNLOCK
    QString Organ_Name; // organisation name (label footer)
    QString Purc_SeqNo; // purchase serial number (hang tag)
    QString Cat_No;     // classification and size number, joined by "-"
    QString Siz_No;
    QString Cat_Name; // article name, already in two-byte codes
    QString Siz_Name; // size name, already in two-byte codes and cut
    QString Chg_Amt;  // acquisition amount with digit grouping
    QString Purc_Ymd; // purchase date "YYYY-MM-DD"
    QString Notice;   // management text
    QString PC_Lock;  // lock code of the EPC write: "L36" LOCK, "L00" UNLOCK
    QString USER_Lock;
    QString PC_DATA;
    QString EPC_PW;
};

// The path rule: PathDefault is the parent of programFile's folder (a program
// in the root folder keeps the root), PathExe = PathDefault + "EXE/",
// IniFileInfo = PathExe + "CONFIG.INI".
RPathinfo MakePathInfo(const QString& programFile);

class TiniOption {
public:
    // programFile: the running program's file; empty means this process's own
    // executable. Reads CONFIG.INI at once; never fails.
    explicit TiniOption(const QString& programFile = QString());

    void LoadToIniFile();
    // Throws EAppError("Unable to write to " + file name) when the file cannot
    // be written; the old file then stays whole.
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
};

// The program's one settings object, created by the program start.
extern TiniOption* gIni;

// --- text routines ---------------------------------------------------------
// The platform's whole-number conversion: optional leading blanks, an optional
// sign and decimal digits, within 32 bits; anything else throws EConvertError.
int StrToInt(const QString& S);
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
