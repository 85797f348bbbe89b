#pragma once
// The printer setup commands of the configuration window: the RFID settings
// command (issue retry, adjust retry, power level) and the ribbon adjustment
// command, built from fixed templates and the window's edit texts.
#include <QString>

// The RFID template of "B-SX5T".
extern const QString gRfidCmdSX5T;
// The RFID template of "B-SA4T" and "B-EX4T".
extern const QString gRfidCmdSA4T;
// The ribbon adjustment template.
extern const QString gAdjustCmd;
// The reset command sent after every accepted settings command.
extern const QString gSetEndCmd;

// The RFID template of a printer model index (0 "B-SX5T", 1 "B-SA4T",
// 2 "B-EX4T"); empty for any other index (no model selected).
QString RfidTemplateOf(int printKind);

// The RFID settings command: the template with the three values put in,
// each left-padded with "0" (never cut). An empty template gives an empty
// command.
QString MakeRfidSetCmd(const QString& rfidTemplate, const QString& issueRetry, const QString& adjRetry,
                       const QString& powerLevel);

// The values that an RFID template carries, as the window shows them.
struct RfidTemplateValues {
    QString issueRetry; // "020"
    QString adjRetry;   // "00"
    QString powerLevel; // "010"
};
RfidTemplateValues RfidValuesOf(const QString& rfidTemplate);

// The ribbon adjustment command with the forward and back sizes (sent as
// negative values: the template carries the signs), each left-padded to 2.
QString MakeAdjustSetCmd(const QString& forward, const QString& back);

struct AdjustTemplateValues {
    QString forward; // "00"
    QString back;    // "00"
};
AdjustTemplateValues AdjustValuesOfTemplate();

// Print_Out of a printer on USB.
inline constexpr int kPrintOutUsb = 2;

// The command as it goes out over the saved connection: a USB printer
// (kPrintOutUsb) answers only when asked, so the status request follows.
QString WithStatusRequest(const QString& command, int savedPrintOut);
