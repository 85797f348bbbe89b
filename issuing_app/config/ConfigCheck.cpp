#include "ConfigCheck.h"

#include "UCommon.h"
#include "UPrtFormat.h"

#include <QStringList>

namespace {

enum PrintOut { TcpIp = 0, Serial = 1 };

constexpr int kMinPrinterAddressLength = 10;

bool outside(int value, int low, int high) {
    return value > high || value < low;
}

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

bool IsSupportedPrintSpeed(int printKind, const QString& speed) {
    const QStringList codes = speedCodesOf(printKind);
    return codes.isEmpty() || codes.contains(speed.toUpper());
}

QString FirstConfigError(const ConfigEntries& e) {
    if (e.printOut == TcpIp && Trim(e.printIp).size() < kMinPrinterAddressLength)
        return QStringLiteral("프린터IP를 확인하세요.");
    if (e.printOut == TcpIp && StrToInt(e.printPort) == 0)
        return QStringLiteral("프린터PORT를 확인하세요.");
    if (e.printOut == Serial && e.printCport == 0)
        return QStringLiteral("시리얼포트를 확인하세요.");
    if (Trim(e.serialNo).isEmpty())
        return QStringLiteral("시리얼번호를 확인하세요.");
    if (StrToInt(e.labelTotalHeight) > 510)
        return QStringLiteral("전체라벨높이를 확인하세요.");
    if (StrToInt(e.labelTotalHeight) < StrToInt(e.labelHeight))
        return QStringLiteral("전체라벨높이를 확인하세요.");
    if (StrToInt(e.labelWidth) > 940)
        return QStringLiteral("라벨너비를 확인하세요.");
    if (outside(StrToInt(e.printDensity), -10, 10))
        return QStringLiteral("인쇄농도를 확인하세요.");
    if (StrToInt(e.printXPos) > StrToInt(e.labelWidth))
        return QStringLiteral("인쇄위치X를 확인하세요.");
    if (StrToInt(e.printYPos) > StrToInt(e.labelHeight))
        return QStringLiteral("인쇄위치Y를 확인하세요.");
    if (outside(StrToInt(e.feeding), -9999, 9999))
        return QStringLiteral("Feeding을 확인하세요.");
    if (outside(StrToInt(e.issueRetry), 0, 255))
        return QStringLiteral("ISSUE RETRY를 확인하세요.");
    if (outside(StrToInt(e.powerLevel), 9, 18))
        return QStringLiteral("POWER LEVEL를 확인하세요.");
    if (outside(StrToInt(e.adjRetry), 0, 99))
        return QStringLiteral("ADJ RETRY를 확인하세요.");
    if (outside(StrToInt(e.rbnAdjFw), 0, 15))
        return QStringLiteral("RBN ADJ(FW)를 확인하세요.");
    if (outside(StrToInt(e.rbnAdjBk), 0, 15))
        return QStringLiteral("RBN ADJ(BK)를 확인하세요.");
    // The speed goes into every issue command unconverted, so a speed that
    // would break the command is refused even with no model selected.
    if (!IsSupportedPrintSpeed(e.printKind, e.printSpeed) || !IsCommandSafe(e.printSpeed))
        return QStringLiteral("지원하지 않는 인쇄속도 입니다.");
    return {};
}
