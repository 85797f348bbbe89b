// The load of a tag list into the work grid ("불러오기" after the file is
// chosen): reading the file, filling the grid, the header check, the row
// marks and the painted grid, for .csv and .xlsx lists of 10,000, 50,000 and
// 100,000 rows. The fitted complexity shows whether the time grows linearly.
#include "GridSpreadsheet.h"
#include "MainWindowHarness.h"
#include "SheetRows.h"
#include "WorkGrid.h"
#include "WorkbookReader.h"
#include "XlsxWriter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

std::unique_ptr<MainWindowHarness> gHarness;
std::unique_ptr<QTemporaryDir> gFiles;

SheetTable TagList(int rows) {
    SheetTable table = Table({gExcelHeaders});
    for (int r = 1; r <= rows; ++r) {
        const QStringList row =
            SampleResultRow(QString::number(r), QStringLiteral("2019%1").arg(r, 8, 10, QLatin1Char('0')));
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

void LoadTagList(benchmark::State& state, SpreadsheetKind kind) {
    const int rows = int(state.range(0));
    const QString path = TagListFile(rows, kind);
    TFMain& w = gHarness->window();
    for (auto _ : state) {
        w.loadTagList(path, kind);
        w.SG_ListView->viewport()->repaint();
        QApplication::processEvents();
    }
    if (w.SG_List->RowCount() != rows + 1 || gHarness->boxes().size() != 0)
        state.SkipWithError("the list did not load");
    state.SetComplexityN(rows);
    state.counters["rows"] = rows;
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
