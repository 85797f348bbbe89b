// The register search of the main window over 100,000 register rows in
// PostgreSQL: the statement, reading every row, filling the work grid and
// showing it. Reports the peak resident memory of the process beside the time.
#include "MainWindowHarness.h"
#include "WorkGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTableView>

#include <memory>

namespace {

constexpr int kRows = 100000;

// Peak resident set size of this process, in MiB.
double peakResidentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void seedRegister(rfid::testdb::TestDatabase& db) {
    db.Exec(
        QString::fromUtf8(
            "insert into slfanrfidmaster (purc_sno, atcl_cat_no, atcl_siz_no, dept_code, purc_ymd, chg_amt, "
            "tag_proc,"
            " tag_id, depo_plc, chg_ymd, update_date, chg_code)"
            " select '2019' || lpad(n::text, 8, '0'),"
            "  (array['4321150101','4321150201','5612170101','5612170201','4522150601','4321180301'])[1 + n "
            "% 6],"
            "  '0001', 'D00' || (1 + n % 4), to_char(date '2019-01-01' + (n % 1500), 'YYYYMMDD'),"
            "  10000 + (n * 7919) % 3000000, null, null, '본관 ' || (1 + n % 9) || '층 창고 ' || (n % 200),"
            "  to_char(date '2019-01-10' + (n % 1500), 'YYYYMMDD'), '20240102' || lpad((n % 240000)::text, "
            "6, '0'),"
            "  '01'"
            " from generate_series(1, ") +
        QString::number(kRows) + QStringLiteral(") as n"));
    db.Exec(QStringLiteral("analyze slfanrfidmaster"));
}

std::unique_ptr<MainWindowHarness> gHarness;

// Search from the button to the painted grid.
void BM_RegisterSearchAndShow(benchmark::State& state) {
    TFMain& w = gHarness->window();
    for (auto _ : state) {
        w.Btn_SreachClick();
        w.SG_ListView->viewport()->repaint();
        QApplication::processEvents();
    }
    state.counters["rows"] = w.SG_List->RowCount() - 1;
    state.counters["peak_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_RegisterSearchAndShow)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    gHarness = std::make_unique<MainWindowHarness>();
    seedRegister(gHarness->database());
    gHarness->window().show();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gHarness.reset();
    return 0;
}
