// The load of a tag list into the work grid ("불러오기" after the file is
// chosen): reading the file, filling the grid, the header check, the row
// marks and the painted grid, for .csv and .xlsx lists of 10,000, 50,000 and
// 100,000 rows. The fitted complexity shows whether the time grows linearly;
// peak_MB is the process's peak resident memory during the loads, load_MB how
// far above the memory before them that peak lies. A list of a million rows
// is loaded once as .csv and once as .xlsx.
#include "GridSpreadsheet.h"
#include "MainWindowHarness.h"
#include "SheetRows.h"
#include "WorkGrid.h"
#include "WorkGridView.h"
#include "WorkbookReader.h"
#include "XlsxWriter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <cstring>
#include <malloc.h>
#include <map>
#include <memory>

namespace {

std::unique_ptr<MainWindowHarness> gHarness;
std::unique_ptr<QTemporaryDir> gFiles;

// A result file of that many rows, its values as varied as a register's:
// serials, tag IDs, amounts and change times differ from row to row, names,
// places and days repeat.
SheetTable TagList(int rows) {
    const QStringList articles = {"사무용책상", "사무용의자", "책장", "캐비닛", "노트북컴퓨터", "모니터"};
    const QStringList sizes = {"1400×700×740", "600×600×1000", "900×400×1800",
                               "880×450×1050", "15인치",       "27인치"};
    const QStringList departments = {"재무과", "총무과", "전산실", "기획과"};
    const QLocale grouping(QLocale::English, QLocale::UnitedStates);
    const QDate firstDay(2016, 1, 4);
    const QDateTime firstChange(QDate(2024, 1, 2), QTime(9, 0));
    SheetTable table = Table({gExcelHeaders});
    for (int r = 1; r <= rows; ++r) {
        const QString serial = QStringLiteral("2019%1").arg(r, 8, 10, QLatin1Char('0'));
        const int kind = r % articles.size();
        const QStringList row = {
            QString::number(r),
            QString(),
            QStringLiteral("GJA10450") + serial + QStringLiteral("01"),
            serial,
            QStringLiteral("56121701%1-0001").arg(kind, 2, 10, QLatin1Char('0')),
            articles[kind],
            sizes[kind],
            firstDay.addDays(r % 1500 + 7).toString(QStringLiteral("yyyy-MM-dd")),
            grouping.toString(10000 + (qint64(r) * 7919) % 3000000),
            r % 3 ? QStringLiteral("O") : QString(),
            firstDay.addDays(r % 1500).toString(QStringLiteral("yyyy-MM-dd")),
            departments[r % departments.size()],
            QStringLiteral("본관 %1층 창고 %2").arg(1 + r % 9).arg(r % 200),
            firstChange.addSecs(qint64(r) * 37).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        };
        for (int c = 0; c < row.size(); ++c)
            table.SetCell(r, c, row[c]);
    }
    return table;
}

// A field with a delimiter, a quote or a line break goes in quotes.
QByteArray CsvOf(const SheetTable& table) {
    QByteArray out;
    for (int r = 0; r < table.RowCount(); ++r) {
        for (int c = 0; c < table.ColCount(); ++c) {
            QString field = table.Cell(r, c);
            if (field.contains(u',') || field.contains(u'"') || field.contains(u'\n'))
                field = u'"' + field.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
            out += (c ? "," : "") + field.toUtf8();
        }
        out += "\r\n";
    }
    return out;
}

// The list of that many rows as a file of that kind, made once.
QString TagListFile(int rows, SpreadsheetKind kind) {
    static std::map<std::pair<int, SpreadsheetKind>, QString> made;
    QString& path = made[{rows, kind}];
    if (path.isEmpty()) {
        const SheetTable table = TagList(rows);
        if (kind == SpreadsheetKind::Csv) {
            path = gFiles->filePath(QStringLiteral("list%1.csv").arg(rows));
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(CsvOf(table)) < 0)
                qFatal("cannot write %s", qPrintable(path));
        } else {
            path = gFiles->filePath(QStringLiteral("list%1.xlsx").arg(rows));
            WriteXlsx(path, table, IsResultTextCell);
        }
    }
    return path;
}

// A field of /proc/self/status in kilobytes ("VmHWM", "VmRSS").
qint64 StatusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field) && line.size() > qsizetype(std::strlen(field)) &&
            line[qsizetype(std::strlen(field))] == ':')
            return line.mid(qsizetype(std::strlen(field)) + 1).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Starts the peak resident memory (VmHWM) again from the present one, after
// the memory freed so far (making the files) is given back, so that the
// loads cannot hide in it.
void ResetPeakMemory() {
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void LoadTagList(benchmark::State& state, SpreadsheetKind kind) {
    const int rows = int(state.range(0));
    const QString path = TagListFile(rows, kind);
    TFMain& w = gHarness->window();
    // The last list of the grid goes first, so that each size starts alike.
    w.loadTagList(TagListFile(1, kind), kind);
    ResetPeakMemory();
    const qint64 before = StatusKb("VmRSS");
    for (auto _ : state) {
        w.loadTagList(path, kind);
        w.SG_ListView->viewport()->repaint();
        QApplication::processEvents();
    }
    if (w.SG_List->RowCount() != rows + 1 || gHarness->boxes().size() != 0)
        state.SkipWithError("the list did not load");
    state.SetComplexityN(rows);
    state.counters["rows"] = rows;
    const qint64 peak = StatusKb("VmHWM");
    state.counters["peak_MB"] = double(peak) / 1024;
    state.counters["load_MB"] = double(peak - before) / 1024;
}

void ListSizes(benchmark::internal::Benchmark* b) {
    b->Arg(10000)
        ->Arg(50000)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Complexity(benchmark::oN);
}

BENCHMARK_CAPTURE(LoadTagList, csv, SpreadsheetKind::Csv)->Apply(ListSizes);
BENCHMARK_CAPTURE(LoadTagList, xlsx, SpreadsheetKind::Workbook)->Apply(ListSizes);
// A list of a million rows loads into the window where the machine can hold
// it; once, as it takes a while to make.
void MillionRows(benchmark::internal::Benchmark* b) {
    b->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
}

BENCHMARK_CAPTURE(LoadTagList, csv_million, SpreadsheetKind::Csv)->Apply(MillionRows);
BENCHMARK_CAPTURE(LoadTagList, xlsx_million, SpreadsheetKind::Workbook)->Apply(MillionRows);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    gFiles = std::make_unique<QTemporaryDir>();
    gHarness = std::make_unique<MainWindowHarness>();
    gHarness->window().show();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gHarness.reset();
    gFiles.reset();
    return 0;
}
