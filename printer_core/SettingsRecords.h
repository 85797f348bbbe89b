#pragma once
// The settings records of CONFIG.INI's sections, the tag record beside them,
// and the path rule that finds the file. The settings object of UCommon.h
// holds them; DRANVEL's reduced settings object uses the path rule and the
// connection record alone.
#include <QString>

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
