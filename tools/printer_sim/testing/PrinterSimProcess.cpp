/*
 * Starts printer_sim as a child process for a test, inside a temporary folder that holds the
 * script, the record file and the pseudo-terminal links. start() builds the arguments from the
 * options, waits for the READY line and takes each channel's address from it, so the getters have
 * values only after a successful start. The query methods re-read the whole record file on each
 * call through events() and filter it with eventsNamed. The wait methods repeat those queries
 * every 5 ms until a deadline. stop() ends the process and is also run by the destructor.
 */
#include "PrinterSimProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace rfid::testing {

namespace {

// Returns an empty string on success and otherwise a message naming the path and the reason; a
// short write counts as a failure. start() treats any non-empty result as the error.
QString writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return {};
}

// "READY tcp=127.0.0.100:9100 pty=/x usb=/y" -> the value of one key.
QString readyValue(const QString& line, const QString& key) {
    const QString prefix = key + QLatin1Char('=');
    for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.startsWith(prefix))
            return word.mid(prefix.size());
    }
    return {};
}

} // namespace

PrinterSimProcess::PrinterSimProcess() {
    // Keeping stderr apart means the first line read from stdout is the ready line, and stderr can
    // be quoted as the reason when the program fails.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
}

PrinterSimProcess::~PrinterSimProcess() {
    stop();
}

QString PrinterSimProcess::programPath() {
    return QStringLiteral(PRINTER_SIM_PROGRAM);
}

QString PrinterSimProcess::usbDir() const {
    return dir_.filePath(QStringLiteral("usb"));
}

QString PrinterSimProcess::recordPath() const {
    return dir_.filePath(QStringLiteral("record.txt"));
}

bool PrinterSimProcess::start(const PrinterSimOptions& options, int timeoutMs) {
    // Every path below lives in this folder, so nothing can start without it.
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder: ") + dir_.errorString();
        return false;
    }
    // Recording is always on, because events() and every query read this file.
    QStringList arguments{QStringLiteral("--record"), recordPath()};
    if (!options.tcp.isEmpty())
        arguments << QStringLiteral("--tcp") << options.tcp;
    if (options.serial)
        arguments << QStringLiteral("--pty") << dir_.filePath(QStringLiteral("serial"));
    // The folder has to exist before the program makes its lp0 link; without it the program fails
    // with "cannot make the link".
    if (options.usb) {
        QDir().mkpath(usbDir());
        arguments << QStringLiteral("--usb") << usbDir() + QStringLiteral("/lp0");
    }
    // The program takes the script only as a file path. An empty script leaves --script out, and
    // the program then uses its default replies.
    if (!options.script.isEmpty()) {
        const QString scriptPath = dir_.filePath(QStringLiteral("script.txt"));
        error_ = writeFile(scriptPath, options.script.toUtf8());
        if (!error_.isEmpty())
            return false;
        arguments << QStringLiteral("--script") << scriptPath;
    }
    process_.start(programPath(), arguments);
    if (!process_.waitForStarted(timeoutMs)) {
        error_ = QStringLiteral("printer_sim did not start: ") + process_.errorString();
        return false;
    }
    // This single deadline covers all the reads for the ready line. It is separate from the wait
    // for the start, so the total can approach twice timeoutMs.
    QDeadlineTimer deadline(timeoutMs);
    while (!process_.canReadLine()) {
        if (deadline.hasExpired() || !process_.waitForReadyRead(int(deadline.remainingTime()))) {
            error_ = QStringLiteral("printer_sim did not get ready: ") +
                     QString::fromLocal8Bit(process_.readAllStandardError());
            stop();
            return false;
        }
    }
    const QString line = QString::fromLocal8Bit(process_.readLine()).trimmed();
    if (!line.startsWith(QStringLiteral("READY"))) {
        error_ = QStringLiteral("unexpected first line from printer_sim: ") + line;
        stop();
        return false;
    }
    const QString tcp = readyValue(line, QStringLiteral("tcp"));
    const qsizetype colon = tcp.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        tcpHost_ = tcp.left(colon);
        tcpPort_ = tcp.mid(colon + 1).toUShort();
    }
    // These stay empty when the channel was not requested, because the key is then absent from the
    // line.
    serialPath_ = readyValue(line, QStringLiteral("pty"));
    usbPath_ = readyValue(line, QStringLiteral("usb"));
    return true;
}

void PrinterSimProcess::stop() {
    // A process that never started or has already ended returns here, which is what makes a second
    // call harmless.
    if (process_.state() == QProcess::NotRunning)
        return;
    // terminate() sends SIGTERM, which lets the program remove its links. kill() comes only after
    // 5 s without an exit, and a killed process cannot remove them.
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

// Reads the whole file on each call, so the result grows while the printer runs; a file that
// cannot be opened gives an empty list.
QList<PrinterSimEvent> PrinterSimProcess::events() const {
    QList<PrinterSimEvent> events;
    QFile file(recordPath());
    if (!file.open(QIODevice::ReadOnly))
        return events;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        // A last line without a newline is one the printer is still writing. Stopping here avoids
        // parsing half a line, and the next call reads it whole.
        if (!line.endsWith('\n'))
            break; // still being written
        // The fields are ms, channel, session and event, then, for "request", the kind and hex
        // bytes; other events have the hex bytes at index 4. Lines with fewer than four fields are
        // skipped.
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() < 4)
            continue;
        PrinterSimEvent event;
        event.ms = fields[0].toLongLong();
        event.channel = QString::fromLatin1(fields[1]);
        event.session = fields[2].toInt();
        event.event = QString::fromLatin1(fields[3]);
        const bool isRequest = event.event == QLatin1String("request");
        if (isRequest && fields.size() > 4)
            event.kind = QString::fromLatin1(fields[4]);
        const qsizetype bytesField = isRequest ? 5 : 4;
        // Events without a bytes field, such as open or close, keep empty bytes.
        if (fields.size() > bytesField)
            event.bytes = QByteArray::fromHex(fields[bytesField]);
        events.append(event);
    }
    return events;
}

namespace {

// An empty channel matches every channel.
QList<PrinterSimEvent> eventsNamed(const QList<PrinterSimEvent>& events, const QString& name,
                                   const QString& channel) {
    QList<PrinterSimEvent> chosen;
    for (const auto& event : events) {
        if (event.event == name && (channel.isEmpty() || event.channel == channel))
            chosen.append(event);
    }
    return chosen;
}

// Polls because another process writes the record file, so there is no signal to wait on. The
// condition is checked before the deadline, so a condition that is already true returns true even
// with a time-out of 0.
template <typename Condition> bool waitUntil(Condition condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

} // namespace

// Joins the rx bytes in file order, so bytes that arrived in several reads come out whole. With an
// empty channel, the bytes of all channels are interleaved in record order.
QByteArray PrinterSimProcess::received(const QString& channel) const {
    QByteArray bytes;
    for (const auto& event : eventsNamed(events(), QStringLiteral("rx"), channel))
        bytes += event.bytes;
    return bytes;
}

QStringList PrinterSimProcess::requests(const QString& channel) const {
    QStringList kinds;
    for (const auto& event : eventsNamed(events(), QStringLiteral("request"), channel))
        kinds.append(event.kind);
    return kinds;
}

QList<QByteArray> PrinterSimProcess::requestBytes(const QString& channel) const {
    QList<QByteArray> requests;
    for (const auto& event : eventsNamed(events(), QStringLiteral("request"), channel))
        requests.append(event.bytes);
    return requests;
}

bool PrinterSimProcess::waitForEvents(const QString& event, int count, const QString& channel,
                                      int timeoutMs) const {
    // Counts every matching event since the start, not only new ones: a count of 1 is met by any
    // earlier event.
    return waitUntil([&] { return eventsNamed(events(), event, channel).size() >= count; }, timeoutMs);
}

bool PrinterSimProcess::waitForReceived(const QByteArray& bytes, const QString& channel,
                                        int timeoutMs) const {
    // The bytes are joined before contains() runs, so a match can span several rx events.
    return waitUntil([&] { return received(channel).contains(bytes); }, timeoutMs);
}

} // namespace rfid::testing
