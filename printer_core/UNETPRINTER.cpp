/*
 * Talks to the printer over TCP, one connection per call: each static OutPut entry point builds a
 * local TNetObj and calls InitDevice. InitDevice pings the configured host, then connects to it.
 * The call then sends cp949-encoded text and reads one reply line, and the destructor disconnects.
 * Socket failures are thrown as EAppError inside and caught at the Send/Receive layer, where they
 * are logged and become PRT_SEND_FAIL or its fail reply text. mAllWritten tells the print paths
 * whether the whole job left the socket.
 */
#include "UNETPRINTER.h"

#include "Clock.h"
#include "CodePage.h"
#include "CoreUi.h"
#include "Errors.h"
#include "IcmpPing.h"
#include "OfflineMessage.h"
#include "PrintJobReplies.h"
#include "PrtStatus.h"
#include "UCommon.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

namespace {

// Five pings of 200 ms each bound the reachability test to about one second.
constexpr int kPingAttempts = 5;
constexpr int kPingTimeoutMs = 200;
constexpr int kConnectTimeoutMs = 1000;
constexpr int kReadTimeoutMs = 5000;
// The printer needs a moment after a command before it answers.
constexpr int kPauseBeforeReadMs = 200;
// Far more than the longest status reply of several records. A printer that
// sends this much without a line end is refused: nothing beyond it is kept.
constexpr qint64 kMaxReplyBytes = 4096;

void logLine(const QString& line) {
    coreUi().logLine(line);
}

} // namespace

TNetObj::TNetObj() = default;

TNetObj::~TNetObj() {
    if (!FNetDevice)
        return;
    FNetDevice->disconnectFromHost();
    // Waiting only while the socket is still not unconnected avoids a pointless wait; a close that
    // takes longer than the connect time-out is cut off with abort.
    if (FNetDevice->state() != QAbstractSocket::UnconnectedState &&
        !FNetDevice->waitForDisconnected(kConnectTimeoutMs))
        FNetDevice->abort();
    FNetDevice.reset();
}

bool TNetObj::PingTest(const QString& host) {
    FPingComp = &pinger();
    bool answered = false;
    // The loop ends at the first answer, so a reachable printer costs one ping.
    for (int attempt = 0; attempt < kPingAttempts && !answered; ++attempt)
        answered = FPingComp->echo(host, kPingTimeoutMs);
    FPingComp = nullptr;
    return answered;
}

void TNetObj::Connect(const QString& host, const QString& portText) {
    const int port = convertStatusField(portText, QStringLiteral("프린터PORT"));
    // Checked before the cast to quint16: a port such as 70000 would otherwise wrap to a
    // different, valid-looking port.
    if (port < 0 || port > 65535)
        throw EAppError(QStringLiteral("프린터PORT %1은(는) 0에서 65535 사이가 아닙니다.").arg(port));
    FNetDevice = std::make_unique<QTcpSocket>();
    // Capping the buffer lets ReadLine see bytesAvailable reach kMaxReplyBytes when no line end
    // ever comes, rather than buffering without limit.
    FNetDevice->setReadBufferSize(kMaxReplyBytes);
    FNetDevice->connectToHost(host, static_cast<quint16>(port));
    if (!FNetDevice->waitForConnected(kConnectTimeoutMs))
        throw EAppError(FNetDevice->errorString());
}

int TNetObj::InitDevice() {
    int result = PRT_OK;
    const QString host = gIni->FConfigInfo.Print_IP;
    logLine(QStringLiteral("Ping Test Start"));
    if (!PingTest(host)) {
        logLine(QStringLiteral("Ping ERROR : ") + host);
        coreUi().showMessage(offlineMessage());
        result = PRT_OPEN_FAIL;
    }
    logLine(QStringLiteral("Ping Test End [%1]").arg(result));
    if (result != PRT_OK)
        return result;
    // Caught here so that InitDevice reports PRT_OPEN_FAIL instead of throwing to its callers.
    try {
        Connect(host, gIni->FConfigInfo.Print_Port);
    } catch (const EAppError& error) {
        result = PRT_OPEN_FAIL;
        logLine(QStringLiteral("Printer Init Connect Error [") + error.message() + QStringLiteral("]"));
        coreUi().showMessage(offlineMessage());
    }
    return result;
}

QString TNetObj::ReadLine() {
    QTcpSocket& socket = *FNetDevice;
    const QDeadlineTimer deadline(kReadTimeoutMs);
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() >= kMaxReplyBytes) {
            // Taken as no reply at all, which the status checks count as invalid.
            logLine(QStringLiteral("프린터 응답 거부: 줄 끝 없이 %1바이트가 왔습니다.").arg(kMaxReplyBytes));
            return QString();
        }
        if (socket.state() != QAbstractSocket::ConnectedState)
            throw EAppError(socket.errorString());
        if (deadline.hasExpired())
            return QString();
        // Waiting only for the remaining time keeps the whole read within kReadTimeoutMs. A plain
        // time-out means no reply, and any other socket error is thrown.
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            if (socket.error() == QAbstractSocket::SocketTimeoutError)
                return QString();
            throw EAppError(socket.errorString());
        }
    }
    QByteArray line = socket.readLine();
    // canReadLine guarantees the line ends in a line feed. For example, "00123\r\n" becomes
    // "00123" after both chops.
    line.chop(1); // the line feed
    if (line.endsWith('\r'))
        line.chop(1);
    return decodeReplyBytes(line);
}

QString TNetObj::WriteAndReadLine(const QByteArray& bytes) {
    QTcpSocket& socket = *FNetDevice;
    // Cleared first, so a throw during the write leaves it false.
    mAllWritten = false;
    if (socket.write(bytes) != bytes.size())
        throw EAppError(socket.errorString());
    // A single write can leave bytes queued, so this waits until none remain, each wait bounded by
    // kReadTimeoutMs.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(kReadTimeoutMs))
            throw EAppError(socket.errorString());
    }
    mAllWritten = true;
    rfid::clock::sleepMs(kPauseBeforeReadMs);
    return ReadLine();
}

int TNetObj::SendDevice(const QString& text) {
    return AnsiSendDevice(cp949::encode(text));
}

int TNetObj::AnsiSendDevice(const QByteArray& bytes) {
    try {
        return RStatusReply(WriteAndReadLine(bytes)).StatusCodeOrZero();
    } catch (const EAppError& error) {
        const QString text =
            QStringLiteral("Ansi SendDevice Error [ ") + error.message() + QStringLiteral("]");
        logLine(text);
        coreUi().showMessage(text);
        return PRT_SEND_FAIL;
    }
}

void TNetObj::SendReceiveDevice(const QString& text, bool showErrors, QString& reply) {
    AnsiSendReceiveDevice(cp949::encode(text), showErrors, reply);
}

void TNetObj::AnsiSendReceiveDevice(const QByteArray& bytes, bool showErrors, QString& reply) {
    try {
        reply = WriteAndReadLine(bytes);
    } catch (const EAppError& error) {
        // The fail reply text lets callers tell a failed exchange from anything the printer sent.
        reply = failReplyText(PRT_SEND_FAIL);
        const QString text =
            QStringLiteral("Ansi SendReceiveDevice Error [ ") + error.message() + QStringLiteral("]");
        logLine(text);
        if (showErrors)
            coreUi().showMessage(text);
    }
}

void TNetObj::ReceiveDevice(QString& reply) {
    try {
        rfid::clock::sleepMs(kPauseBeforeReadMs);
        reply = ReadLine();
    } catch (const EAppError& error) {
        reply = failReplyText(PRT_SEND_FAIL);
        logLine(QStringLiteral("Ansi ReceiveDevice Error [ ") + error.message() + QStringLiteral("]"));
    }
}

int TNetObj::OutPut(const QString& iTxt) {
    // A local object, so the connection is closed when this returns.
    TNetObj net;
    int result = net.InitDevice();
    if (result == PRT_OK)
        result = net.SendDevice(iTxt);
    return result;
}

int TNetObj::OutPutPrint(const QString& iTxt, int iRow) {
    TNetObj net;
    if (net.InitDevice() != PRT_OK)
        return PRT_OK;
    QString reply;
    net.SendReceiveDevice(iTxt, false, reply);
    if (net.mAllWritten)
        notePrintJobWritten();
    // Later automatic status lines are read on this same open connection.
    followAutomaticStatus(reply, iRow, [&net] {
        QString next;
        net.ReceiveDevice(next);
        return next;
    });
    return PRT_OK;
}

QString TNetObj::OutPutStatusCheck(const QString& iTxt) {
    // Kept as the answer when the connection cannot be opened.
    QString reply = failReplyText(PRT_OPEN_FAIL);
    TNetObj net;
    if (net.InitDevice() == PRT_OK)
        net.SendReceiveDevice(iTxt, true, reply);
    return reply;
}

int TNetObj::OutPutPrintEx(const QString& iTxt, int iRow) {
    TNetObj net;
    int result = net.InitDevice();
    if (result != PRT_OK)
        return result;
    QString reply;
    net.SendReceiveDevice(iTxt, false, reply);
    if (net.mAllWritten)
        notePrintJobWritten();
    coreUi().processMessages();
    // A reply longer than MinLength is read as status records. A shorter non-empty reply fails,
    // while an empty one (a read time-out) leaves PRT_OK.
    if (reply.size() > RStatusReply::MinLength)
        countReplyRecords(reply, iRow);
    else if (!reply.isEmpty())
        result = PRT_SEND_FAIL;
    return result;
}

QString TNetObj::OutPutStatusCheckEx(const QString& iTxt) {
    return OutPutStatusCheck(iTxt);
}

void TNetObj::LogW(const QString& sMsg) {
    logLine(sMsg);
}
