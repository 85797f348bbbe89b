#include "XlsReader.h"

#include "Clock.h"
#include "SheetValues.h"
#include "XlsCellStream.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QtEndian>

#include <sys/prctl.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>

namespace {

// What the reader process may use: enough for the largest sheet the format
// holds (65,536 rows by 256 columns), far too little to harm the machine.
constexpr rlim_t kMemoryBytes = rlim_t(1) << 30;
constexpr rlim_t kProcessorSeconds = 30;
constexpr rlim_t kOpenFiles = 32;
// How long the reader may take in all, and how much it may answer.
constexpr int kReadTimeoutMs = 60000;
constexpr qsizetype kMaxAnswerBytes = qsizetype(512) << 20;
constexpr quint32 kMaxTextBytes = 1 << 20;

QString& ReaderProgram() {
    static QString program;
    return program;
}

[[noreturn]] void Fail(const QString& path, const QString& reason) {
    throw ESpreadsheetError(QStringLiteral("Incorrect XLS file: %1 (%2)").arg(path, reason));
}

// Runs in the reader's process between fork and exec: system calls only.
void LimitReaderProcess() {
    auto limit = [](int resource, rlim_t value) {
        const rlimit l{value, value};
        setrlimit(resource, &l);
    };
    limit(RLIMIT_AS, kMemoryBytes);
    limit(RLIMIT_CPU, kProcessorSeconds);
    limit(RLIMIT_FSIZE, 0); // it writes no file
    limit(RLIMIT_NOFILE, kOpenFiles);
    limit(RLIMIT_CORE, 0);
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
}

// The reader's standard output, read while it runs so that it never waits
// on a full pipe, and cut short when it runs too long or says too much.
QByteArray RunReader(const QString& path) {
    QProcess reader;
    reader.setProgram(ReaderProgram().isEmpty()
                          ? QCoreApplication::applicationDirPath() + QStringLiteral("/xls_cell_reader")
                          : ReaderProgram());
    reader.setArguments({path});
    reader.setChildProcessModifier(LimitReaderProcess);
    reader.start(QIODevice::ReadOnly);
    if (!reader.waitForStarted())
        Fail(path, QStringLiteral("the reader program %1 cannot be started: %2")
                       .arg(reader.program(), reader.errorString()));

    const QDeadlineTimer deadline(rfid::clock::timeoutMs(kReadTimeoutMs));
    QByteArray answer;
    auto stop = [&](const QString& reason) {
        reader.kill();
        reader.waitForFinished();
        Fail(path, reason);
    };
    while (reader.state() != QProcess::NotRunning) {
        if (deadline.hasExpired())
            stop(QStringLiteral("the reader took too long"));
        if (!reader.waitForReadyRead(int(deadline.remainingTime())) && reader.state() != QProcess::NotRunning)
            reader.waitForFinished(int(deadline.remainingTime()));
        answer += reader.readAllStandardOutput();
        if (answer.size() > kMaxAnswerBytes)
            stop(QStringLiteral("the reader answered too much"));
    }
    answer += reader.readAllStandardOutput();

    if (reader.exitStatus() == QProcess::CrashExit)
        Fail(path, QStringLiteral("the reader stopped abnormally"));
    if (reader.exitCode() == xls_cells::kUnreadable)
        Fail(path, QString::fromUtf8(reader.readAllStandardError().left(1000)).trimmed());
    if (reader.exitCode() != 0)
        Fail(path, QStringLiteral("the reader failed with exit code %1").arg(reader.exitCode()));
    return answer;
}

// The answer's cells, each checked against the answer's length and the
// sheet's limits before it is used.
class AnswerCells {
public:
    AnswerCells(const QString& path, const QByteArray& answer) : mPath(path), mAnswer(answer) {}

    SheetTable Table() {
        UsedRangeCollector used;
        for (;;) {
            const char tag = Byte();
            if (tag == xls_cells::kEnd)
                break;
            if (tag != xls_cells::kCell)
                Damaged();
            const quint32 row = Word();
            const quint32 col = Word();
            if (row >= 65536 || col >= 256)
                Damaged();
            used.Add(int(row), int(col), Value());
        }
        if (mPos != mAnswer.size())
            Damaged();
        return used.Table();
    }

private:
    [[noreturn]] void Damaged() const { Fail(mPath, QStringLiteral("the reader's answer is damaged")); }

    const char* Take(qsizetype size) {
        if (size > mAnswer.size() - mPos)
            Damaged();
        const char* at = mAnswer.constData() + mPos;
        mPos += size;
        return at;
    }
    char Byte() { return *Take(1); }
    quint32 Word() { return qFromLittleEndian<quint32>(Take(4)); }

    QString Value() {
        switch (Byte()) {
        case xls_cells::kInteger:
            return QString::number(qint32(Word()));
        case xls_cells::kNumber: {
            const quint64 bits = qFromLittleEndian<quint64>(Take(8));
            double value;
            std::memcpy(&value, &bits, 8);
            return SheetNumberText(value);
        }
        case xls_cells::kText: {
            const quint32 size = Word();
            if (size > kMaxTextBytes)
                Damaged();
            return QString::fromUtf8(Take(qsizetype(size)), qsizetype(size));
        }
        default:
            Damaged();
        }
    }

    QString mPath;
    const QByteArray& mAnswer;
    qsizetype mPos = 0;
};

} // namespace

void SetXlsCellReaderProgram(const QString& program) {
    ReaderProgram() = program;
}

SheetTable ReadXls(const QString& path) {
    const QByteArray answer = RunReader(path);
    return AnswerCells(path, answer).Table();
}
