/*
 * Wraps Qt SQL in connection, query and stored-procedure classes that run against either an Oracle
 * driver or PostgreSQL (QPSQL), chosen by an environment variable. A TADConnection keeps its
 * settings as "Name=value" lines holding an Oracle connect descriptor; on PostgreSQL the host,
 * port and service name are read back out of that descriptor. TADQuery takes its text from
 * TSqlLines, rewrites Oracle sequence calls for PostgreSQL, has the server check that it is a
 * single statement, then reads the rows forward only, one row ahead. TADStoredProc looks a
 * procedure's parameters up in the catalog before its first Execute, then calls it with CALL on
 * PostgreSQL or an anonymous block on Oracle. Query failures and PostgreSQL call failures go
 * through RaiseStatementError, which closes a dead connection before it throws.
 */
#include "DbAccess.h"

#include "Trim.h"

#include <QAtomicInt>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <libpq-fe.h>

namespace rfid::db {

// A variable that is unset or holds only blanks falls back to kDefaultDriver; any other value is
// used trimmed.
QString driverName() {
    const QString name = Trim(qEnvironmentVariable(kDriverVariable));
    return name.isEmpty() ? QString::fromLatin1(kDefaultDriver) : name;
}

// DescriptorPart later reads HOST, PORT and SERVICE_NAME back out of exactly this "(NAME = value)"
// form, so the spacing around "=" must stay as written here.
QString ConnectDescriptor(const QString& host, const QString& port, const QString& serviceName) {
    return "(DESCRIPTION =  (ADDRESS_LIST =    (ADDRESS = (PROTOCOL = TCP)(HOST = " + host +
           ")(PORT = " + port + "))" + "  )" +
           "  (CONNECT_DATA =" + "    (SERVER = DEDICATED)(SERVICE_NAME = " + serviceName + ")" + "  )" + ")";
}

// TADConnection::Param finds these lines by their key, in any letter case.
QStringList ConnectionParams(const QString& host, const QString& port, const QString& serviceName,
                             const QString& user, const QString& password) {
    return {QStringLiteral("DriverID=Ora"), "User_Name=" + user, "Password=" + password,
            "DataBase=" + ConnectDescriptor(host, port, serviceName)};
}

// Returns the text from "(NAME = " to the next ")"; e.g. "HOST" in "...(HOST = db1)(PORT =
// 5432)..." gives "db1". Only the first occurrence counts, and a missing or unclosed part gives an
// empty string.
QString DescriptorPart(const QString& descriptor, const QString& name) {
    const QString head = "(" + name + " = ";
    const qsizetype start = descriptor.indexOf(head);
    if (start < 0)
        return {};
    const qsizetype from = start + head.size();
    const qsizetype end = descriptor.indexOf(QChar(')'), from);
    return end < 0 ? QString() : descriptor.mid(from, end - from);
}

// Doubles each apostrophe without adding the outer quotes, so "it's" becomes "it''s". Backslashes
// are left as they are, which relies on standard_conforming_strings being on, as OpenPostgres sets
// it.
QString LiteralText(const QString& value) {
    QString doubled = value;
    doubled.replace(QChar('\''), QStringLiteral("''"));
    return doubled;
}

// E.g. a'b becomes 'a''b'.
QString QuotedStr(const QString& value) {
    return "'" + LiteralText(value) + "'";
}

} // namespace rfid::db

namespace {

// Prefers the database's own message over Qt's combined text; both are trimmed.
QString errorText(const QSqlError& error) {
    const QString database = Trim(error.databaseText());
    return database.isEmpty() ? Trim(error.text()) : database;
}

// Every PostgreSQL branch in this file is decided by this driver name alone.
bool isPostgres(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QPSQL");
}

// Oracle's "seq.nextval" becomes PostgreSQL's "nextval('seq')". String
// literals are left alone, so a quoted "x.nextval" is not touched.
QString translateForPostgres(const QString& statement) {
    // Matches an identifier, with $ or # allowed after its first character, then ".nextval", with
    // optional spaces around the dot and in any letter case; "SEQ_A . NEXTVAL" becomes
    // "nextval('SEQ_A')".
    static const QRegularExpression sequence(
        QStringLiteral("\\b([A-Za-z_][A-Za-z0-9_$#]*)\\s*\\.\\s*nextval\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype pos = 0;
    // Alternates two steps: plain text up to the next apostrophe is rewritten, then the literal
    // starting at that apostrophe is copied unchanged. For "select a.nextval, 'b.nextval' from
    // dual" the first plain part becomes "select nextval('a'), ", the literal is copied, and "
    // from dual" is the last plain part.
    while (pos < statement.size()) {
        const qsizetype quote = statement.indexOf(QChar('\''), pos);
        const qsizetype plainEnd = quote < 0 ? statement.size() : quote;
        QString plain = statement.mid(pos, plainEnd - pos);
        plain.replace(sequence, QStringLiteral("nextval('\\1')"));
        result += plain;
        if (quote < 0)
            break;
        // A literal runs to the next apostrophe that is not doubled.
        qsizetype end = quote + 1;
        while (end < statement.size()) {
            if (statement[end] == QChar('\'')) {
                // A doubled apostrophe is an escaped one inside the literal, so the scan steps
                // over both characters.
                if (end + 1 < statement.size() && statement[end + 1] == QChar('\'')) {
                    end += 2;
                    continue;
                }
                break;
            }
            ++end;
        }
        // In an unclosed literal end reaches the text's size; the min keeps the copy inside the
        // statement, and the rest of the text is copied untouched.
        const qsizetype literalEnd = std::min(end + 1, statement.size());
        result += statement.mid(quote, literalEnd - quote);
        pos = literalEnd;
    }
    return result;
}

// libpq fills whatever the connection does not name from PG* variables and
// ~/.pgpass; the descriptor is the only source of the connection here.
void dropPostgresEnvironment() {
    // Removes every variable whose name begins with PG, not only those libpq reads; child
    // processes started afterwards inherit the reduced environment.
    const QStringList names = QProcessEnvironment::systemEnvironment().keys();
    for (const QString& name : names) {
        if (name.startsWith(QLatin1String("PG")))
            qunsetenv(name.toLocal8Bit().constData());
    }
}

// A value for a libpq connection option: quoted, with \ and ' escaped.
QString libpqValue(const QString& value) {
    QString escaped = value;
    escaped.replace(QChar('\\'), QStringLiteral("\\\\"));
    escaped.replace(QChar('\''), QStringLiteral("\\'"));
    return "'" + escaped + "'";
}

// A value as the platform reads a field as text: a floating-point value with
// at most 15 significant digits, so a stored 0.1 reads "0.1".
QString textOf(const QVariant& value) {
    // NULL and an empty text both read as an empty string.
    if (value.isNull())
        return {};
    // With 15 significant digits a stored 0.1 prints as 0.1 rather than with the binary rounding
    // digits, and 1e20 prints as 1e+20.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

// A NULL gives 0; a text that is not a number raises EConvertError naming
// the column.
double floatOf(const QVariant& value, const QString& column) {
    // Text is parsed in the C locale, so "1234.5" converts while "1,234" throws, with the column's
    // name in the message.
    if (value.isNull())
        return 0;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        throw NotANumber(value.toString(), QStringLiteral("'%1' 열").arg(column));
    return number;
}

// Upper case here matches the Oracle branch's toUpper, so parameter names look alike on both
// databases.
QString upperName(const QString& name) {
    return name.toUpper();
}

// Oracle takes one statement per call; PostgreSQL runs every statement of a
// text sent to it, and so does the driver's own prepare, which sends a
// PREPARE command as plain text. The server's parser decides instead: the
// unnamed prepared statement of the protocol refuses a second statement,
// and preparing runs nothing. Like the statement that follows it, it ends a
// result still being read on the connection.
void requireOneStatement(TADConnection& connection, const QString& statement) {
    // The handle's type name is checked before the cast below, so a driver that hands over
    // something else fails with an error rather than a bad cast.
    const QVariant handle = connection.Database().driver()->handle();
    // The driver registers the handle under libpq's struct name.
    const QByteArray type = handle.typeName();
    if (type != "PGconn*" && type != "pg_conn*")
        throw EDatabaseError(QStringLiteral("PostgreSQL 드라이버가 연결 핸들을 주지 않아 문장을 검사할 수 없습니다."));
    PGconn* const pg = *static_cast<PGconn* const*>(handle.constData());
    // Preparing into the unnamed statement makes the server parse the text without running it;
    // "select 1; select 2" fails here with the server's message.
    PGresult* const result = PQprepare(pg, "", statement.toUtf8().constData(), 0, nullptr);
    const bool prepared = PQresultStatus(result) == PGRES_COMMAND_OK;
    const QString message = QString::fromUtf8(PQresultErrorMessage(result));
    // The result is freed before raising, since RaiseStatementError always throws.
    PQclear(result);
    if (!prepared)
        connection.RaiseStatementError(QSqlError(QString(), message, QSqlError::StatementError));
}

} // namespace

// ---------------------------------------------------------------------------

void TSqlLines::Clear() {
    // The line list and the joined statement are both cleared so the two stay in step.
    mLines.clear();
    mStatement.clear();
}

void TSqlLines::Add(const QString& line) {
    mLines.append(line);
    // Every Add joins all the lines again, with "\n" between them.
    mStatement = mLines.join(QChar('\n'));
}

// The statement keeps the text exactly as given; only the line list is split, on any of the three
// line-break forms. "a\r\nb\r\n" gives the lines "a" and "b", and an empty text gives no lines.
void TSqlLines::SetText(const QString& text) {
    mStatement = text;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    mLines = text.split(lineBreak);
    // A text that ends with a line break has no empty last line.
    if (!mLines.isEmpty() && mLines.last().isEmpty())
        mLines.removeLast();
}

// Ends every line with "\r\n", so Text() can differ from Statement(), which joins with "\n" after
// Add or keeps SetText's text as it was.
QString TSqlLines::Text() const {
    QString text;
    for (const QString& line : mLines)
        text += line + QStringLiteral("\r\n");
    return text;
}

// ---------------------------------------------------------------------------

TADConnection::TADConnection() {
    // A process-wide atomic counter gives each connection its own Qt connection name (AD_Con_0,
    // AD_Con_1, …), since QSqlDatabase keeps connections by name.
    static QAtomicInt counter;
    mName = QStringLiteral("AD_Con_%1").arg(counter.fetchAndAddRelaxed(1));
}

// mDb is released before removeDatabase, so this object holds no handle on the named connection
// when the name is removed.
TADConnection::~TADConnection() {
    Close();
    mDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(mName);
}

// Returns what follows the first line that starts with "Name=" in any case, so "user_name=app"
// answers Param("User_Name"); an absent key gives an empty string.
QString TADConnection::Param(const QString& name) const {
    const QString head = name + "=";
    for (const QString& line : Params) {
        if (line.startsWith(head, Qt::CaseInsensitive))
            return line.mid(head.size());
    }
    return {};
}

void TADConnection::Open() {
    // An open connection is left as it is; a handle left over from an earlier open is dropped and
    // its name removed, so addDatabase can register the name again.
    if (Connected())
        return;
    const TADBusyScope busy(*this);
    if (mDb.isValid()) {
        mDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(mName);
    }
    // The Oracle client reads its character set when it first connects.
    qputenv("NLS_LANG", rfid::db::kNlsLang);
    const QString driver = rfid::db::driverName();
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw EDatabaseError(QStringLiteral("데이터베이스 드라이버 %1이(가) 설치되어 있지 않습니다.").arg(driver));
    mDb = QSqlDatabase::addDatabase(driver, mName);
    // Only the exact name "QPSQL" selects PostgreSQL; every other driver name is opened as Oracle.
    if (driver == QLatin1String("QPSQL"))
        OpenPostgres();
    else
        OpenOracle();
}

// The whole descriptor is given as the database name, which the Oracle driver takes as its connect
// string.
void TADConnection::OpenOracle() {
    mDb.setDatabaseName(Param(QStringLiteral("DataBase")));
    mDb.setUserName(Param(QStringLiteral("User_Name")));
    mDb.setPassword(Param(QStringLiteral("Password")));
    if (!mDb.open())
        throw EDatabaseError(errorText(mDb.lastError()));
}

// Host, port and service name come back out of the descriptor; the service name is used as the
// PostgreSQL database name.
void TADConnection::OpenPostgres() {
    const QString descriptor = Param(QStringLiteral("DataBase"));
    const QString host = rfid::db::DescriptorPart(descriptor, QStringLiteral("HOST"));
    const QString port = rfid::db::DescriptorPart(descriptor, QStringLiteral("PORT"));
    const QString service = rfid::db::DescriptorPart(descriptor, QStringLiteral("SERVICE_NAME"));
    const QString user = Param(QStringLiteral("User_Name"));
    const QString password = Param(QStringLiteral("Password"));
    // libpq would fill an empty part from the local socket, the login name or
    // ~/.pgpass; a missing part is a failed connect, as it is on Oracle.
    const std::pair<const char*, const QString*> required[] = {{"주소(HOST)", &host},
                                                               {"포트(PORT)", &port},
                                                               {"서비스 이름(SERVICE_NAME)", &service},
                                                               {"사용자(User_Name)", &user},
                                                               {"비밀번호(Password)", &password}};
    // The parts are checked in this order, and the first empty one is named in the error.
    for (const auto& [what, value] : required) {
        if (value->isEmpty())
            throw EDatabaseError(QStringLiteral("데이터베이스에 연결할 수 없습니다: 연결 정보의 %1이(가) 비어 있습니다.")
                                     .arg(QString::fromUtf8(what)));
    }
    // Runs only after the checks, so a missing part leaves the environment as it was.
    dropPostgresEnvironment();
    mDb.setHostName(host);
    mDb.setDatabaseName(service);
    mDb.setUserName(user);
    mDb.setPassword(password);
    // Literals are escaped by doubling apostrophes alone (LiteralText); with
    // the server's standard_conforming_strings off a backslash would escape
    // the apostrophe after it. The session's own setting, sent with the
    // connect, holds from the first statement on, the driver's included.
    mDb.setConnectOptions("port=" + libpqValue(port) +
                          ";connect_timeout=10;options='-c standard_conforming_strings=on'");
    // The port goes in the connect options, quoted by libpqValue, next to a 10-second connect
    // timeout; a failed open throws the database's message.
    if (!mDb.open())
        throw EDatabaseError(errorText(mDb.lastError()));
}

// Does nothing on a handle that is invalid or already closed, so it may be called twice or before
// Open.
void TADConnection::Close() {
    if (mDb.isValid() && mDb.isOpen())
        mDb.close();
}

bool TADConnection::Connected() const {
    return mDb.isValid() && mDb.isOpen();
}

// After, for example, a network drop, the probe fails and the connection is closed, so the next
// EnsureConnected opens it again; the original error is thrown in every case.
void TADConnection::RaiseStatementError(const QSqlError& error) {
    // A connection that the server or the network dropped still reads as
    // open; closing it lets the next use connect again.
    QSqlQuery probe(mDb);
    if (!probe.exec(isPostgres(mDb) ? QStringLiteral("select 1") : QStringLiteral("select 1 from dual")))
        Close();
    throw EDatabaseError(errorText(error));
}

// Reconnects with whatever Params hold at that moment.
void TADConnection::EnsureConnected() {
    if (!Connected())
        Open();
}

// Counts nesting: only the outermost BeginBusy reports true, and only the EndBusy that brings the
// count back to zero reports false, so nested work such as Execute calling FillParams reports
// once. An EndBusy at zero does nothing.
void TADConnection::BeginBusy() {
    if (mBusyDepth++ == 0 && OnBusy)
        OnBusy(true);
}

void TADConnection::EndBusy() {
    if (mBusyDepth > 0 && --mBusyDepth == 0 && OnBusy)
        OnBusy(false);
}

// ---------------------------------------------------------------------------

QString TADField::AsString() const {
    return textOf(mValue);
}

// Same conversion as TADQuery::AsFloat, with this field's name in the error.
double TADField::AsFloat() const {
    return floatOf(mValue, mName);
}

// ---------------------------------------------------------------------------

TADQuery::TADQuery(TADConnection& connection) : mConnection(connection) {}

TADQuery::~TADQuery() = default;

// Open keeps the result for reading; ExecSQL runs the statement and keeps nothing.
void TADQuery::Open() {
    Run(true);
}

void TADQuery::ExecSQL() {
    Run(false);
}

// The previous result is dropped first, so a failed run leaves the query closed. The order is
// translate, single-statement check, execute.
void TADQuery::Run(bool readRows) {
    Close();
    const TADBusyScope busy(mConnection);
    mConnection.EnsureConnected();
    QSqlDatabase& db = mConnection.Database();
    // mSent keeps the text actually sent, after translation; the check below runs on that same
    // text.
    mSent = isPostgres(db) ? translateForPostgres(SQL.Statement()) : SQL.Statement();
    if (isPostgres(db))
        requireOneStatement(mConnection, mSent);
    // The cursor is kept only after exec succeeds.
    auto cursor = std::make_unique<QSqlQuery>(db);
    cursor->setForwardOnly(true);
    if (!cursor->exec(mSent))
        mConnection.RaiseStatementError(cursor->lastError());
    // ExecSQL leaves the query closed; its cursor is released on return.
    if (!readRows)
        return;
    mColumns = cursor->record();
    mCursor = std::move(cursor);
    mActive = true;
    mEof = false;
    // Fetches the first row at once, so Eof is already true for an empty result.
    Fetch();
}

// Reads one row ahead; mRowCount counts rows fetched so far, so after Open on three rows
// RecordCount is 1 until Next has reached the end.
void TADQuery::Fetch() {
    if (mCursor->next()) {
        ++mRowCount;
        return;
    }
    mEof = true;
    // The end of the result and a failure part-way both end next(); only
    // the failure leaves an error behind.
    const QSqlError error = mCursor->lastError();
    if (error.type() == QSqlError::NoError)
        return;
    // Closes before raising so the query is not left active on a failed cursor.
    Close();
    mConnection.RaiseStatementError(error);
}

// After this RecordCount and FieldCount read 0 and Eof reads true.
void TADQuery::Close() {
    mActive = false;
    mEof = true;
    mCursor.reset();
    mColumns = QSqlRecord();
    mRowCount = 0;
}

bool TADQuery::Eof() const {
    return !mActive || mEof;
}

// Next at the end, or on a closed query, does nothing.
void TADQuery::Next() {
    if (Eof())
        return;
    const TADBusyScope busy(mConnection);
    Fetch();
}

int TADQuery::RecordCount() const {
    return mActive ? mRowCount : 0;
}

int TADQuery::FieldCount() const {
    return mActive ? mColumns.count() : 0;
}

// Not checked for an open query; on a closed one the column list is empty and the name comes back
// empty.
QString TADQuery::FieldName(int index) const {
    return mColumns.fieldName(index);
}

void TADQuery::RequireActive() const {
    if (!mActive)
        throw EDatabaseError(QStringLiteral("조회가 열려 있지 않아 결과를 읽을 수 없습니다."));
}

// QSqlRecord::indexOf matches the name regardless of letter case.
int TADQuery::FieldIndex(const QString& name) const {
    RequireActive();
    const int index = mColumns.indexOf(name);
    if (index < 0)
        throw EDatabaseError(QStringLiteral("조회 결과에 '%1' 열이 없습니다.").arg(name));
    return index;
}

TADField TADQuery::FieldByName(const QString& name) const {
    return Field(FieldIndex(name));
}

// With three columns, index 3 throws a message that gives both the index and the count.
TADField TADQuery::Field(int index) const {
    RequireActive();
    if (index < 0 || index >= mColumns.count())
        throw EDatabaseError(QStringLiteral("조회 결과에 %1번 열이 없습니다(열 %2개).").arg(index).arg(mColumns.count()));
    return TADField(mColumns.fieldName(index), Value(index));
}

// An empty result or a position after the end reads as a row of NULLs.
QVariant TADQuery::Value(int index) const {
    return Eof() ? QVariant() : mCursor->value(index);
}

QString TADQuery::AsString(int index) const {
    return textOf(Value(index));
}

double TADQuery::AsFloat(int index) const {
    return floatOf(Value(index), mColumns.fieldName(index));
}

// ---------------------------------------------------------------------------

void TADStoredProc::FillParams() {
    // Earlier results are cleared first, so a failed lookup leaves nothing resolved and Prepare
    // tries again next time. The name splits at its last dot: "OWNER.PROC" gives owner "OWNER";
    // "A.B.PROC" gives owner "A.B"; no dot gives an empty owner.
    mParams.clear();
    mResolvedName.clear();
    mResolvedFor.clear();
    const QString full = Trim(StoredProcName);
    const qsizetype dot = full.lastIndexOf(QChar('.'));
    const QString owner = dot < 0 ? QString() : full.left(dot);
    const QString name = dot < 0 ? full : full.mid(dot + 1);
    if (name.isEmpty())
        throw EDatabaseError(QStringLiteral("저장 프로시저 이름이 비어 있습니다."));
    // ".NAME" names no schema; looking the name up in the login's own schemas
    // would call another owner's procedure and report success.
    if (dot >= 0 && Trim(owner).isEmpty())
        throw EDatabaseError(QStringLiteral("저장 프로시저 %1의 이름 앞에 스키마 소유자(DB_OWNER)가 없습니다.").arg(Trim(StoredProcName)));
    const TADBusyScope busy(mConnection);
    mConnection.EnsureConnected();
    if (isPostgres(mConnection.Database()))
        FillParamsPostgres(owner, name);
    else
        FillParamsOracle(owner, name);
    // Records which name was resolved, so Prepare resolves again once StoredProcName changes.
    mResolvedFor = StoredProcName;
}

void TADStoredProc::FillParamsPostgres(const QString& owner, const QString& name) {
    QSqlQuery query(mConnection.Database());
    // Unquoted names fold to lower case, as Oracle's fold to upper case.
    query.prepare(
        QStringLiteral("select n.nspname, p.proname, coalesce(p.proargnames, '{}'::text[]), "
                       "       array(select format_type(t, null) from unnest(p.proargtypes) t) "
                       "  from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                       " where p.prokind = 'p' and p.proname = lower(?) "
                       "   and ((? = '' and pg_function_is_visible(p.oid)) or n.nspname = lower(?))"));
    query.addBindValue(name);
    query.addBindValue(owner);
    query.addBindValue(owner);
    if (!query.exec())
        throw EDatabaseError(errorText(query.lastError()));
    // Only the first matching procedure is used, with its schema and name exactly as stored.
    if (!query.next())
        throw EDatabaseError(QStringLiteral("저장 프로시저 %1이(가) 데이터베이스에 없습니다.").arg(StoredProcName));
    const QString schema = query.value(0).toString();
    const QString proc = query.value(1).toString();
    // Strips the braces of the array text and splits on commas: "{a,b}" gives a and b, "{}" gives
    // nothing.
    auto arrayItems = [](const QString& literal) {
        QString inner = literal.mid(1, literal.size() - 2);
        return inner.isEmpty() ? QStringList() : inner.split(QChar(','));
    };
    const QStringList names = arrayItems(query.value(2).toString());
    const QStringList types = arrayItems(query.value(3).toString());
    // One parameter per argument type; a missing name becomes P1, P2, … by position, so types
    // {integer,text} with names {} give P1 and P2.
    for (qsizetype i = 0; i < types.size(); ++i) {
        QString type = types[i];
        type.remove(QChar('"'));
        mParams.push_back(
            {upperName(i < names.size() ? names[i] : QStringLiteral("P%1").arg(i + 1)), type, {}});
    }
    QSqlDriver* driver = mConnection.Database().driver();
    // escapeIdentifier quotes the stored names, so a schema or name in mixed case is called as
    // stored.
    mResolvedName = driver->escapeIdentifier(schema, QSqlDriver::TableName) + "." +
                    driver->escapeIdentifier(proc, QSqlDriver::TableName);
}

// Only named arguments of a procedure outside any package are read, in their declared order; with
// none, a second query tells a procedure without arguments from one that does not exist.
void TADStoredProc::FillParamsOracle(const QString& owner, const QString& name) {
    QSqlQuery query(mConnection.Database());
    query.prepare(
        QStringLiteral("select argument_name, data_type from all_arguments "
                       " where object_name = upper(:name) and package_name is null "
                       "   and owner = nvl(upper(:owner), sys_context('USERENV', 'CURRENT_SCHEMA')) "
                       "   and argument_name is not null order by position"));
    query.bindValue(QStringLiteral(":name"), name);
    query.bindValue(QStringLiteral(":owner"), owner);
    if (!query.exec())
        throw EDatabaseError(errorText(query.lastError()));
    while (query.next())
        mParams.push_back({query.value(0).toString().toUpper(), query.value(1).toString(), {}});
    if (mParams.empty()) {
        QSqlQuery exists(mConnection.Database());
        exists.prepare(
            QStringLiteral("select count(*) from all_procedures where object_name = upper(:name) "
                           "and owner = nvl(upper(:owner), sys_context('USERENV', 'CURRENT_SCHEMA'))"));
        exists.bindValue(QStringLiteral(":name"), name);
        exists.bindValue(QStringLiteral(":owner"), owner);
        if (!exists.exec() || !exists.next() || exists.value(0).toInt() == 0)
            throw EDatabaseError(QStringLiteral("저장 프로시저 %1이(가) 데이터베이스에 없습니다.").arg(StoredProcName));
    }
    // An empty owner leaves the name unqualified; otherwise both parts are upper-cased.
    mResolvedName = owner.isEmpty() ? name.toUpper() : owner.toUpper() + "." + name.toUpper();
}

// Resolves again only when nothing is resolved or the name changed; Unprepare just clears the
// flag, so the next Execute calls Prepare, which reuses the resolution.
void TADStoredProc::Prepare() {
    if (mResolvedName.isEmpty() || mResolvedFor != StoredProcName)
        FillParams();
    mPrepared = true;
}

void TADStoredProc::Unprepare() {
    mPrepared = false;
}

// Parameters exist only after FillParams, so setting or reading a value before Prepare throws the
// not-found error.
TADParam& TADStoredProc::FindParam(const QString& name) {
    for (TADParam& param : mParams) {
        if (param.Name.compare(name, Qt::CaseInsensitive) == 0)
            return param;
    }
    throw EDatabaseError(QStringLiteral("저장 프로시저 %1에 '%2' 매개변수가 없습니다.").arg(StoredProcName, name));
}

void TADStoredProc::SetParamValue(const QString& name, const QVariant& value) {
    FindParam(name).Value = value;
}

QVariant TADStoredProc::ParamValue(const QString& name) const {
    // FindParam only reads here; the cast lets the const accessor share it.
    return const_cast<TADStoredProc*>(this)->FindParam(name).Value;
}

void TADStoredProc::Execute() {
    // The busy scope spans both the lookup in Prepare and the call itself.
    const TADBusyScope busy(mConnection);
    if (!mPrepared)
        Prepare();
    mConnection.EnsureConnected();
    if (isPostgres(mConnection.Database()))
        ExecutePostgres();
    else
        ExecuteOracle();
}

// Each value becomes a text field: a NULL stays a NULL of text type, anything else goes through
// toString, so 5 is written as the text "5".
void TADStoredProc::ExecutePostgres() {
    // QPSQL cannot prepare a CALL; each value is written by the driver's own
    // literal formatting, which escapes it for this connection.
    QSqlDriver* driver = mConnection.Database().driver();
    QStringList args;
    for (const TADParam& param : mParams) {
        QSqlField field(param.Name, QMetaType(QMetaType::QString));
        field.setValue(param.Value.isNull() ? QVariant(QMetaType(QMetaType::QString))
                                            : param.Value.toString());
        args.append(driver->formatValue(field));
    }
    // Arguments are positional, in the order of mParams, e.g. call "s"."p"('5', NULL).
    mSent = "call " + mResolvedName + "(" + args.join(QStringLiteral(", ")) + ")";
    QSqlQuery query(mConnection.Database());
    if (!query.exec(mSent))
        mConnection.RaiseStatementError(query.lastError());
}

// Oracle binds by name, e.g. "BEGIN OWNER.PROC(A => :A, B => :B); END;", so argument order does
// not matter; failures here throw directly, without the dead-connection probe.
void TADStoredProc::ExecuteOracle() {
    QStringList args;
    for (const TADParam& param : mParams)
        args.append(param.Name + " => :" + param.Name);
    mSent = "BEGIN " + mResolvedName + "(" + args.join(QStringLiteral(", ")) + "); END;";
    QSqlQuery query(mConnection.Database());
    if (!query.prepare(mSent))
        throw EDatabaseError(errorText(query.lastError()));
    for (const TADParam& param : mParams)
        query.bindValue(":" + param.Name, param.Value);
    if (!query.exec())
        throw EDatabaseError(errorText(query.lastError()));
}
