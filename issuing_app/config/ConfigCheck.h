#pragma once
// The save checks of the configuration window, on the texts and selections
// that the operator left in it.
#include <QString>

// A numeric entry of the window: its text and the caption shown beside it,
// which names the entry when its text is not a whole number.
struct NumberEntry {
    QString text;
    QString caption;

    NumberEntry& operator=(const QString& newText) {
        text = newText;
        return *this;
    }
    // The whole number in the text; throws EConvertError naming the caption.
    int value() const;
};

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
    NumberEntry printPort;
    int tagKind = -1;
    int tagForm = -1;
    int pitch = -1;
    int sensorType = -1;
    QString serialNo;
    int printLog = -1;
    QString printTopLine;
    NumberEntry labelTotalHeight;
    NumberEntry labelHeight;
    NumberEntry labelWidth;
    NumberEntry printDensity;
    NumberEntry printXPos;
    NumberEntry printYPos;
    NumberEntry feeding;
    NumberEntry issueRetry;
    NumberEntry powerLevel;
    NumberEntry adjRetry;
    NumberEntry rbnAdjFw;
    NumberEntry rbnAdjBk;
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
