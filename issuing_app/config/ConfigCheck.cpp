/*
 * Checks the configuration window's entries in a fixed order and returns the message of the first
 * one that fails. The printer address and port are checked only for TCP/IP, and the serial port
 * only for serial. Number entries are converted only when a check reaches them, so a bad number
 * after an earlier failure is never read.
 */
#include "ConfigCheck.h"

#include "UCommon.h"
#include "UPrtFormat.h"

#include <QStringList>

namespace {

enum PrintOut { TcpIp = 0, Serial = 1 };

constexpr int kMinPrinterAddressLength = 10;

// Both ends are allowed: with 9 and 18, power levels 9 and 18 pass, while 8 and 19 fail.
bool outside(int value, int low, int high) {
    return value > high || value < low;
}

// Lists the speed codes for each model index; an index with no list gives an empty list, which
// IsSupportedPrintSpeed treats as allowing every speed.
QStringList speedCodesOf(int printKind) {
    switch (printKind) {
    case 0:
        return {"3", "5", "8"};
    case 1:
        return {"2", "4", "6"};
    case 2:
        return {"3", "5", "8", "A", "C", "E"};
    default:
        return {};
    }
}

} // namespace

int NumberEntry::value() const {
    return StrToInt(text, caption);
}

bool IsSupportedPrintSpeed(int printKind, const QString& speed) {
    const QStringList codes = speedCodesOf(printKind);
    // Upper-casing first lets a typed "a" match "A" for model 2.
    return codes.isEmpty() || codes.contains(speed.toUpper());
}

QString FirstConfigError(const ConfigEntries& e) {
    if (e.printOut == TcpIp && Trim(e.printIp).size() < kMinPrinterAddressLength)
        return QStringLiteral("프린터IP를 확인하세요.");
    if (e.printOut == TcpIp && e.printPort.value() == 0)
        return QStringLiteral("프린터PORT를 확인하세요.");
    if (e.printOut == Serial && e.printCport == 0)
        return QStringLiteral("시리얼포트를 확인하세요.");
    if (Trim(e.serialNo).isEmpty())
        return QStringLiteral("시리얼번호를 확인하세요.");
    if (e.labelTotalHeight.value() > 510)
        return QStringLiteral("전체라벨높이를 확인하세요.");
    // This runs only after the total passed the 510 limit, so the total must be both at most 510
    // and at least the label height.
    if (e.labelTotalHeight.value() < e.labelHeight.value())
        return QStringLiteral("전체라벨높이를 확인하세요.");
    if (e.labelWidth.value() > 940)
        return QStringLiteral("라벨너비를 확인하세요.");
    if (outside(e.printDensity.value(), -10, 10))
        return QStringLiteral("인쇄농도를 확인하세요.");
    if (e.printXPos.value() > e.labelWidth.value())
        return QStringLiteral("인쇄위치X를 확인하세요.");
    if (e.printYPos.value() > e.labelHeight.value())
        return QStringLiteral("인쇄위치Y를 확인하세요.");
    if (outside(e.feeding.value(), -9999, 9999))
        return QStringLiteral("Feeding을 확인하세요.");
    if (outside(e.issueRetry.value(), 0, 255))
        return QStringLiteral("ISSUE RETRY를 확인하세요.");
    if (outside(e.powerLevel.value(), 9, 18))
        return QStringLiteral("POWER LEVEL를 확인하세요.");
    if (outside(e.adjRetry.value(), 0, 99))
        return QStringLiteral("ADJ RETRY를 확인하세요.");
    if (outside(e.rbnAdjFw.value(), 0, 15))
        return QStringLiteral("RBN ADJ(FW)를 확인하세요.");
    if (outside(e.rbnAdjBk.value(), 0, 15))
        return QStringLiteral("RBN ADJ(BK)를 확인하세요.");
    // The speed goes into every issue command unconverted, so a speed that
    // would break the command is refused even with no model selected.
    if (!IsSupportedPrintSpeed(e.printKind, e.printSpeed) || !IsCommandSafe(e.printSpeed))
        return QStringLiteral("지원하지 않는 인쇄속도 입니다.");
    return {};
}
