/*
 * Sends command texts to a USB printer node and reads its replies, one self-contained exchange per
 * call. Each public routine encodes the text to CP949, then opens a UsbSession: the printer nodes
 * lp<N> are tried in numeric order and the first one that opens and takes an exclusive lock is
 * used. The whole command is written within the write time-out, a single read is made when a reply
 * is wanted, and the node is closed on every way out. gUsbHandle and gUsbDevicePath are shared by
 * every routine here, so the write and read routines work only between funUsb_Open and
 * procUsb_Close. Failures are logged, shown through coreUi() and returned as PRT_* codes or as the
 * fail reply text.
 */
#include "Uusbdriver.h"

#include "CodePage.h"
#include "CoreUi.h"
#include "Errors.h"
#include "FdIo.h"
#include "PrintJobReplies.h"
#include "PrtStatus.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// Holds a descriptor only between funUsb_Open and procUsb_Close; a write or read made outside that
// span goes to -1.
int gUsbHandle = -1;
QString gUsbDevicePath;

namespace {

constexpr int kWriteTimeoutMs = 1672;
constexpr int kReadTimeoutMs = 500;
// Upper bound on one read: a larger count is cut down to this.
constexpr int kReadBufferSize = 10001;
constexpr int kStatusReplyBytes = 13;
constexpr int kRecordsReplyBytes = 256;
// Replies are decoded from the first byte with this value; any bytes before it are dropped.
constexpr char kReplyStart = 0x01;

void report(const QString& logText, const QString& messageText) {
    coreUi().logLine(logText);
    coreUi().showMessage(messageText);
}

// Sends the whole command, reporting an empty command or a failed write.
bool sendReportingFailures(const QByteArray& command) {
    // An empty command is never written, so callers return PRT_SEND_FAIL or the send-fail reply
    // for it.
    if (command.isEmpty()) {
        report(QStringLiteral("송신 Command가 Null!"), QStringLiteral("송신 Command가 Null"));
        return false;
    }
    if (!funUsb_SendCmd(command)) {
        report(QStringLiteral("USB Command 송신에러!!"), QStringLiteral("USB Command 송신에러!!"));
        return false;
    }
    return true;
}

// The printer is opened for one operation and closed on every way out.
class UsbSession {
public:
    // The destructor closes even when the open failed; procUsb_Close ignores -1, so that close
    // does nothing.
    UsbSession() : mOpen(funUsb_Open()) {}
    ~UsbSession() { procUsb_Close(); }
    UsbSession(const UsbSession&) = delete;
    UsbSession& operator=(const UsbSession&) = delete;
    bool isOpen() const { return mOpen; }

private:
    bool mOpen;
};

// The text is encoded before the printer is opened, so the node is held only for the write and the
// read.
QString exchangeForReply(const QString& iTxt, int count) {
    const QByteArray command = cp949::encode(iTxt);
    UsbSession session;
    if (!session.isOpen())
        return failReplyText(PRT_OPEN_FAIL);
    QString reply;
    // On a failed send, reply receives the send-fail text instead of a printer reply.
    procUsb_SendReceive(command, count, kReadTimeoutMs, reply);
    return reply;
}

} // namespace

// Example: the bytes "ab", 0x01, "X", 0x00, "Y" keep 0x01 "XY", which is then decoded.
QString decodeUsbReply(const QByteArray& bytes) {
    const qsizetype start = bytes.indexOf(kReplyStart);
    if (start < 0)
        return QString();
    QByteArray kept = bytes.mid(start);
    kept.removeIf([](char byte) { return byte == '\0'; });
    return decodeReplyBytes(kept);
}

QStringList usbPrinterNodes() {
    const char* configured = std::getenv(kUsbDeviceDirVariable);
    // An unset or empty variable falls back to the default folder.
    const QDir folder(QString::fromLocal8Bit(configured && *configured ? configured : kDefaultUsbDeviceDir));
    static const QRegularExpression nodeName(QStringLiteral("^lp(\\d+)$"));
    QList<std::pair<qulonglong, QString>> numbered;
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = nodeName.match(name);
        if (match.hasMatch())
            numbered.append({match.captured(1).toULongLong(), folder.filePath(name)});
    }
    // Pairs sort by their number, so lp2 comes before lp10, although lp10 comes first as text.
    std::sort(numbered.begin(), numbered.end());
    QStringList paths;
    for (const auto& [number, path] : numbered)
        paths.append(path);
    return paths;
}

int funUsb_OpenInterface(const QString& path) {
    // Recorded before the open, so it names the node tried last even when that open fails.
    gUsbDevicePath = path;
    // O_NONBLOCK keeps the open from waiting; fdio applies the write and read time-outs.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // No sharing: a printer another program holds counts as not opened.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        // The descriptor is closed before -1 is returned, so a refused lock leaks nothing.
        return -1;
    }
    return fd;
}

// A node that fails to open or is held elsewhere is skipped; an empty folder gives -1.
int funUsb_OpenPrinter() {
    for (const QString& path : usbPrinterNodes()) {
        const int fd = funUsb_OpenInterface(path);
        if (fd != -1)
            return fd;
    }
    return -1;
}

bool funUsb_Open() {
    gUsbHandle = -1;
    gUsbHandle = funUsb_OpenPrinter();
    if (gUsbHandle == -1) {
        report(QStringLiteral("USB 오픈 디바이스 실패!"), QStringLiteral("USB 오픈 디바이스 실패!"));
        return false;
    }
    return true;
}

// Can be called twice: the second call finds -1 and only resets it.
void procUsb_Close() {
    if (gUsbHandle != -1)
        ::close(gUsbHandle);
    gUsbHandle = -1;
}

// A write that throws counts as 0 bytes written, so funUsb_SendCmd reports it as a short write.
qsizetype funUsb_WriteBuf(const QByteArray& bytes, int timeoutMs) {
    try {
        return fdio::writeWithin(gUsbHandle, bytes, timeoutMs);
    } catch (const EAppError&) {
        return 0;
    }
}

bool funUsb_SendCmd(const QByteArray& command) {
    return funUsb_WriteBuf(command, kWriteTimeoutMs) == command.size();
}

void procUsb_ReadReply(int count, int timeoutMs, QString& reply) {
    QByteArray bytes;
    try {
        // One read only: bytes that arrive after it returns are not part of this reply.
        bytes = fdio::readOnce(gUsbHandle, std::min(count, kReadBufferSize), timeoutMs);
    } catch (const EAppError&) {
        // A failed read delivers nothing, like a read that timed out.
    }
    reply = decodeUsbReply(bytes);
}

void procUsb_SendReceive(const QByteArray& command, int count, int timeoutMs, QString& reply) {
    if (!sendReportingFailures(command)) {
        reply = failReplyText(PRT_SEND_FAIL);
        return;
    }
    // UI events are pumped between the write and the read, and the reply is logged even when it is
    // empty.
    coreUi().processMessages();
    procUsb_ReadReply(count, timeoutMs, reply);
    coreUi().logLine(QStringLiteral("USBRW : ") + reply);
}

int funUsb_Send(const QByteArray& command) {
    if (!sendReportingFailures(command))
        return PRT_SEND_FAIL;
    // Noted only after the whole command was written.
    notePrintJobWritten();
    return PRT_OK;
}

int funUsb_SendReadRecords(const QByteArray& command, int iRow, int count, int timeoutMs) {
    if (!sendReportingFailures(command))
        return PRT_SEND_FAIL;
    notePrintJobWritten();
    coreUi().processMessages();
    QString reply;
    procUsb_ReadReply(count, timeoutMs, reply);
    // A reply longer than a bare status record holds records to count; no reply at all also counts
    // as done.
    if (reply.size() > RStatusReply::MinLength) {
        countReplyRecords(reply, iRow);
        return 0;
    }
    return reply.isEmpty() ? 0 : PRT_SEND_FAIL;
}

int UsbOutPut(const QString& iTxt) {
    const QString reply = exchangeForReply(iTxt, kStatusReplyBytes);
    // Fail replies carry the PRT_* code as text, which toInt turns back into the code.
    if (isFailReply(reply))
        return reply.toInt();
    return RStatusReply(reply).StatusCodeOrZero();
}

int UsbOutPutPrint(const QString& iTxt) {
    const QByteArray command = cp949::encode(iTxt);
    UsbSession session;
    if (!session.isOpen())
        return PRT_OPEN_FAIL;
    // A print job is sent without reading any reply.
    return funUsb_Send(command);
}

QString UsbOutPutStatusCheck(const QString& iTxt) {
    return exchangeForReply(iTxt, kStatusReplyBytes);
}

int UsbOutPutPrintEx(const QString& iTxt, int iRow) {
    const QByteArray command = cp949::encode(iTxt);
    UsbSession session;
    if (!session.isOpen())
        return PRT_OPEN_FAIL;
    // Reads up to kRecordsReplyBytes, enough for several 13-byte status records.
    return funUsb_SendReadRecords(command, iRow, kRecordsReplyBytes, kReadTimeoutMs);
}

QString UsbOutPutStatusCheckEx(const QString& iTxt) {
    return exchangeForReply(iTxt, kRecordsReplyBytes);
}
