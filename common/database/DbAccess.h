#pragma once
// The database access of the two programs: one connection with its four
// parameter lines, the query object and the stored-procedure object the
// windows share. Built on Qt SQL; the driver is the Oracle one unless the
// environment variable RFID_DB_DRIVER names another (QPSQL in tests and the
// demo). Every failure raises EDatabaseError with the database's message.
#include "Errors.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;

class EDatabaseError : public EAppError {
public:
    using EAppError::EAppError;
};

namespace rfid::db {

inline constexpr const char* kDriverVariable = "RFID_DB_DRIVER";
inline constexpr const char* kDefaultDriver = "QOCI";
// The Oracle client's language, territory and character set (the trailing
// blank belongs to the value).
inline constexpr const char* kNlsLang = "Korean_Korea.KO16KSC5601 ";

// The driver named by RFID_DB_DRIVER, QOCI when it is unset or empty.
QString driverName();

// The Oracle connect descriptor on one line, the settings inserted as they are.
QString ConnectDescriptor(const QString& host, const QString& port, const QString& serviceName);

// The four parameter lines of a connection: driver, user, password, descriptor.
QStringList ConnectionParams(const QString& host, const QString& port, const QString& serviceName,
                             const QString& user, const QString& password);

// One part of a connect descriptor such as "HOST" ("(HOST = x)" gives "x");
// an empty text when the part is missing.
QString DescriptorPart(const QString& descriptor, const QString& name);

// A text as it stands inside an SQL string literal: each apostrophe doubled,
// nothing else changed. Right on Oracle, and on the PostgreSQL stand-in
// because its connection turns standard_conforming_strings on for its own
// session, whatever the server's setting, so a backslash is an ordinary
// character there as well. Operator values that must stay visible in a
// statement's text go in through this or QuotedStr.
QString LiteralText(const QString& value);
// The same enclosed in apostrophes: a whole string literal.
QString QuotedStr(const QString& value);

} // namespace rfid::db

// Line list with the text form of the platform's string lists: Text() gives
// every line followed by CR LF.
class TSqlLines {
public:
    void Clear();
    void Add(const QString& line);
    // Replaces the lines with those of the text (split at CR LF, LF or CR).
    void SetText(const QString& text);
    QString Text() const;
    const QStringList& Lines() const { return mLines; }
    // The text exactly as last given to SetText (or the added lines joined by
    // line feeds): what the query sends.
    const QString& Statement() const { return mStatement; }

private:
    QStringList mLines;
    QString mStatement;
};

class TADConnection {
public:
    TADConnection();
    ~TADConnection();
    TADConnection(const TADConnection&) = delete;
    TADConnection& operator=(const TADConnection&) = delete;

    // "Name=Value" lines: DriverID, User_Name, Password, DataBase.
    QStringList Params;
    bool LoginPrompt = false;
    // Told when a database call (a connect, a statement, reading a record, a
    // procedure's description or call) begins (true) and when it ends (false),
    // however it ends. Calls inside another call, or inside a TADBusyScope,
    // are part of it: the hook hears only of the outermost.
    std::function<void(bool busy)> OnBusy;

    // Connects with Params; raises EDatabaseError when the connect fails.
    void Open();
    void Close();
    bool Connected() const;
    // Connects when not connected: every use of the query and stored-procedure
    // objects goes through here.
    void EnsureConnected();
    QSqlDatabase& Database() { return mDb; }
    // Raises the statement's error; closes the connection first when it is
    // no longer usable.
    [[noreturn]] void RaiseStatementError(const QSqlError& error);

    // The begin and end of a database call as OnBusy hears of it; see TADBusyScope.
    void BeginBusy();
    void EndBusy();

private:
    QString Param(const QString& name) const;
    void OpenOracle();
    void OpenPostgres();
    QString mName;
    QSqlDatabase mDb;
    int mBusyDepth = 0;
};

// A stretch of database calls that OnBusy hears of as one, however the scope
// is left: a reader of many records wraps its loop in one, so the wait cursor
// is set once and not once per record.
class TADBusyScope {
public:
    explicit TADBusyScope(TADConnection& connection) : mConnection(connection) { mConnection.BeginBusy(); }
    ~TADBusyScope() { mConnection.EndBusy(); }
    TADBusyScope(const TADBusyScope&) = delete;
    TADBusyScope& operator=(const TADBusyScope&) = delete;

private:
    TADConnection& mConnection;
};

// One field of the current record.
class TADField {
public:
    TADField(QString name, QVariant value) : mName(std::move(name)), mValue(std::move(value)) {}
    QString FieldName() const { return mName; }
    QString AsString() const;
    // A NULL gives 0; a text that is not a number raises EConvertError.
    double AsFloat() const;
    bool IsNull() const { return mValue.isNull(); }
    const QVariant& Value() const { return mValue; }

private:
    QString mName;
    QVariant mValue;
};

class TADQuery {
public:
    explicit TADQuery(TADConnection& connection);
    ~TADQuery();
    TADQuery(const TADQuery&) = delete;
    TADQuery& operator=(const TADQuery&) = delete;

    // The statement. Its text goes out exactly as given (on PostgreSQL only a
    // sequence's Oracle "name.nextval" becomes "nextval('name')").
    TSqlLines SQL;

    // Runs the statement and stands on its first record; raises
    // EDatabaseError. Records are read from the database one at a time as
    // Next moves on, forward only, so a large result is never held whole.
    // A text of several statements is refused, on PostgreSQL as on Oracle,
    // before any of them runs.
    void Open();
    // Runs a statement that returns no rows.
    void ExecSQL();
    void Close();
    bool Active() const { return mActive; }

    bool Eof() const;
    // Reads the next record; raises EDatabaseError when the database fails
    // part-way through the result (the query is closed then).
    void Next();
    // Records read so far: after the last one, all of them; after Open, 1
    // when the result has a record and 0 when it has none.
    int RecordCount() const;

    int FieldCount() const;
    QString FieldName(int index) const;
    // Raises EDatabaseError when the query has no such field (the name's case
    // does not matter) or is not open.
    TADField FieldByName(const QString& name) const;
    TADField Field(int index) const;
    // The position of a field, found as FieldByName finds it.
    int FieldIndex(const QString& name) const;
    // The current record's value at a field position, read as the field's
    // AsString and AsFloat read it, for readers of many records (the
    // position is not checked).
    QString AsString(int index) const;
    double AsFloat(int index) const;

    // What the last Open or ExecSQL sent to the database.
    const QString& SentText() const { return mSent; }

private:
    void Run(bool readRows);
    void Fetch();
    QVariant Value(int index) const;
    void RequireActive() const;

    TADConnection& mConnection;
    // The open result, standing on the current record.
    std::unique_ptr<QSqlQuery> mCursor;
    bool mActive = false;
    bool mEof = true;
    QSqlRecord mColumns;
    int mRowCount = 0;
    QString mSent;
};

// One parameter of a stored procedure, as the database describes it.
struct TADParam {
    QString Name;     // upper case
    QString DataType; // the database's type name
    QVariant Value;   // NULL until set
};

class TADStoredProc {
public:
    explicit TADStoredProc(TADConnection& connection) : mConnection(connection) {}

    // "OWNER.NAME", or a name found through the login's search path. The owner
    // in the name decides where the procedure is found, so the object has no
    // schema of its own.
    QString StoredProcName;

    // Replaces the parameter list by the database's description of the
    // procedure; raises EDatabaseError when it does not exist, and when the
    // name has an owner part before its dot that is empty (".NAME").
    void FillParams();
    void Prepare();
    void Unprepare();
    bool Prepared() const { return mPrepared; }

    // Sets a parameter by name (case does not matter); raises EDatabaseError
    // when the list has no such parameter.
    void SetParamValue(const QString& name, const QVariant& value);
    QVariant ParamValue(const QString& name) const;
    const std::vector<TADParam>& Params() const { return mParams; }

    // Calls the procedure with the current values; raises EDatabaseError with
    // the database's message when the call fails.
    void Execute();

    // What the last Execute sent to the database.
    const QString& SentText() const { return mSent; }

private:
    TADParam& FindParam(const QString& name);
    void FillParamsPostgres(const QString& owner, const QString& name);
    void FillParamsOracle(const QString& owner, const QString& name);
    void ExecutePostgres();
    void ExecuteOracle();

    TADConnection& mConnection;
    std::vector<TADParam> mParams;
    QString mResolvedName; // quoted, schema-qualified
    QString mResolvedFor;  // the StoredProcName it was read for
    bool mPrepared = false;
    QString mSent;
};
