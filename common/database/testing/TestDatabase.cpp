#include "TestDatabase.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <csignal>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

#ifndef RFID_DB_SOURCE_DIR
#error "RFID_DB_SOURCE_DIR must name the db/ folder"
#endif

namespace rfid::testdb {

namespace {

// An empty value counts as unset, so RFID_DB_PORT="" still gives 5432.
QString env(const char* name, const char* fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

[[noreturn]] void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

// Qt connection names must be unique in the process; the pid plus an atomic counter give
// testdb_admin_4242_0, then testdb_admin_4242_1, so two connections never share a name.
QString uniqueConnectionName(const char* purpose) {
    static QAtomicInt counter;
    return QStringLiteral("testdb_%1_%2_%3")
        .arg(QLatin1String(purpose))
        .arg(getpid())
        .arg(counter.fetchAndAddRelaxed(1));
}

// A connection to the server's maintenance database, for CREATE/DROP DATABASE.
class MaintenanceConnection {
public:
    explicit MaintenanceConnection(const ServerSettings& server) : mName(uniqueConnectionName("admin")) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), mName);
        db.setHostName(server.host);
        db.setPort(server.port.toInt());
        db.setUserName(server.user);
        db.setPassword(server.password);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open())
            mError = db.lastError().text();
    }
    // The inner scope ends the local QSqlDatabase handle before removeDatabase, which would
    // otherwise warn that the connection is still in use.
    ~MaintenanceConnection() {
        {
            QSqlDatabase db = QSqlDatabase::database(mName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(mName);
    }
    bool Ok() const { return mError.isEmpty(); }
    const QString& Error() const { return mError; }
    // Failure shows only in the return value and the optional error text. Column gives an empty
    // list both on failure and on no rows.
    bool Exec(const QString& sql, QString* error = nullptr) {
        QSqlQuery query(QSqlDatabase::database(mName, false));
        if (query.exec(sql))
            return true;
        if (error)
            *error = query.lastError().text();
        return false;
    }
    QStringList Column(const QString& sql) {
        QStringList values;
        QSqlQuery query(QSqlDatabase::database(mName, false));
        if (query.exec(sql)) {
            while (query.next())
                values << query.value(0).toString();
        }
        return values;
    }

private:
    QString mName;
    QString mError;
};

// Embedded double quotes are doubled: a"b becomes "a""b".
QString quoteIdent(const QString& name) {
    return "\"" + QString(name).replace("\"", "\"\"") + "\"";
}
QString quoteLiteral(const QString& text) {
    return "'" + QString(text).replace("'", "''") + "'";
}

// Databases left by test processes that died before their clean-up.
void dropOrphans(MaintenanceConnection& admin) {
    // Test databases are named rfid_t_<pid>_..., so the creating process's id is read back from
    // the name. The backslashes in the LIKE pattern make the underscores literal rather than
    // wildcards.
    static const QRegularExpression pattern(QStringLiteral("^rfid_t_(\\d+)_"));
    const QStringList names =
        admin.Column(QStringLiteral("select datname from pg_database where datname like 'rfid\\_t\\_%'"));
    for (const QString& name : names) {
        const auto match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const pid_t pid = match.captured(1).toInt();
        // Signal 0 sends nothing and only checks that the process exists. A database is dropped
        // only on ESRCH, when no such process exists, so one whose process is still running, or
        // gives EPERM, is kept. "with (force)" ends any sessions still open on it.
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            admin.Exec("drop database if exists " + quoteIdent(name) + " with (force)");
    }
}

void runSetup() {
    QProcess setup;
    setup.setProcessChannelMode(QProcess::MergedChannels);
    setup.start(QStringLiteral("bash"), {QStringLiteral(RFID_DB_SOURCE_DIR "/setup.sh")});
    // Waits at most 180000 ms, three minutes. A timeout or a non-zero exit fails with the script's
    // merged output.
    if (!setup.waitForFinished(180000) || setup.exitCode() != 0)
        fail("db/setup.sh failed: " + QString::fromLocal8Bit(setup.readAll()));
}

bool templateExists(MaintenanceConnection& admin, const QString& templateName) {
    return !admin.Column("select 1 from pg_database where datname = " + quoteLiteral(templateName)).isEmpty();
}

// A server that is down, or a template not built for these db/*.sql files
// yet, is set up by db/setup.sh on first use.
std::unique_ptr<MaintenanceConnection> connectWithTemplate(const ServerSettings& server,
                                                           const QString& templateName) {
    // Serialises fixtures built on different threads of one process, so setup.sh is not started
    // twice at once from here.
    static std::mutex guard;
    std::lock_guard lock(guard);
    auto admin = std::make_unique<MaintenanceConnection>(server);
    // On a failed connect or a missing template, the first connection is dropped and setup runs
    // once. After that, a second connect must succeed and find the template, or the fixture fails.
    if (admin->Ok() && templateExists(*admin, templateName))
        return admin;
    admin.reset();
    runSetup();
    admin = std::make_unique<MaintenanceConnection>(server);
    if (!admin->Ok())
        fail("cannot reach PostgreSQL after db/setup.sh: " + admin->Error());
    if (!templateExists(*admin, templateName))
        fail("db/setup.sh did not build the template database " + templateName);
    return admin;
}

} // namespace

ServerSettings ServerSettings::FromEnvironment() {
    return {env("RFID_DB_HOST", "127.0.0.1"), env("RFID_DB_PORT", "5432"), env("RFID_DB_USER", "rfid"),
            env("RFID_DB_PASSWORD", "rfid")};
}

QString TemplateName() {
    QDir folder(QStringLiteral(RFID_DB_SOURCE_DIR));
    QStringList files = folder.entryList({QStringLiteral("*.sql")}, QDir::Files);
    // Sorting by UTF-8 bytes keeps the hash independent of the directory's listing order. Only
    // file contents go into the hash, so renaming a file without changing it keeps the same
    // template.
    std::sort(files.begin(), files.end(),
              [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& file : files) {
        QFile f(folder.filePath(file));
        if (!f.open(QIODevice::ReadOnly))
            fail("cannot read " + f.fileName());
        hash.addData(f.readAll());
    }
    // The name is rfid_tpl_ followed by the first 12 hex digits of the SHA-256, 21 characters in
    // all.
    return "rfid_tpl_" + QString::fromLatin1(hash.result().toHex().left(12));
}

TestDatabase::TestDatabase() : mServer(ServerSettings::FromEnvironment()) {
    static QAtomicInt counter;
    // For example rfid_t_4242_0_1a2b3c: dropOrphans reads the pid, the counter separates fixtures
    // within one process, and the random hex part, below 2^30, separates runs that reuse a pid.
    mName = QStringLiteral("rfid_t_%1_%2_%3")
                .arg(getpid())
                .arg(counter.fetchAndAddRelaxed(1))
                .arg(QRandomGenerator::global()->bounded(1u << 30), 0, 16);
    const QString templateName = TemplateName();
    {
        auto admin = connectWithTemplate(mServer, templateName);
        dropOrphans(*admin);
        QString error;
        if (!admin->Exec("create database " + quoteIdent(mName) + " template " + quoteIdent(templateName),
                         &error))
            fail("cannot create test database " + mName + ": " + error);
    }
    mConnectionName = uniqueConnectionName("fixture");
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), mConnectionName);
    db.setHostName(mServer.host);
    db.setPort(mServer.port.toInt());
    db.setUserName(mServer.user);
    db.setPassword(mServer.password);
    db.setDatabaseName(mName);
    if (!db.open())
        fail("cannot open test database " + mName + ": " + db.lastError().text());
}

TestDatabase::~TestDatabase() {
    {
        QSqlDatabase db = QSqlDatabase::database(mConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(mConnectionName);
    // Errors here are ignored. If the server cannot be reached, the database stays until a later
    // fixture's dropOrphans finds its process gone.
    MaintenanceConnection admin(mServer);
    if (admin.Ok())
        admin.Exec("drop database if exists " + quoteIdent(mName) + " with (force)");
}

QSqlDatabase TestDatabase::Connection() const {
    return QSqlDatabase::database(mConnectionName, false);
}

// The lines end in CR LF. DB_SID carries the test database's name, and owner and userId are
// inserted as given.
QString TestDatabase::ConnectInfoSection(const QString& owner, const QString& userId) const {
    return QStringLiteral("[CONNECTINFO]\r\nDB_IP=%1\r\nDB_PORT=%2\r\nDB_SID=%3\r\nDB_USER=%4\r\nDB_PW=%5\r\n"
                          "USER_ID=%6\r\nDB_OWNER=%7\r\n")
        .arg(mServer.host, mServer.port, mName, mServer.user, mServer.password, userId, owner);
}

void TestDatabase::WriteConfigIni(const QString& path, const QString& owner, const QString& userId) const {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail("cannot write " + path);
    // toLatin1 turns any character outside Latin-1 into '?'.
    file.write(ConnectInfoSection(owner, userId).toLatin1());
}

void TestDatabase::Exec(const QString& sql) {
    QSqlQuery query(Connection());
    if (!query.exec(sql))
        fail("test statement failed: " + query.lastError().text() + "\n" + sql);
}

void TestDatabase::ExecFile(const QString& fileName) {
    QFile file(QDir(QStringLiteral(RFID_DB_SOURCE_DIR)).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read " + file.fileName());
    // The whole file is sent as one statement text.
    Exec(QString::fromUtf8(file.readAll()));
}

QList<QStringList> TestDatabase::Rows(const QString& sql) {
    QSqlQuery query(Connection());
    if (!query.exec(sql))
        fail("test query failed: " + query.lastError().text() + "\n" + sql);
    QList<QStringList> rows;
    while (query.next()) {
        QStringList row;
        // Every value is read with toString, so a NULL comes back as an empty text, the same as an
        // empty string.
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i).toString();
        rows << row;
    }
    return rows;
}

QString TestDatabase::Scalar(const QString& sql) {
    const auto rows = Rows(sql);
    // Empty when the result has no rows or no columns, and also when the first value is NULL.
    return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first();
}

void TestDatabase::FailProcedure(const QString& procName, const QString& message, int afterCalls) {
    // The procedure name is stored in upper case. ON CONFLICT keeps a single row per procedure,
    // replacing its message and after_calls.
    Exec("insert into public.rfid_sp_fail (proc_name, message, after_calls) values (" +
         quoteLiteral(procName.toUpper()) + ", " + quoteLiteral(message) + ", " + QString::number(afterCalls) +
         ") on conflict (proc_name) do update set message = excluded.message, after_calls = excluded.after_calls");
}

void TestDatabase::ClearProcedureFailures() {
    Exec(QStringLiteral("delete from public.rfid_sp_fail"));
}

QList<ProcedureCall> TestDatabase::ProcedureCalls() {
    QList<ProcedureCall> calls;
    const auto rows =
        Rows(QStringLiteral("select owner, proc_name, pdaid, tagid, ipaddr, psno, tform, twhy, tuser "
                            "from public.rfid_sp_calls order by id"));
    for (const QStringList& r : rows)
        calls << ProcedureCall{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8]};
    return calls;
}

} // namespace rfid::testdb
