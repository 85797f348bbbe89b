// sheet_load_probe FILE csv|workbook LIMIT_BYTES [XLS_READER]: loads the file as the
// programs do, within that memory bound, in a process of its own, and says
// on standard output what came of it and the process's peak memory:
//   loaded<TAB>rows<TAB>columns   or   refused<TAB>message
//   peak_kb<TAB>kilobytes
// The peak is the kernel's own high-water mark of the process's resident
// memory (VmHWM; ru_maxrss would carry over the peak of the program that
// started it), so it does not depend on how fast the machine is.
#include "SheetLimits.h"
#include "WorkbookReader.h"
#include "XlsReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {

qint64 PeakKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The file tells no size, so it is read whole rather than to its end.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc != 4 && argc != 5) {
        out << "usage: sheet_load_probe FILE csv|workbook LIMIT_BYTES [XLS_READER]\n";
        return 2;
    }
    if (argc == 5)
        SetXlsCellReaderProgram(QString::fromLocal8Bit(argv[4]));
    SetSheetMemoryLimit(QByteArray(argv[3]).toLongLong());
    const SpreadsheetKind kind =
        QByteArray(argv[2]) == "csv" ? SpreadsheetKind::Csv : SpreadsheetKind::Workbook;
    try {
        const SheetTable table = ReadSpreadsheet(QString::fromLocal8Bit(argv[1]), kind);
        out << "loaded\t" << table.RowCount() << '\t' << table.ColCount() << '\n';
    } catch (const ESpreadsheetError& e) {
        out << "refused\t" << e.message() << '\n';
    }
    out << "peak_kb\t" << PeakKb() << '\n';
    return 0;
}
