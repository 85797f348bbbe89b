/*
 * Builds printer setup commands by cutting fixed templates at 1-based character positions and
 * putting zero-padded values into the gaps. The clear buttons read the template values back at the
 * same positions.
 */
#include "ConfigCommands.h"

#include "UCommon.h"

const QString gRfidCmdSX5T = QStringLiteral("{Z2;3,42400200054000520+000100000000000|}");
const QString gRfidCmdSA4T = QStringLiteral("{Z2;3,42400200054000520+000101100211110|}");
const QString gAdjustCmd = QStringLiteral("{Z2;2,+000+000+00+000+00+00-00-001014|}");
const QString gSetEndCmd = QStringLiteral("{Z0|}");

namespace {

// Text positions are counted from 1, as in the printer's manual.
QString chars(const QString& text, int first, int last) {
    // chars(t, 11, 13) is mid(10, 3), with both ends included.
    return text.mid(first - 1, last - first + 1);
}

QString zeroPadded(const QString& text, int width) {
    return LPadStr(text, QLatin1Char('0'), width);
}

} // namespace

QString RfidTemplateOf(int printKind) {
    switch (printKind) {
    case 0:
        return gRfidCmdSX5T;
    case 1:
    case 2:
        return gRfidCmdSA4T;
    default:
        return {};
    }
}

QString MakeRfidSetCmd(const QString& rfidTemplate, const QString& issueRetry, const QString& adjRetry,
                       const QString& powerLevel) {
    if (rfidTemplate.isEmpty())
        return {};
    // Keeps characters 1-10, 14-24 and 30-41 and replaces 11-13, 25-26 and 27-29. Issue retry
    // "20", adjust retry "0" and power level "12" go in as "020", "00" and "012"; a longer value
    // makes the command longer.
    return chars(rfidTemplate, 1, 10) + zeroPadded(issueRetry, 3) + chars(rfidTemplate, 14, 24) +
           zeroPadded(adjRetry, 2) + zeroPadded(powerLevel, 3) + chars(rfidTemplate, 30, 41);
}

RfidTemplateValues RfidValuesOf(const QString& rfidTemplate) {
    // Reads the same three positions that MakeRfidSetCmd replaces, so a template read and rebuilt
    // comes out unchanged.
    return {chars(rfidTemplate, 11, 13), chars(rfidTemplate, 25, 26), chars(rfidTemplate, 27, 29)};
}

QString MakeAdjustSetCmd(const QString& forward, const QString& back) {
    // Forward fills positions 29-30 and back fills 32-33, with character 31 kept between them; "5"
    // and "12" go in as "05" and "12".
    return chars(gAdjustCmd, 1, 28) + zeroPadded(forward, 2) + chars(gAdjustCmd, 31, 31) +
           zeroPadded(back, 2) + chars(gAdjustCmd, 34, 39);
}

AdjustTemplateValues AdjustValuesOfTemplate() {
    return {chars(gAdjustCmd, 29, 30), chars(gAdjustCmd, 32, 33)};
}

QString WithStatusRequest(const QString& command, int savedPrintOut) {
    if (savedPrintOut == kPrintOutUsb)
        return command + QStringLiteral("{WS|}");
    return command;
}
