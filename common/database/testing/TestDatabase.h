#pragma once
// A fresh PostgreSQL database per test fixture, copied from the template that
// db/setup.sh builds (the template is built on first use when missing), and
// dropped again when the object goes. Safe under ctest -j8: every object gets
// its own database.
//
// Settings (environment, the same as db/setup.sh's):
//   RFID_DB_HOST (127.0.0.1), RFID_DB_PORT (5432),
//   RFID_DB_USER (rfid), RFID_DB_PASSWORD (rfid).
// The database holds the schemas VOVIV and DUREVOD with the sample register
// of db/sample_data.sql; the login role finds VOVIV's tables first.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace rfid::testdb {

struct ServerSettings {
    QString host;
    QString port;
    QString user;
    QString password;
    static ServerSettings FromEnvironment();
};

// One call that a stored procedure recorded (table public.rfid_sp_calls).
struct ProcedureCall {
    QString owner; // "VOVIV" or "DUREVOD"
    QString procName;
    QString pdaid, tagid, ipaddr, psno, tform, twhy, tuser;
};

class TestDatabase {
public:
    // Throws std::runtime_error when the database cannot be made.
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // The database's name: the SERVICE_NAME (DB_SID) the programs use.
    const QString& Name() const { return mName; }
    const ServerSettings& Server() const { return mServer; }

    // The CONNECTINFO section for this database, as the launcher writes it.
    QString ConnectInfoSection(const QString& owner = QStringLiteral("VOVIV"),
                               const QString& userId = QStringLiteral("admin")) const;
    // Writes CONFIG.INI (CONNECTINFO only) at path, replacing the file.
    void WriteConfigIni(const QString& path, const QString& owner = QStringLiteral("VOVIV"),
                        const QString& userId = QStringLiteral("admin")) const;

    // Statements on this database as the login role (search path VOVIV first).
    void Exec(const QString& sql);
    // Runs a file of the db/ folder, such as "demo_register.sql".
    void ExecFile(const QString& fileName);
    QList<QStringList> Rows(const QString& sql);
    QString Scalar(const QString& sql);

    // Makes the procedure ("SP_SLARFIDB_TAG_PRINT", "SP_SLARFIDB_TAG_REMOVE"
    // or "*" for both) fail with message until cleared, once afterCalls calls
    // of it have gone through.
    void FailProcedure(const QString& procName, const QString& message, int afterCalls = 0);
    void ClearProcedureFailures();
    QList<ProcedureCall> ProcedureCalls();

private:
    QSqlDatabase Connection() const;

    ServerSettings mServer;
    QString mName;
    QString mConnectionName;
};

// rfid_tpl_ + the first 12 hex digits of the SHA-256 of db/*.sql in name order.
QString TemplateName();

} // namespace rfid::testdb
