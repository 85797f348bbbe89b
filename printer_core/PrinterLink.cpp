#include "PrinterLink.h"

#include "CoreUi.h"
#include "OfflineMessage.h"
#include "PrtStatus.h"
#include "UCOMPRINTER.h"
#include "UCommon.h"
#include "UNETPRINTER.h"
#include "Uusbdriver.h"

PrinterLink currentPrinterLink() {
    switch (gIni->FConfigInfo.Print_Out & 0xFF) {
    case 0:
        return PrinterLink::Tcp;
    case 1:
        return PrinterLink::Serial;
    case 2:
        return PrinterLink::Usb;
    default:
        return PrinterLink::None;
    }
}

namespace {

int reportNoConnection() {
    coreUi().logLine(QStringLiteral("Print_Out Error [%1]").arg(gIni->FConfigInfo.Print_Out));
    coreUi().showMessage(offlineMessage());
    return PRT_OPEN_FAIL;
}

} // namespace

namespace printer_link {

int output(const QString& iTxt) {
    switch (currentPrinterLink()) {
    case PrinterLink::Tcp:
        return TNetObj::OutPut(iTxt);
    case PrinterLink::Serial:
        return TComObj::OutPut(iTxt);
    case PrinterLink::Usb:
        return UsbOutPut(iTxt);
    case PrinterLink::None:
        break;
    }
    return reportNoConnection();
}

int print(const QString& iTxt, int iRow) {
    switch (currentPrinterLink()) {
    case PrinterLink::Tcp:
        return TNetObj::OutPutPrint(iTxt, iRow);
    case PrinterLink::Serial:
        return TComObj::OutPutPrint(iTxt, iRow);
    case PrinterLink::Usb:
        return UsbOutPutPrint(iTxt);
    case PrinterLink::None:
        break;
    }
    return reportNoConnection();
}

int printEx(const QString& iTxt, int iRow) {
    switch (currentPrinterLink()) {
    case PrinterLink::Tcp:
        return TNetObj::OutPutPrintEx(iTxt, iRow);
    case PrinterLink::Serial:
        // The serial printer answers a job with single replies.
        return TComObj::OutPutPrint(iTxt, iRow);
    case PrinterLink::Usb:
        return UsbOutPutPrintEx(iTxt, iRow);
    case PrinterLink::None:
        break;
    }
    return reportNoConnection();
}

QString statusQuery(const QString& iTxt) {
    switch (currentPrinterLink()) {
    case PrinterLink::Tcp:
        return TNetObj::OutPutStatusCheck(iTxt);
    case PrinterLink::Serial:
        return TComObj::OutPutStatusCheck(iTxt);
    case PrinterLink::Usb:
        return UsbOutPutStatusCheck(iTxt);
    case PrinterLink::None:
        break;
    }
    return failReplyText(reportNoConnection());
}

QString statusQueryEx(const QString& iTxt) {
    switch (currentPrinterLink()) {
    case PrinterLink::Tcp:
        return TNetObj::OutPutStatusCheckEx(iTxt);
    case PrinterLink::Serial:
        return TComObj::OutPutStatusCheck(iTxt);
    case PrinterLink::Usb:
        return UsbOutPutStatusCheckEx(iTxt);
    case PrinterLink::None:
        break;
    }
    return failReplyText(reportNoConnection());
}

} // namespace printer_link
