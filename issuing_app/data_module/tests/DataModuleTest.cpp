// The data module against the real PostgreSQL server: connect, automatic
// connect, the shared query, the sequence and the stored-procedure object.
#include "TestDatabase.h"
#include "UCommon.h"
#include "UDM.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using rfid::testdb::TestDatabase;

namespace {

// Each test gets a fresh test database and a fresh, unconnected data module; tests fill
// AD_Con.Params themselves instead of going through DataModuleCreate.
class DataModule : public ::testing::Test {
protected:
    // Runs before each test body, so every Open in the test uses the QPSQL driver even though the
    // module was built before this.
    void SetUp() override { qputenv(rfid::db::kDriverVariable, "QPSQL"); }

    QStringList ParamsFor(const QString& host, const QString& port, const QString& service,
                          const QString& user, const QString& password) {
        return rfid::db::ConnectionParams(host, port, service, user, password);
    }
    // Parameter lines for the test server, with the test database as the service name.
    QStringList GoodParams() {
        const auto& s = db.Server();
        return ParamsFor(s.host, s.port, db.Name(), s.user, s.password);
    }

    TestDatabase db;
    TDM dm;
};

// Returns the message of an EDatabaseError the action raised, or the marker text when nothing was
// raised; any other exception still escapes.
QString messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EDatabaseError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST_F(DataModule, ConnectsWithGoodSettings) {
    dm.AD_Con.Params = GoodParams();
    dm.AD_Con.Open();
    EXPECT_TRUE(dm.AD_Con.Connected());
    // After a connect, NLS_LANG must hold exactly this text, trailing blank included.
    EXPECT_TRUE(qgetenv("NLS_LANG") == "Korean_Korea.KO16KSC5601 ");
}

TEST_F(DataModule, BadSettingsFailWithTheDatabasesMessage) {
    const auto& s = db.Server();
    // Each case breaks one setting and names the fragment that its message must contain.
    const struct {
        const char* what;
        QStringList params;
        const char* message;
    } cases[] = {
        {"password", ParamsFor(s.host, s.port, db.Name(), s.user, "wrong"), "password authentication failed"},
        {"service", ParamsFor(s.host, s.port, "rfid_no_such_db", s.user, s.password), "does not exist"},
        {"port text", ParamsFor(s.host, "15x21", db.Name(), s.user, s.password), "invalid integer value"},
        {"closed port", ParamsFor(s.host, "1", db.Name(), s.user, s.password), "Connection refused"},
        {"host with blanks", ParamsFor(" " + s.host + " ", s.port, db.Name(), s.user, s.password),
         "translate host"},
    };
    for (const auto& c : cases) {
        // A fresh module for each case, so one case cannot leave a connection behind for the next.
        TDM module;
        module.AD_Con.Params = c.params;
        const QString message = messageOf([&] { module.AD_Con.Open(); });
        // Only a fragment is checked, so the rest of the text may vary.
        EXPECT_TRUE(message.contains(QLatin1String(c.message))) << c.what << ": " << message.toStdString();
        EXPECT_FALSE(module.AD_Con.Connected()) << c.what;
    }
}

TEST_F(DataModule, EmptyPartsFailWithoutLocalFallback) {
    // Everything a local default could take is on hand: the PG* variables
    // name the right server, database, user and password.
    const auto& s = db.Server();
    const struct {
        const char* what;
        QStringList params;
        const char* missing;
    } cases[] = {
        {"empty CONNECTINFO", ParamsFor("", "", "", "", ""), "주소(HOST)"},
        {"host", ParamsFor("", s.port, db.Name(), s.user, s.password), "주소(HOST)"},
        {"port", ParamsFor(s.host, "", db.Name(), s.user, s.password), "포트(PORT)"},
        {"service", ParamsFor(s.host, s.port, "", s.user, s.password), "서비스 이름(SERVICE_NAME)"},
        {"user", ParamsFor(s.host, s.port, db.Name(), "", s.password), "사용자(User_Name)"},
        {"password", ParamsFor(s.host, s.port, db.Name(), s.user, ""), "비밀번호(Password)"},
    };
    for (const auto& c : cases) {
        // The PG* variables are set again in each case so that if an empty part fell back to
        // libpq's environment defaults, the connect would succeed and the case would fail.
        qputenv("PGHOST", s.host.toUtf8());
        qputenv("PGPORT", s.port.toUtf8());
        qputenv("PGDATABASE", db.Name().toUtf8());
        qputenv("PGUSER", s.user.toUtf8());
        qputenv("PGPASSWORD", s.password.toUtf8());
        TDM module;
        module.AD_Con.Params = c.params;
        const QString message = messageOf([&] { module.AD_Con.Open(); });
        // The message is fixed text naming the first empty part; with all five empty, the host is
        // the part named.
        EXPECT_EQ(message, QStringLiteral("데이터베이스에 연결할 수 없습니다: 연결 정보의 %1이(가) 비어 있습니다.")
                               .arg(QString::fromUtf8(c.missing)))
            << c.what;
        EXPECT_FALSE(module.AD_Con.Connected()) << c.what;
        // A query on the unconnected module tries to connect by itself and must fail too, not
        // reach the server through the defaults.
        module.AD_Qry.SQL.SetText("select 1 from dual");
        EXPECT_THROW(module.AD_Qry.Open(), EDatabaseError) << c.what;
    }
    // Cleared afterwards so later tests in the process see no PG* defaults.
    for (const char* name : {"PGHOST", "PGPORT", "PGDATABASE", "PGUSER", "PGPASSWORD"})
        qunsetenv(name);
}

// A query opened on a closed connection connects first, and it does so again after the connection
// is closed.
TEST_F(DataModule, QueryConnectsAClosedConnection) {
    dm.AD_Con.Params = GoodParams();
    ASSERT_FALSE(dm.AD_Con.Connected());
    dm.AD_Qry.SQL.SetText("select code from slfanrfidcommon where code_id = 'SLF001'");
    dm.AD_Qry.Open();
    EXPECT_TRUE(dm.AD_Con.Connected());
    EXPECT_EQ(dm.AD_Qry.FieldByName("code").AsString(), "GJA10450");

    // The connection is closed before the query, so reopening the query has to connect a second
    // time.
    dm.AD_Con.Close();
    dm.AD_Qry.Close();
    dm.AD_Qry.Open();
    EXPECT_TRUE(dm.AD_Con.Connected());
    EXPECT_EQ(dm.AD_Qry.RecordCount(), 1);
}

TEST_F(DataModule, FailedConnectIsTriedAgainAtTheNextUse) {
    // The fixture's own connection stays; a new one is refused.
    db.Exec("alter database " + db.Name() + " connection limit 0");
    dm.AD_Con.Params = GoodParams();
    // The server's refusal reaches the caller as the message of an EDatabaseError.
    EXPECT_TRUE(messageOf([&] { dm.AD_Con.Open(); }).contains("too many connections"));
    dm.AD_Qry.SQL.SetText("select 1 as one from dual");
    // A query after the failed connect tries again and is refused as well, so the failure is not
    // treated as final.
    EXPECT_THROW(dm.AD_Qry.Open(), EDatabaseError);

    // With the limit lifted, the same query object connects and runs without any reset.
    db.Exec("alter database " + db.Name() + " connection limit -1");
    dm.AD_Qry.Open();
    EXPECT_TRUE(dm.AD_Con.Connected());
    EXPECT_EQ(dm.AD_Qry.FieldByName("ONE").AsString(), "1");
}

TEST_F(DataModule, DroppedConnectionIsOpenedAgainAtTheNextUse) {
    dm.AD_Con.Params = GoodParams();
    dm.AD_Qry.SQL.SetText("select pg_backend_pid() as pid");
    dm.AD_Qry.Open();
    const QString pid = dm.AD_Qry.FieldByName("pid").AsString();
    // The fixture's own connection ends the module's session, and the module learns of it only at
    // its next statement.
    db.Exec("select pg_terminate_backend(" + pid + ")");

    dm.AD_Qry.SQL.SetText("select code from slfanrfidcommon where code_id = 'SLF001'");
    // The first use after the drop raises and leaves the connection marked closed; the retry below
    // then opens a new session.
    EXPECT_THROW(dm.AD_Qry.Open(), EDatabaseError);
    EXPECT_FALSE(dm.AD_Con.Connected());
    dm.AD_Qry.Open();
    EXPECT_EQ(dm.AD_Qry.FieldByName("code").AsString(), "GJA10450");
}

TEST_F(DataModule, SequenceStatementDrawsFromTheSequence) {
    dm.AD_Con.Params = GoodParams();
    const QString statement = "select SEQ_SLFRFID_SERIALNO.nextval As SeqNo from dual";
    // Two opens draw consecutive values; the test database's sequence is expected to start at
    // 1000.
    for (const char* expected : {"1000", "1001"}) {
        // Closed first so that Open runs the statement again instead of keeping the previous
        // result.
        dm.AD_Qry.Close();
        dm.AD_Qry.SQL.SetText(statement);
        dm.AD_Qry.Open();
        EXPECT_EQ(dm.AD_Qry.FieldByName("SeqNo").AsString(), expected);
    }
    // The text read back is the one given, ended by a line break; only what
    // went out is PostgreSQL's form.
    EXPECT_EQ(dm.AD_Qry.SQL.Text(), statement + "\r\n");
    // The name.nextval form is rewritten into a nextval call only in the text sent to the server.
    EXPECT_EQ(dm.AD_Qry.SentText(), "select nextval('SEQ_SLFRFID_SERIALNO') As SeqNo from dual");
}

TEST_F(DataModule, OtherStatementsGoOutUnchanged) {
    dm.AD_Con.Params = GoodParams();
    // The nextval inside a literal, the doubled quote and the double blank are all sent exactly as
    // written.
    const QString statement = "select 'x.nextval' as t,  'it''s' as u from dual";
    dm.AD_Qry.SQL.SetText(statement);
    dm.AD_Qry.Open();
    EXPECT_EQ(dm.AD_Qry.SentText(), statement);
    EXPECT_EQ(dm.AD_Qry.FieldByName("t").AsString(), "x.nextval");
    EXPECT_EQ(dm.AD_Qry.FieldByName("u").AsString(), "it's");
}

TEST_F(DataModule, QueryReadsRowsFieldsAndNulls) {
    dm.AD_Con.Params = GoodParams();
    dm.AD_Qry.SQL.SetText("select purc_sno, chg_amt, tag_id from slfanrfidmaster where dept_code = 'D001' "
                          "order by purc_sno");
    dm.AD_Qry.Open();
    EXPECT_EQ(dm.AD_Qry.FieldCount(), 3);
    EXPECT_EQ(dm.AD_Qry.FieldName(1), "chg_amt");
    EXPECT_EQ(dm.AD_Qry.RecordCount(), 1); // records read so far
    EXPECT_DOUBLE_EQ(dm.AD_Qry.FieldByName("chg_amt").AsFloat(), 1234567.0);
    EXPECT_EQ(dm.AD_Qry.FieldByName("tag_id").AsString(), "");
    EXPECT_TRUE(dm.AD_Qry.FieldByName("tag_id").IsNull());
    EXPECT_THROW(dm.AD_Qry.FieldByName("no_such_field"), EDatabaseError);
    QStringList serials;
    // The loop stops when Next moves past the last row; the upper-case PURC_SNO still finds the
    // column purc_sno.
    for (; !dm.AD_Qry.Eof(); dm.AD_Qry.Next())
        serials << dm.AD_Qry.FieldByName("PURC_SNO").AsString();
    EXPECT_EQ(serials, (QStringList{"201503120001", "201503120002", "202001100001"}));
    // Now three, because the count grows with each record read.
    EXPECT_EQ(dm.AD_Qry.RecordCount(), 3);
    // After the last record every field reads as NULL.
    EXPECT_TRUE(dm.AD_Qry.FieldByName("purc_sno").IsNull());
    // Reading by position past the end also gives empty text.
    EXPECT_EQ(dm.AD_Qry.AsString(0), "");

    dm.AD_Qry.Close();
    dm.AD_Qry.SQL.SetText("select * from slfanrfiddept where dept_code = 'none'");
    dm.AD_Qry.Open();
    // An empty result is at Eof at once and has zero records, yet its fields can still be named
    // and read as empty text.
    EXPECT_TRUE(dm.AD_Qry.Eof());
    EXPECT_EQ(dm.AD_Qry.RecordCount(), 0);
    EXPECT_EQ(dm.AD_Qry.FieldByName("dept_nm").AsString(), "");
}

TEST_F(DataModule, ReadsByPositionAsTheFieldsRead) {
    dm.AD_Con.Params = GoodParams();
    // Each column checks one conversion: a float, a typed NULL, a literal with a doubled quote,
    // and text that is not a number.
    dm.AD_Qry.SQL.SetText("select 0.1::float8 as f, null::text as t, 'a''b' as s, '12x' as x");
    dm.AD_Qry.Open();
    for (const char* name : {"f", "t", "s", "x"}) {
        const int at = dm.AD_Qry.FieldIndex(name);
        // Reading by position gives the same text as reading by name.
        EXPECT_EQ(dm.AD_Qry.AsString(at), dm.AD_Qry.FieldByName(name).AsString()) << name;
    }
    EXPECT_DOUBLE_EQ(dm.AD_Qry.AsFloat(0), 0.1);
    // The NULL field reads as zero through AsFloat.
    EXPECT_DOUBLE_EQ(dm.AD_Qry.AsFloat(1), 0);
    // Text that only starts with digits is refused with EConvertError instead of being read as 12.
    EXPECT_THROW(dm.AD_Qry.AsFloat(3), EConvertError);
    EXPECT_THROW(dm.AD_Qry.FieldIndex("nothing"), EDatabaseError);
}

// The records come from the database one at a time, so a failure part-way
// through a result arrives with the record it hits, not at Open.
TEST_F(DataModule, FailurePartWayThroughTheResultRaisesWhenReached) {
    dm.AD_Con.Params = GoodParams();
    // With n running from 1 to 5, the rows are 12/2 = 6 and 12/1 = 12, then 12/0 at n = 3, so the
    // error arrives with the third record after two have been read.
    dm.AD_Qry.SQL.SetText("select 12 / (3 - n) as q from generate_series(1, 5) n");
    dm.AD_Qry.Open();
    QStringList read;
    const QString message = messageOf([&] {
        for (; !dm.AD_Qry.Eof(); dm.AD_Qry.Next())
            read << dm.AD_Qry.FieldByName("q").AsString();
    });
    EXPECT_EQ(read, (QStringList{"6", "12"}));
    EXPECT_TRUE(message.contains("division by zero")) << message.toStdString();
    // The failure leaves the query closed.
    EXPECT_FALSE(dm.AD_Qry.Active());
    // The connection stays usable.
    dm.AD_Qry.SQL.SetText("select 1 as one from dual");
    dm.AD_Qry.Open();
    EXPECT_EQ(dm.AD_Qry.FieldByName("one").AsString(), "1");
}

TEST_F(DataModule, NumbersReadAsTextAsThePlatformWritesThem) {
    dm.AD_Con.Params = GoodParams();
    dm.AD_Qry.SQL.SetText("select 0.1::float8 as f, 12.30::numeric(10,2) as n, 1234567::numeric(15) as w, "
                          "-2.5::float8 as m");
    dm.AD_Qry.Open();
    // The float comes back as 0.1 rather than a longer expansion, and numeric drops its trailing
    // zero, so 12.30 reads as 12.3.
    EXPECT_EQ(dm.AD_Qry.FieldByName("f").AsString(), "0.1");
    EXPECT_EQ(dm.AD_Qry.FieldByName("n").AsString(), "12.3");
    EXPECT_EQ(dm.AD_Qry.FieldByName("w").AsString(), "1234567");
    EXPECT_EQ(dm.AD_Qry.FieldByName("m").AsString(), "-2.5");
}

TEST_F(DataModule, RejectedStatementRaisesTheDatabasesMessage) {
    dm.AD_Con.Params = GoodParams();
    // The stray quote in the literal breaks the statement; the server's syntax error is raised and
    // the query stays closed.
    dm.AD_Qry.SQL.SetText("select * from slfanrfiddept where dept_nm like '%a'b%'");
    EXPECT_TRUE(messageOf([&] { dm.AD_Qry.Open(); }).contains("syntax error"));
    EXPECT_FALSE(dm.AD_Qry.Active());
    // The connection stays usable.
    dm.AD_Qry.SQL.SetText("select 1 from dual");
    dm.AD_Qry.Open();
    EXPECT_TRUE(dm.AD_Qry.Active());
}

TEST_F(DataModule, SeveralStatementsInOneTextAreRefusedBeforeAnyRuns) {
    dm.AD_Con.Params = GoodParams();
    const QString users = QStringLiteral("select count(*) from slfanrfidauth");
    // Counted through the fixture's own connection and compared after the loop, to show that no
    // delete ran.
    const QString count = db.Scalar(users);
    // A leading select, a leading delete, and a delete slipped in through a like pattern with a
    // trailing comment are each refused as a whole.
    for (const char* text : {"select 1 from dual; delete from slfanrfidauth",
                             "delete from slfanrfidauth; select 1 from dual",
                             "select * from slfanrfiddept where dept_nm like '%'; delete from slfanrfidauth; --%'"}) {
        dm.AD_Qry.SQL.SetText(QString::fromUtf8(text));
        const QString message = messageOf([&] { dm.AD_Qry.Open(); });
        // The refusal is the server's own message for several commands in one statement.
        EXPECT_TRUE(message.contains("cannot insert multiple commands")) << text << ": " << message.toStdString();
        EXPECT_FALSE(dm.AD_Qry.Active());
    }
    EXPECT_EQ(db.Scalar(users), count);
    // One statement, a semicolon in its literal or at its end, still runs.
    for (const char* text : {"select 'a;b' as t from dual", "select 'a;b' as t from dual;"}) {
        // A semicolon inside a literal, or a single one at the end, does not count as a second
        // statement.
        dm.AD_Qry.SQL.SetText(QString::fromUtf8(text));
        dm.AD_Qry.Open();
        EXPECT_EQ(dm.AD_Qry.FieldByName("t").AsString(), "a;b") << text;
    }
}

TEST_F(DataModule, LiteralsKeepTheirTextWithTheServersStringSettingOff) {
    // Every new session of this database treats a backslash in a literal as
    // an escape, unless the session says otherwise.
    db.Exec("alter database " + db.Name() + " set standard_conforming_strings = off");
    // The new session must still report the setting as on even though the database default is off,
    // so the connect sets it for its own session.
    dm.AD_Con.Params = GoodParams();
    dm.AD_Qry.SQL.SetText("show standard_conforming_strings");
    dm.AD_Qry.Open();
    EXPECT_EQ(dm.AD_Qry.Field(0).AsString(), "on");
    const QString users = QStringLiteral("select count(*) from slfanrfidauth");
    const QString count = db.Scalar(users);
    // Each text mixes backslashes and quotes; if backslash escapes were active, several of these
    // would end the literal early.
    for (const QString text : {"a\\b", "\\", "\\'", "'\\", "\\\\'", "\\' or 1=1 --", "\\'; delete from slfanrfidauth; --"}) {
        // QuotedStr must build a literal that reads back as exactly the given text and runs as one
        // statement.
        dm.AD_Qry.SQL.SetText("select " + rfid::db::QuotedStr(text) + " as t from dual");
        const QString message = messageOf([&] { dm.AD_Qry.Open(); });
        EXPECT_EQ(message, "<no error>") << text.toStdString();
        EXPECT_EQ(dm.AD_Qry.FieldByName("t").AsString(), text);
    }
    // An unchanged count shows that the text carrying a delete never ran as a command.
    EXPECT_EQ(db.Scalar(users), count);
}

// --- stored procedures -----------------------------------------------------

namespace {

// Calls the owner's print procedure with six values in its parameter order, un-preparing the
// object after success and also after a failure before passing the exception on.
void callPrint(TADStoredProc& sp, const QString& owner, const QStringList& values) {
    sp.StoredProcName = owner + ".SP_SLARFIDB_TAG_PRINT";
    sp.FillParams();
    sp.Prepare();
    const char* names[] = {"PDAID", "TAGID", "IPADDR", "PSNO", "TFORM", "TUSER"};
    // values needs at least six entries, paired with the names by position.
    for (int i = 0; i < 6; ++i)
        sp.SetParamValue(names[i], values[i]);
    try {
        sp.Execute();
    } catch (...) {
        sp.Unprepare();
        throw;
    }
    sp.Unprepare();
}

// Calls the owner's remove procedure, setting its five parameters by name; values are read as
// PDAID, TAGID, IPADDR, TWHY, TUSER.
void callRemove(TADStoredProc& sp, const QString& owner, const QStringList& values) {
    sp.StoredProcName = owner + ".SP_SLARFIDB_TAG_REMOVE";
    sp.FillParams();
    sp.Prepare();
    // By name, in an order of its own.
    sp.SetParamValue("TUSER", values[4]);
    sp.SetParamValue("TWHY", values[3]);
    sp.SetParamValue("PDAID", values[0]);
    sp.SetParamValue("IPADDR", values[2]);
    sp.SetParamValue("TAGID", values[1]);
    sp.Execute();
    sp.Unprepare();
}

} // namespace

TEST_F(DataModule, ProcedureParametersComeFromTheServer) {
    dm.AD_Con.Params = GoodParams();
    const struct {
        const char* proc;
        QStringList names;
    } cases[] = {
        {"VOVIV.SP_SLARFIDB_TAG_PRINT", {"PDAID", "TAGID", "IPADDR", "PSNO", "TFORM", "TUSER"}},
        {"DUREVOD.SP_SLARFIDB_TAG_REMOVE", {"PDAID", "TAGID", "IPADDR", "TWHY", "TUSER"}},
        {"voviv.sp_slarfidb_tag_remove", {"PDAID", "TAGID", "IPADDR", "TWHY", "TUSER"}},
    };
    // FillParams reads the names from the server: the owner picks the schema, the names come back
    // in upper case, and a lower-case procedure name finds the same procedure.
    for (const auto& c : cases) {
        dm.AD_SProc.StoredProcName = c.proc;
        dm.AD_SProc.FillParams();
        QStringList names;
        for (const auto& p : dm.AD_SProc.Params())
            names << p.Name;
        EXPECT_EQ(names, c.names) << c.proc;
    }
}

TEST_F(DataModule, PrintStoresTheTagIdWithoutHeaderAndMarksTheItem) {
    dm.AD_Con.Params = GoodParams();
    // The tag id carries a six-character header before the stored id; the quote in the user name
    // is passed through as data.
    callPrint(dm.AD_SProc, "VOVIV",
              {"PDA01", "05410DGJA1045000000000123401", "10.0.0.7", "201503120001", "01", "kim'o"});
    // The fixture's record of procedure calls must hold just this call, with every value as it was
    // sent.
    const auto calls = db.ProcedureCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].owner, "VOVIV");
    EXPECT_EQ(calls[0].procName, "SP_SLARFIDB_TAG_PRINT");
    EXPECT_EQ(calls[0].pdaid, "PDA01");
    EXPECT_EQ(calls[0].tagid, "05410DGJA1045000000000123401");
    EXPECT_EQ(calls[0].ipaddr, "10.0.0.7");
    EXPECT_EQ(calls[0].psno, "201503120001");
    EXPECT_EQ(calls[0].tform, "01");
    EXPECT_EQ(calls[0].tuser, "kim'o");
    const auto row = db.Rows("select tag_id, tag_proc, length(update_date) from slfanrfidmaster "
                             "where purc_sno = '201503120001'");
    // The master row now holds the id without its header, is marked Y, and has an update date 14
    // characters long.
    EXPECT_EQ(row, (QList<QStringList>{{"GJA1045000000000123401", "Y", "14"}}));
    // callPrint leaves the object un-prepared after a successful call.
    EXPECT_FALSE(dm.AD_SProc.Prepared());
}

TEST_F(DataModule, RemoveClearsTheTagOfTheOwnersRegister) {
    dm.AD_Con.Params = GoodParams();
    callRemove(dm.AD_SProc, "DUREVOD",
               {"PDA02", "05410DGJA1045000000000050101", "10.0.0.8", "REPRINT", "admin"});
    // Only the DUREVOD register loses the tag; the same tag in VOVIV stays.
    EXPECT_EQ(
        db.Scalar("select count(*) from durevod.slfanrfidmaster where tag_id = 'GJA1045000000000050101'"),
        "0");
    EXPECT_EQ(db.Scalar("select count(*) from voviv.slfanrfidmaster where tag_id = 'GJA1045000000000050101'"),
              "1");
    const auto calls = db.ProcedureCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].owner, "DUREVOD");
    EXPECT_EQ(calls[0].procName, "SP_SLARFIDB_TAG_REMOVE");
    EXPECT_EQ(calls[0].twhy, "REPRINT");
    // The remove procedure has no serial parameter, so the recorded serial is empty.
    EXPECT_EQ(calls[0].psno, "");
}

TEST_F(DataModule, TheDemoRegisterShowsATagOfEitherOwnerToTheLoginsSearch) {
    db.ExecFile("demo_register.sql");
    dm.AD_Con.Params = GoodParams();
    const struct {
        const char* owner;
        const char* serial;
        const char* tagId;
    } cases[] = {{"VOVIV", "201503120001", "GJA1045000000000123401"},
                 {"DUREVOD", "201503120002", "GJA1045000000000123501"}};
    // The login role's search reads slfanrfidmaster through its search path.
    const auto issued = [&](const char* serial) {
        return db.Rows(QStringLiteral("select coalesce(tag_proc, '-'), coalesce(tag_id, '-') from "
                                      "slfanrfidmaster where purc_sno = '%1'")
                           .arg(serial));
    };
    for (const auto& c : cases) {
        // The tag id sent is the six-character header followed by the id expected in the register.
        callPrint(dm.AD_SProc, c.owner,
                  {"PDA01", QStringLiteral("05410D") + c.tagId, "10.0.0.7", c.serial, "01", "admin"});
        EXPECT_EQ(issued(c.serial), (QList<QStringList>{{"Y", c.tagId}})) << c.owner;
    }
    // A removal under the other owner finds the tag all the same.
    callRemove(dm.AD_SProc, "DUREVOD",
               {"PDA01", "05410DGJA1045000000000123401", "10.0.0.7", "REPRINT", "admin"});
    // The tag printed under VOVIV is cleared by a remove called under DUREVOD, leaving both
    // columns NULL, which read as dashes.
    EXPECT_EQ(issued("201503120001"), (QList<QStringList>{{"-", "-"}}));
}

TEST_F(DataModule, FailingProcedureRaisesAndChangesNothing) {
    dm.AD_Con.Params = GoodParams();
    // From here the fixture makes this procedure fail with the given text until the failures are
    // cleared.
    db.FailProcedure("SP_SLARFIDB_TAG_PRINT", "tag print rejected");
    const QString message = messageOf([&] {
        callPrint(dm.AD_SProc, "VOVIV", {"P", "05410DX", "ip", "201503120001", "01", "u"});
    });
    EXPECT_TRUE(message.contains("tag print rejected")) << message.toStdString();
    // callPrint un-prepares before rethrowing, so the object is ready for the next call.
    EXPECT_FALSE(dm.AD_SProc.Prepared());
    // No recorded call and no tag change show that the failed call left nothing behind.
    EXPECT_TRUE(db.ProcedureCalls().isEmpty());
    EXPECT_EQ(db.Scalar("select coalesce(tag_id, '-') from slfanrfidmaster where purc_sno = '201503120001'"),
              "-");

    // The other procedure is unaffected, and clearing ends the failures.
    callRemove(dm.AD_SProc, "VOVIV", {"P", "05410DX", "ip", "DELETE", "u"});
    db.ClearProcedureFailures();
    callPrint(dm.AD_SProc, "VOVIV", {"P", "05410DX", "ip", "201503120001", "01", "u"});
    // Two entries: the remove, which the print's failure did not affect, and the print made after
    // clearing.
    EXPECT_EQ(db.ProcedureCalls().size(), 2);
}

TEST_F(DataModule, EveryDatabaseCallIsBracketedForTheWaitCursor) {
    int depth = 0, calls = 0, deepest = 0;
    // Tracks nesting depth instead of showing a cursor, so every busy start must be matched by an
    // end.
    dm.AD_Con.OnBusy = [&](bool busy) {
        depth += busy ? 1 : -1;
        calls += busy;
        deepest = std::max(deepest, depth);
    };
    // Runs an action and swallows EAppError so failing calls are checked too; each action needs at
    // least one busy start and must end back at depth zero.
    const auto bracketed = [&](const char* what, const std::function<void()>& action) {
        const int before = calls;
        try {
            action();
        } catch (const EAppError&) {
        }
        EXPECT_GT(calls, before) << what;
        EXPECT_EQ(depth, 0) << what; // ended, also when the call failed
    };
    dm.AD_Con.Params = ParamsFor("", "", "", "", "");
    bracketed("failed connect", [&] { dm.AD_Con.Open(); });
    dm.AD_Con.Params = GoodParams();
    bracketed("connect", [&] { dm.AD_Con.Open(); });
    dm.AD_Qry.SQL.SetText("select n from generate_series(1, 3) n");
    bracketed("query", [&] { dm.AD_Qry.Open(); });
    bracketed("next record", [&] { dm.AD_Qry.Next(); });
    {
        // A reader's stretch of calls is heard of once.
        const int before = calls;
        // The scope keeps the connection busy, so the Next calls inside it add no starts of their
        // own.
        const TADBusyScope stretch(dm.AD_Con);
        for (; !dm.AD_Qry.Eof(); dm.AD_Qry.Next()) {
        }
        EXPECT_EQ(calls, before + 1);
        EXPECT_EQ(depth, 1);
    }
    EXPECT_EQ(depth, 0);
    dm.AD_Qry.SQL.SetText("select * from no_such_table");
    bracketed("rejected query", [&] { dm.AD_Qry.Open(); });
    dm.AD_SProc.StoredProcName = "VOVIV.SP_SLARFIDB_TAG_PRINT";
    bracketed("procedure description", [&] { dm.AD_SProc.FillParams(); });
    bracketed("procedure call", [&] { callPrint(dm.AD_SProc, "VOVIV", {"P", "T", "ip", "1", "01", "u"}); });
    dm.AD_Con.Close();
    dm.AD_Qry.SQL.SetText("select 1 as one from dual");
    bracketed("query that connects again", [&] { dm.AD_Qry.Open(); });
    // If the automatic connect had been bracketed again inside the query's bracket, the depth
    // would have reached 2.
    EXPECT_EQ(deepest, 1); // the automatic connect inside the query is part of it
}

TEST_F(DataModule, MissingProcedureOrParameterRaisesBeforeExecute) {
    dm.AD_Con.Params = GoodParams();
    for (const char* name :
         {"VOVIV.SP_SLARFIDB_NO_SUCH", "NOOWNER.SP_SLARFIDB_TAG_PRINT", "VOVIV.SLFANRFIDMASTER"}) {
        dm.AD_SProc.StoredProcName = name;
        const QString message = messageOf([&] { dm.AD_SProc.FillParams(); });
        // A missing procedure, an unknown owner and a table name all give the same message, built
        // from the name as written.
        EXPECT_EQ(message, QStringLiteral("저장 프로시저 %1이(가) 데이터베이스에 없습니다.").arg(name)) << name;
    }
    dm.AD_SProc.StoredProcName = "VOVIV.SP_SLARFIDB_TAG_PRINT";
    dm.AD_SProc.FillParams();
    // A name the procedure lacks raises at SetParamValue, before any Execute, so nothing is
    // recorded.
    EXPECT_EQ(messageOf([&] { dm.AD_SProc.SetParamValue("TWHY", "DELETE"); }),
              QStringLiteral("저장 프로시저 VOVIV.SP_SLARFIDB_TAG_PRINT에 'TWHY' 매개변수가 없습니다."));
    EXPECT_TRUE(db.ProcedureCalls().isEmpty());
}

TEST_F(DataModule, AnEmptyOwnerNamesNoProcedure) {
    dm.AD_Con.Params = GoodParams();
    // The login's own schema holds the procedure, but ".NAME" must not reach it.
    for (const char* name : {".SP_SLARFIDB_TAG_PRINT", " .SP_SLARFIDB_TAG_REMOVE", "\t.SP_SLARFIDB_TAG_PRINT"}) {
        dm.AD_SProc.StoredProcName = name;
        const QString message = messageOf([&] { dm.AD_SProc.FillParams(); });
        // The message uses the name trimmed of surrounding whitespace, so a blank or a tab before
        // the dot still counts as no owner.
        EXPECT_EQ(message, QStringLiteral("저장 프로시저 %1의 이름 앞에 스키마 소유자(DB_OWNER)가 없습니다.")
                               .arg(QString::fromUtf8(name).trimmed()))
            << name;
        // The refusal leaves the parameter list empty.
        EXPECT_TRUE(dm.AD_SProc.Params().empty()) << name;
    }
    EXPECT_TRUE(db.ProcedureCalls().isEmpty());
}

TEST_F(DataModule, UnsetParametersGoOutAsNull) {
    dm.AD_Con.Params = GoodParams();
    dm.AD_SProc.StoredProcName = "VOVIV.SP_SLARFIDB_TAG_REMOVE";
    dm.AD_SProc.FillParams();
    // Only TAGID is set and Prepare is not called; the other parameters reach the procedure as
    // NULL, and the tag is still removed.
    dm.AD_SProc.SetParamValue("TAGID", "05410DGJA1045000000000004201");
    dm.AD_SProc.Execute();
    const auto calls = db.ProcedureCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(db.Scalar("select count(*) from rfid_sp_calls where pdaid is null and tuser is null"), "1");
    EXPECT_EQ(db.Scalar("select count(*) from slfanrfidmaster where tag_id = 'GJA1045000000000004201'"), "0");
}

// --- DataModuleCreate ------------------------------------------------------

namespace {

// A program tree <root>/EXE/ with CONFIG.INI, for the settings object.
struct ProgramTree {
    // QTemporaryDir removes the tree when it goes out of scope, so each test's files vanish with
    // it.
    QTemporaryDir root;
    QString exeDir() const { return root.path() + "/EXE/"; }
    // The program path the settings object is built from; CONFIG.INI is looked for beside it in
    // EXE.
    QString programFile() const { return exeDir() + "PELKORA.exe"; }
    ProgramTree() { QDir().mkpath(exeDir()); }
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // An ASSERT in a void helper ends only this helper, not the test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A missing or unreadable file reads as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(DataModule, CreateMovesTheUpdaterAndConnectsFromConnectInfo) {
    ProgramTree tree;
    db.WriteConfigIni(tree.exeDir() + "CONFIG.INI");
    // The new updater sits at the root and an old one in EXE; creation must replace the old one
    // with the new one.
    writeFile(tree.root.path() + "/SORVICK.exe", "new updater");
    writeFile(tree.exeDir() + "SORVICK.exe", "old updater");
    TiniOption ini(tree.programFile());
    // gIni is global, so it is reset right after use to avoid leaving a pointer to this local
    // settings object.
    gIni = &ini;
    TDM module;
    module.DataModuleCreate();
    gIni = nullptr;
    EXPECT_TRUE(module.AD_Con.Connected());
    // The parameter lines equal those built from the same five settings.
    EXPECT_EQ(module.AD_Con.Params, rfid::db::ConnectionParams(db.Server().host, db.Server().port, db.Name(),
                                                               db.Server().user, db.Server().password));
    EXPECT_EQ(readFile(tree.exeDir() + "SORVICK.exe"), "new updater");
    EXPECT_FALSE(QFile::exists(tree.root.path() + "/SORVICK.exe"));
}

TEST_F(DataModule, FailedUpdaterCopyKeepsTheSource) {
    ProgramTree tree;
    writeFile(tree.root.path() + "/SORVICK.exe", "new updater");
    // A folder in the way makes the copy fail.
    QDir().mkpath(tree.exeDir() + "SORVICK.exe");
    // Called directly with the root as source and EXE as target; the folder with the file's name
    // makes the copy fail, and the source must survive.
    MoveUpdaterFile(tree.root.path() + "/", tree.exeDir());
    EXPECT_EQ(readFile(tree.root.path() + "/SORVICK.exe"), "new updater");
}

TEST_F(DataModule, CreateWithEmptyConnectInfoRaises) {
    ProgramTree tree;
    TiniOption ini(tree.programFile());
    gIni = &ini;
    TDM module;
    const QString message = messageOf([&] { module.DataModuleCreate(); });
    gIni = nullptr;
    // The empty host is named in the message.
    EXPECT_TRUE(message.contains("HOST")) << message.toStdString();
    EXPECT_FALSE(module.AD_Con.Connected());
    // The fourth parameter line is the connect descriptor with empty HOST and PORT, showing the
    // lines are filled before the connect fails.
    EXPECT_TRUE(module.AD_Con.Params[3].startsWith("DataBase=(DESCRIPTION =  (ADDRESS_LIST =    (ADDRESS = "
                                                   "(PROTOCOL = TCP)(HOST = )(PORT = ))"));
}
