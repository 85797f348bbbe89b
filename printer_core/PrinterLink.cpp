/*
 * Routes each operation of the printer front to the TCP/IP, serial or USB functions through a
 * table of function pointers. The table is picked from Print_Out at every call. With no known
 * connection, each operation logs the setting, shows the off-line message and gives PRT_OPEN_FAIL,
 * as a number or, for the status queries, as its text.
 */
#include "PrinterLink.h"

#include "CoreUi.h"
#include "OfflineMessage.h"
#include "PrtStatus.h"
#include "UCOMPRINTER.h"
#include "UCommon.h"
#include "UNETPRINTER.h"
#include "Uusbdriver.h"

PrinterLink currentPrinterLink() {
    // Only the low byte counts: 256 gives 0 and so Tcp, while -1 masks to 255 and gives None.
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
    // Logs the whole setting, not the masked byte, so a Print_Out of 259 shows as 259 though only
    // its 3 was looked at.
    coreUi().logLine(QStringLiteral("프린터연결(PRINT_OUT) 값 %1은(는) 알 수 없는 연결입니다.").arg(gIni->FConfigInfo.Print_Out));
    coreUi().showMessage(offlineMessage());
    return PRT_OPEN_FAIL;
}

// What one connection does for each operation of the front.
struct LinkOperations {
    int (*output)(const QString& iTxt);
    int (*print)(const QString& iTxt, int iRow);
    int (*printEx)(const QString& iTxt, int iRow);
    QString (*statusQuery)(const QString& iTxt);
    QString (*statusQueryEx)(const QString& iTxt);
};

const LinkOperations kTcp{TNetObj::OutPut, TNetObj::OutPutPrint, TNetObj::OutPutPrintEx,
                          TNetObj::OutPutStatusCheck, TNetObj::OutPutStatusCheckEx};
// The serial printer answers with single replies, so its Ex operations are
// the single ones.
const LinkOperations kSerial{TComObj::OutPut, TComObj::OutPutPrint, TComObj::OutPutPrint,
                             TComObj::OutPutStatusCheck, TComObj::OutPutStatusCheck};
// The USB plain print takes no row, so a lambda drops iRow to fit the table's signature.
const LinkOperations kUsb{UsbOutPut, [](const QString& iTxt, int) { return UsbOutPutPrint(iTxt); },
                          UsbOutPutPrintEx, UsbOutPutStatusCheck, UsbOutPutStatusCheckEx};

// Reading the setting on every call makes a change to Print_Out apply at the next operation.
const LinkOperations* currentOperations() {
    switch (currentPrinterLink()) {
    case PrinterLink::Tcp:
        return &kTcp;
    case PrinterLink::Serial:
        return &kSerial;
    case PrinterLink::Usb:
        return &kUsb;
    case PrinterLink::None:
        break;
    }
    return nullptr;
}

} // namespace

namespace printer_link {

int output(const QString& iTxt) {
    const LinkOperations* link = currentOperations();
    return link ? link->output(iTxt) : reportNoConnection();
}

int print(const QString& iTxt, int iRow) {
    const LinkOperations* link = currentOperations();
    return link ? link->print(iTxt, iRow) : reportNoConnection();
}

int printEx(const QString& iTxt, int iRow) {
    const LinkOperations* link = currentOperations();
    return link ? link->printEx(iTxt, iRow) : reportNoConnection();
}

QString statusQuery(const QString& iTxt) {
    const LinkOperations* link = currentOperations();
    // A status query gives text, so the failure becomes "-1", the form isFailReply recognises.
    return link ? link->statusQuery(iTxt) : failReplyText(reportNoConnection());
}

QString statusQueryEx(const QString& iTxt) {
    const LinkOperations* link = currentOperations();
    return link ? link->statusQueryEx(iTxt) : failReplyText(reportNoConnection());
}

} // namespace printer_link
