#include "XlsReader.h"

#include "SheetFile.h"
#include "SheetLimits.h"
#include "SheetValues.h"
#include "UsedRange.h"
#include "XlsCellStream.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QtEndian>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstring>

namespace {

// What the reader process may use: enough for the largest sheet the format
// holds (65,536 rows by 256 columns), far too little to harm the machine.
constexpr rlim_t kMemoryBytes = rlim_t(1) << 30;
constexpr rlim_t kProcessorSeconds = 30;
constexpr rlim_t kOpenFiles = 32;
// How much the reader may answer.
constexpr qsizetype kMaxAnswerBytes = qsizetype(512) << 20;
constexpr quint32 kMaxTextBytes = 1 << 20;
// Of what the reader writes to its standard error, the end is kept: its
// reason comes last, and a reader that writes without end costs no more.
constexpr qsizetype kErrorTailBytes = 4096;

QString& ReaderProgram() {
    static QString program;
    return program;
}

int& ReaderTimeoutMs() {
    static int timeoutMs = kXlsCellReaderTimeoutMs;
    return timeoutMs;
}

// Runs in the reader's process between fork and exec: system calls only.
// The reader reads the file opened here as its standard input, so that it
// reads the very file that was checked, and never opens a name itself.
void PrepareReaderProcess(int workbook) {
    ::dup2(workbook, STDIN_FILENO);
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
// on a full pipe, and cut short when it runs too long or says too much. The
// answer is held whole until the table is built from it; one longer than the
// budget could never be loaded, as each cell costs the table more than it
// costs the answer.
QByteArray RunReader(const SheetFile& file, const SheetBudget& budget) {
    const QString& path = file.Path();
    QProcess reader;
    reader.setProgram(ReaderProgram().isEmpty()
                          ? QCoreApplication::applicationDirPath() + QStringLiteral("/xls_cell_reader")
                          : ReaderProgram());
    const int workbook = file.Descriptor();
    reader.setChildProcessModifier([workbook] { PrepareReaderProcess(workbook); });
    // Taken as it comes, also while waiting for the standard output.
    QByteArray errorTail;
    QObject::connect(&reader, &QProcess::readyReadStandardError, [&] {
        errorTail += reader.readAllStandardError();
        if (errorTail.size() > kErrorTailBytes)
            errorTail.remove(0, errorTail.size() - kErrorTailBytes);
    });
    reader.start(QIODevice::ReadOnly);
    if (!reader.waitForStarted())
        RaiseIncorrectXlsFile(path, QStringLiteral("읽기 프로그램 %1을(를) 시작할 수 없습니다: %2")
                       .arg(reader.program(), reader.errorString()));

    const QDeadlineTimer deadline(ReaderTimeoutMs());
    QByteArray answer;
    auto stop = [&](const QString& reason) {
        reader.kill();
        reader.waitForFinished();
        RaiseIncorrectXlsFile(path, reason);
    };
    while (reader.state() != QProcess::NotRunning) {
        if (deadline.hasExpired())
            stop(QStringLiteral("읽기 프로그램이 너무 오래 걸립니다"));
        if (!reader.waitForReadyRead(int(deadline.remainingTime())) && reader.state() != QProcess::NotRunning)
            reader.waitForFinished(int(deadline.remainingTime()));
        answer += reader.readAllStandardOutput();
        if (answer.size() > kMaxAnswerBytes)
            stop(QStringLiteral("읽기 프로그램의 응답이 너무 깁니다"));
        if (!budget.FitsBytes(answer.size())) {
            reader.kill();
            reader.waitForFinished();
            budget.RefuseCellBytes(answer.size());
        }
    }
    answer += reader.readAllStandardOutput();

    if (reader.exitStatus() == QProcess::CrashExit)
        RaiseIncorrectXlsFile(path, QStringLiteral("읽기 프로그램이 비정상적으로 끝났습니다"));
    if (reader.exitCode() == xls_cells::kUnreadable) {
        // The last line it wrote is its reason; a tail cut inside a character
        // loses that character only.
        const QString said = QString::fromUtf8(errorTail).trimmed();
        RaiseIncorrectXlsFile(path, said.mid(said.lastIndexOf(u'\n') + 1).left(500));
    }
    if (reader.exitCode() != 0)
        RaiseIncorrectXlsFile(path, QStringLiteral("읽기 프로그램이 종료 코드 %1로 실패했습니다").arg(reader.exitCode()));
    return answer;
}

// The answer's cells, each checked against the answer's length and the
// sheet's limits before it is used.
class AnswerCells {
public:
    AnswerCells(const QString& path, const QByteArray& answer) : mPath(path), mAnswer(answer) {}

    SheetTable Table(const SheetBudget& budget) {
        // The answer is held beside the table until the table is built.
        UsedRangeBuilder used(budget, mAnswer.size());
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
    [[noreturn]] void Damaged() const {
        RaiseIncorrectXlsFile(mPath, QStringLiteral("읽기 프로그램의 응답이 손상되었습니다"));
    }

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
            // As the .xlsx reader: a cell holds a number or is damaged.
            if (!std::isfinite(value))
                RaiseIncorrectXlsFile(mPath, QStringLiteral("잘못된 숫자 %1").arg(SheetNumberText(value)));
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

void SetXlsCellReaderProgram(const QString& program, int timeoutMs) {
    ReaderProgram() = program;
    ReaderTimeoutMs() = timeoutMs;
}

SheetTable ReadXls(const SheetFile& file) {
    const SheetBudget budget(file.Path(), file.Size());
    const QByteArray answer = RunReader(file, budget);
    return AnswerCells(file.Path(), answer).Table(budget);
}

SheetTable ReadXls(const QString& path) {
    return ReadXls(SheetFile(path));
}
