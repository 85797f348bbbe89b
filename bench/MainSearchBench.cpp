// The register search of the main window over 100,000 register rows in
// PostgreSQL, from the button to the painted grid, against two bare fetches of
// the same statement that keep nothing: a forward-only QSqlQuery on the same
// connection that reads every value as a QString, and libpq alone on a
// connection of its own that reads every value as the server's text. Reports
// each search's time as a ratio to both (search_per_raw, search_per_libpq:
// the gap between the two fetches is the Qt SQL driver's share), and the peak
// resident memory of the process while the searches run, in all (peak_MiB)
// and above what the process held just before (peak_over_base_MiB): the first
// search on its own, then later searches that replace a full grid, with the
// pages each search touches for the first time; then the auto-size of the
// full grid against Qt's own column fit. Other work on the machine moves the
// times, the bare fetches' most (they wait on the database server's process):
// compare ratios over several runs.
#include "MainStatements.h"
#include "MainWindowHarness.h"
#include "WorkGrid.h"
#include "WorkGridView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>
#include <memory>

#include <libpq-fe.h>
#include <sys/resource.h>

namespace {

constexpr int kRows = 100000;

// A size line of /proc/self/status ("VmHWM:", "VmRSS:"), in MiB.
double statusMiB(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Peak resident set size of this process since the last reset, in MiB.
double peakResidentMiB() {
    return statusMiB("VmHWM:");
}

double residentMiB() {
    return statusMiB("VmRSS:");
}

// Starts the peak over from the present resident size (Linux 4.0 on).
void resetPeakResident() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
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

// Pages this process has touched for the first time so far (minor faults).
long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

std::unique_ptr<MainWindowHarness> gHarness;
double gRawFetchMs = 0;
double gLibpqFetchMs = 0;

double elapsedMs(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

QString searchStatement() {
    return registerSearchStatement(gHarness->window().registerSearchFields());
}

// One bare fetch of the statement, in ms; rows read go to rows.
double rawFetchMs(const QString& statement, int& rows) {
    QElapsedTimer timer;
    timer.start();
    QSqlQuery query(DM->AD_Con.Database());
    query.setForwardOnly(true);
    if (!query.exec(statement))
        qFatal("raw fetch failed: %s", qPrintable(query.lastError().text()));
    const int columns = query.record().count();
    rows = 0;
    while (query.next()) {
        for (int i = 0; i < columns; ++i) {
            QString value = query.value(i).toString();
            benchmark::DoNotOptimize(value);
        }
        ++rows;
    }
    return elapsedMs(timer);
}

// The test database's server through libpq alone, with the keywords the Qt
// driver is given; ends the program when it cannot connect.
struct LibpqConnection {
    PGconn* conn = nullptr;

    LibpqConnection() {
        const rfid::testdb::ServerSettings& server = gHarness->database().Server();
        const QByteArray host = server.host.toUtf8(), port = server.port.toUtf8(), user = server.user.toUtf8(),
                         password = server.password.toUtf8(), name = gHarness->database().Name().toUtf8();
        const char* keywords[] = {"host", "port", "user", "password", "dbname", nullptr};
        const char* values[] = {host.constData(), port.constData(), user.constData(), password.constData(),
                                name.constData(), nullptr};
        conn = PQconnectdbParams(keywords, values, 0);
        if (PQstatus(conn) != CONNECTION_OK)
            qFatal("libpq connection failed: %s", PQerrorMessage(conn));
    }
    ~LibpqConnection() { PQfinish(conn); }
    LibpqConnection(const LibpqConnection&) = delete;
    LibpqConnection& operator=(const LibpqConnection&) = delete;
};

// One bare fetch of the statement through libpq, in ms: the whole result,
// then every value's text; rows read go to rows.
double libpqFetchMs(PGconn* conn, const QString& statement, int& rows) {
    const QByteArray text = statement.toUtf8();
    QElapsedTimer timer;
    timer.start();
    PGresult* result = PQexec(conn, text.constData());
    if (PQresultStatus(result) != PGRES_TUPLES_OK)
        qFatal("libpq fetch failed: %s", PQresultErrorMessage(result));
    rows = PQntuples(result);
    const int columns = PQnfields(result);
    size_t bytes = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const char* value = PQgetvalue(result, row, column);
            benchmark::DoNotOptimize(value);
            bytes += size_t(PQgetlength(result, row, column));
        }
    }
    benchmark::DoNotOptimize(bytes);
    PQclear(result);
    return elapsedMs(timer);
}

void BM_LibpqFetch(benchmark::State& state) {
    const QString statement = searchStatement();
    const LibpqConnection connection;
    double total = 0;
    int rows = 0;
    for (auto _ : state)
        total += libpqFetchMs(connection.conn, statement, rows);
    gLibpqFetchMs = total / double(state.iterations());
    state.counters["rows"] = rows;
}
BENCHMARK(BM_LibpqFetch)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RawFetch(benchmark::State& state) {
    const QString statement = searchStatement();
    double total = 0;
    int rows = 0;
    for (auto _ : state)
        total += rawFetchMs(statement, rows);
    gRawFetchMs = total / double(state.iterations());
    state.counters["rows"] = rows;
}
BENCHMARK(BM_RawFetch)->Unit(benchmark::kMillisecond)->Iterations(5);

// Search from the button to the painted grid.
void searchAndShow(benchmark::State& state) {
    int rows = 0;
    if (gRawFetchMs == 0) // the fetches were filtered out
        gRawFetchMs = rawFetchMs(searchStatement(), rows);
    if (gLibpqFetchMs == 0)
        gLibpqFetchMs = libpqFetchMs(LibpqConnection().conn, searchStatement(), rows);
    TFMain& w = gHarness->window();
    resetPeakResident();
    const double baseMiB = residentMiB();
    const long faultsBefore = minorFaults();
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        w.Btn_SreachClick();
        w.SG_ListView->viewport()->repaint();
        QApplication::processEvents();
        total += elapsedMs(timer);
    }
    state.counters["rows"] = w.SG_List->RowCount() - 1;
    const double peakMiB = peakResidentMiB();
    state.counters["peak_MiB"] = peakMiB;
    state.counters["peak_over_base_MiB"] = peakMiB - baseMiB;
    state.counters["faults"] = double(minorFaults() - faultsBefore) / double(state.iterations());
    state.counters["search_per_raw"] = total / double(state.iterations()) / gRawFetchMs;
    state.counters["search_per_libpq"] = total / double(state.iterations()) / gLibpqFetchMs;
}

void BM_FirstSearch(benchmark::State& state) {
    searchAndShow(state);
}
BENCHMARK(BM_FirstSearch)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LaterSearches(benchmark::State& state) {
    searchAndShow(state);
}
BENCHMARK(BM_LaterSearches)->Unit(benchmark::kMillisecond)->Iterations(5);

// The auto-size of the full grid a search leaves, fitted to all its rows,
// against Qt's own fit of the same columns, which looks at about the first
// thousand rows only.
void fitColumns(benchmark::State& state, const std::function<void(TFMain&)>& fit) {
    TFMain& w = gHarness->window();
    if (w.SG_List->RowCount() <= kRows)
        w.Btn_SreachClick();
    for (auto _ : state)
        fit(w);
    state.counters["rows"] = w.SG_List->RowCount() - 1;
}

void BM_FitColumnsToAllRows(benchmark::State& state) {
    fitColumns(state, [](TFMain& w) { w.SG_ListAutoSize(); });
}
BENCHMARK(BM_FitColumnsToAllRows)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_QtFitToFirstRows(benchmark::State& state) {
    fitColumns(state, [](TFMain& w) { w.SG_ListView->resizeColumnsToContents(); });
}
BENCHMARK(BM_QtFitToFirstRows)->Unit(benchmark::kMillisecond)->Iterations(10);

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
