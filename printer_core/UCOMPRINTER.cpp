/*
 * Runs one serial printer exchange per static call. A local TComObj opens the port named by the
 * COM number in the settings, sends the command bytes one at a time while CTS and DSR are both on,
 * pauses, reads one reply, and closes the port when it goes out of scope. Line states come from
 * modemLineSource and are compared with the last read to report changes. Failures become PRT_*
 * codes or failReplyText strings and are logged, and they are shown unless a caller turns showing
 * off.
 */
#include "UCOMPRINTER.h"

#include "Clock.h"
#include "CodePage.h"
#include "CoreUi.h"
#include "Errors.h"
#include "OfflineMessage.h"
#include "PrintJobReplies.h"
#include "PrtStatus.h"
#include "SerialPort.h"
#include "UCommon.h"

namespace {

// With 50 waits of 50 ms, the lines may stay off about 2.5 s before a send gives up. The count
// restarts after each byte, so the limit holds per byte.
constexpr int kLineWaitMs = 50;
constexpr int kMaxLineWaits = 50;
// The printer answers a command only after a moment.
constexpr int kPauseBeforeReadMs = 1000;
constexpr int kReplyLength = 13;
// Port time-outs: per byte plus a constant, as the port's total time-outs.
constexpr int kWriteTimeoutMs = 100 * 1 + 1000;
// 10 ms per reply byte plus 1000 gives 10 * 13 + 1000 = 1130 ms.
constexpr int kReadTimeoutMs = 10 * kReplyLength + 1000;

QString linesOffText() {
    return QStringLiteral("송신 에러!!!");
}
QString lengthMismatchText() {
    return QStringLiteral("보내야할 데이타와 보낸 데이타가 다름:송신 에러!!!");
}
QString portErrorText(const EAppError& error) {
    return QStringLiteral("송수신중 에러 발생 : [") + error.message() + QStringLiteral("]");
}

void report(const QString& text, bool show) {
    coreUi().logLine(text);
    if (show)
        coreUi().showMessage(text);
}

} // namespace

TComObj::TComObj() = default;
TComObj::~TComObj() = default;

void TComObj::ComDeviceOnCTSChange(bool OnOff) {
    FComDeviceReady = OnOff;
}
void TComObj::ComDeviceOnDSRChange(bool OnOff) {
    FComDeviceOnOff = OnOff;
}

void TComObj::WatchModemLines() {
    const ModemLines lines = modemLineSource().read(FComDevice->fd());
    // The state right after opening counts as the first change, so a printer
    // whose lines are on already gets its bytes.
    if (!mLinesSeen || lines.cts != mLastCts)
        ComDeviceOnCTSChange(lines.cts);
    if (!mLinesSeen || lines.dsr != mLastDsr)
        ComDeviceOnDSRChange(lines.dsr);
    // Set after the first read, so later calls report only real changes.
    mLinesSeen = true;
    mLastCts = lines.cts;
    mLastDsr = lines.dsr;
}

int TComObj::InitDevice() {
    try {
        // With the default device pattern, Print_Cport 1 becomes /dev/ttyS0. A port that cannot be
        // opened or set up throws and lands in the catch below.
        FComDevice = std::make_unique<SerialPort>(comPortDevicePath(gIni->FConfigInfo.Print_Cport));
        WatchModemLines();
        return PRT_OK;
    } catch (const EAppError& error) {
        coreUi().logLine(QStringLiteral("InitDevice error : ") + error.message());
        coreUi().showMessage(offlineMessage());
        return PRT_OPEN_FAIL;
    }
}

TComObj::SendOutcome TComObj::Transmit(const QByteArray& bytes) {
    // Cleared first, so an early return or a thrown port error leaves it false.
    mAllWritten = false;
    int waits = 0;
    qsizetype next = 0;
    while (next < bytes.size()) {
        WatchModemLines();
        if (FComDeviceReady && FComDeviceOnOff) {
            waits = 0;
            // A byte the port did not take ends the send: the rest would
            // reach the printer out of order.
            if (FComDevice->writeByte(bytes[next], kWriteTimeoutMs) != 1)
                return SendOutcome::LengthMismatch;
            ++next;
        } else if (waits < kMaxLineWaits) {
            ++waits;
            rfid::clock::sleepMs(kLineWaitMs);
            coreUi().processMessages();
        } else {
            return SendOutcome::LinesOff;
        }
    }
    mAllWritten = true;
    return SendOutcome::Sent;
}

QString TComObj::ReadReply() {
    rfid::clock::sleepMs(kPauseBeforeReadMs);
    return decodeReplyBytes(FComDevice->read(kReplyLength, kReadTimeoutMs));
}

int TComObj::SendDevice(const QByteArray& bytes) {
    try {
        switch (Transmit(bytes)) {
        case SendOutcome::LinesOff:
            report(linesOffText(), true);
            return PRT_SEND_FAIL;
        case SendOutcome::LengthMismatch:
            report(lengthMismatchText(), true);
            return PRT_SEND_FAIL;
        case SendOutcome::Sent:
            break;
        }
        return RStatusReply(ReadReply()).StatusCodeOrZero();
    } catch (const EAppError& error) {
        report(portErrorText(error), true);
        return PRT_SEND_FAIL;
    }
}

void TComObj::SendReceiveDevice(const QByteArray& bytes, bool showErrors, QString& reply) {
    try {
        switch (Transmit(bytes)) {
        case SendOutcome::LinesOff:
            // A line time-out is shown even when showErrors is false; length mismatches and port
            // errors follow showErrors.
            reply = failReplyText(PRT_SEND_FAIL);
            report(linesOffText(), true);
            return;
        case SendOutcome::LengthMismatch:
            reply = failReplyText(PRT_SEND_FAIL);
            report(lengthMismatchText(), showErrors);
            return;
        case SendOutcome::Sent:
            break;
        }
        reply = ReadReply();
    } catch (const EAppError& error) {
        reply = failReplyText(PRT_SEND_FAIL);
        report(portErrorText(error), showErrors);
    }
}

void TComObj::ReceiveDevice(QString& reply) {
    reply = ReadReply();
}

int TComObj::OutPut(const QString& iTxt) {
    TComObj com;
    int result = com.InitDevice();
    if (result == PRT_OK)
        result = com.SendDevice(cp949::encode(iTxt));
    return result;
}

QString TComObj::OutPutStatusCheck(const QString& iTxt) {
    // Preset so that a port that does not open returns the open-failure text.
    QString reply = failReplyText(PRT_OPEN_FAIL);
    TComObj com;
    if (com.InitDevice() == PRT_OK)
        com.SendReceiveDevice(cp949::encode(iTxt), true, reply);
    return reply;
}

int TComObj::OutPutPrint(const QString& iTxt, int iRow) {
    TComObj com;
    // InitDevice has already logged and shown the open failure, so the print path still reports
    // PRT_OK.
    if (com.InitDevice() != PRT_OK)
        return PRT_OK;
    QString reply;
    com.SendReceiveDevice(cp949::encode(iTxt), false, reply);
    if (com.mAllWritten)
        notePrintJobWritten();
    // Later replies are read on the same, still open port. ReceiveDevice catches nothing, so a
    // port error there leaves this function as EAppError.
    followAutomaticStatus(reply, iRow, [&com] {
        QString next;
        com.ReceiveDevice(next);
        return next;
    });
    return PRT_OK;
}
