// An issue run of 200 tags through the main window against PostgreSQL and the
// simulated printer answering at once, with every prescribed wait scaled to 0:
// what is left is the system's own time per tag plus the printer's answers.
#include "MainWindowHarness.h"
#include "PrinterSimProcess.h"
#include "WorkGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <memory>

namespace {

constexpr int kTags = 200;

void seedRegister(rfid::testdb::TestDatabase& db) {
    db.Exec(QStringLiteral("delete from slfanrfidmaster"));
    db.Exec(QString::fromUtf8("insert into slfanrfidmaster (purc_sno, atcl_cat_no, atcl_siz_no, dept_code, "
                              "purc_ymd, chg_amt, tag_proc, tag_id, depo_plc, chg_ymd, update_date, chg_code)"
                              " select '2021' || lpad(n::text, 8, '0'), '4321150101', '0002', 'D001',"
                              " '20210301', 1000 + n, null, null, '본관 2층', '20210305', '20210305090000', '01'"
                              " from generate_series(1, ") +
            QString::number(kTags) + QStringLiteral(") as n"));
}

std::unique_ptr<MainWindowHarness> gHarness;
std::unique_ptr<rfid::testing::PrinterSimProcess> gPrinter;

void BM_IssueRun(benchmark::State& state) {
    TFMain& w = gHarness->window();
    qint64 runNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gHarness->database().Exec(QStringLiteral("update slfanrfidmaster set tag_id = null, tag_proc = null"));
        w.Btn_SreachClick();
        w.SG_List->SetAllChecked(true);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        w.Btn_PrintClick();
        runNs += timer.nsecsElapsed();
    }
    const double tags = double(state.iterations()) * kTags;
    state.counters["tags_per_s"] = tags / (double(runNs) / 1e9);
    state.counters["ms_per_tag"] = double(runNs) / 1e6 / tags;
}
BENCHMARK(BM_IssueRun)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The register look-up a real issue makes before it keeps a row's serial, and
// a re-issue or deletion before it withdraws a TAG ID: one per row.
void BM_RegisteredTagLookup(benchmark::State& state) {
    TFMain& w = gHarness->window();
    int n = 0;
    for (auto _ : state) {
        const QString purcSno = QStringLiteral("2021") + QString::number(n++ % kTags + 1).rightJustified(8, u'0');
        benchmark::DoNotOptimize(w.registeredTagIds(purcSno));
    }
}
BENCHMARK(BM_RegisteredTagLookup)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The prescribed pauses and time-outs are not what is measured.
    qputenv("RFID_CLOCK_SCALE", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    gPrinter = std::make_unique<rfid::testing::PrinterSimProcess>();
    if (!gPrinter->start()) {
        fprintf(stderr, "printer_sim: %s\n", qPrintable(gPrinter->errorText()));
        return 1;
    }
    gHarness = std::make_unique<MainWindowHarness>();
    RConfigInfo& cfg = gHarness->settings().FConfigInfo;
    cfg.Print_Out = 0;
    cfg.Print_Kind = 0;
    cfg.Tag_Form = 0;
    cfg.Print_IP = gPrinter->tcpHost();
    cfg.Print_Port = QString::number(gPrinter->tcpPort());
    gHarness->window().procShow_Config();
    seedRegister(gHarness->database());

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The run's own final message, so a run that stopped early shows.
    const QStringList boxes = gHarness->boxes();
    if (!boxes.isEmpty())
        printf("last message: %s\n", qPrintable(boxes.join('\n')));
    gHarness.reset();
    gPrinter.reset();
    return 0;
}
