#pragma once
// The save checks of the configuration window, on the texts and selections
// that the operator left in it.
#include <QString>

struct ConfigEntries {
    QString dbIp;
    QString dbPort;
    QString dbSid;
    QString dbUser;
    QString dbPw;
    int printKind = -1; // selection of the model list
    int printOut = -1;  // 0 TCP/IP, 1 serial, 2 USB
    int printCport = -1;
    QString printIp;
    QString printPort;
    int tagKind = -1;
    int tagForm = -1;
    int pitch = -1;
    int sensorType = -1;
    QString serialNo;
    int printLog = -1;
    QString printTopLine;
    QString labelTotalHeight;
    QString labelHeight;
    QString labelWidth;
    QString printDensity;
    QString printXPos;
    QString printYPos;
    QString feeding;
    QString issueRetry;
    QString powerLevel;
    QString adjRetry;
    QString rbnAdjFw;
    QString rbnAdjBk;
    QString printSpeed;
};

// The message of the first check that fails, in the fixed order of the
// checks; empty when all pass. A number field that is not a whole number
// throws EConvertError when its check is reached.
QString FirstConfigError(const ConfigEntries& e);

// Whether the speed code (upper-cased) is one the model supports; with no
// model selected every speed passes this test (the save still refuses one
// that would break a printer command).
bool IsSupportedPrintSpeed(int printKind, const QString& speed);
