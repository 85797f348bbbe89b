// Every statement text the windows send runs against the test schema, through
// the shared query, exactly as the windows build it.
#include "TestDatabase.h"
#include "UDM.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using rfid::testdb::TestDatabase;

namespace {

// Runs of blanks rebuild the window statements exactly, so a lost or extra space changes the text
// and its length.
QString blanks(int n) {
    return QString(n, QChar(' '));
}

// The register search's head text.
QString searchHead() {
    // Each blanks count reproduces one run of padding in the window head; HeadsHaveTheirLengths
    // pins the total.
    return u"select A.purc_sno, A.atcl_cat_no, nvl(B.atcl_cat_nm,'') atcl_cat_nm,"_s + blanks(8) +
           u"A.atcl_siz_no, nvl(B.atcl_siz_nm,'') atcl_siz_nm, A.dept_code,"_s + blanks(7) +
           u"A.purc_ymd, A.chg_amt, A.tag_proc, A.tag_id,"_s + blanks(27) +
           u"A.depo_plc, A.chg_ymd, C.dept_nm, A.update_date"_s + blanks(19) +
           u"from slfanrfidmaster A left outer join"_s + blanks(37) +
           u"(select A.atcl_cat_no, B.atcl_cat_nm, A.atcl_siz_no,"_s + blanks(27) +
           u"nvl(A.atcl_siz_nm,'') atcl_siz_nm"_s + blanks(31) +
           u"from slfanrfidspec A left outer join slfanrfiditem B"_s + blanks(21) +
           u"on A.atcl_cat_no = B.atcl_cat_no) B"_s + blanks(28) + u"on (a.atcl_cat_no = b.atcl_cat_no"_s +
           blanks(38) + u"and a.atcl_siz_no = b.atcl_siz_no)"_s + blanks(41) +
           u"left outer join slfanrfiddept C"_s + blanks(36) + u"on (a.dept_code = c.dept_code)"_s +
           blanks(39) + u"where A.purc_ymd between '"_s;
}

// The look-up by purchase serial.
QString lookupHead() {
    QString head = searchHead();
    // Adding the disposal code keeps the line's length: "A.update_date" is 13 characters plus 19
    // blanks, 32 in all, and "A.update_date, A.chg_code" is 25 plus 7, also 32.
    head.replace(u"A.update_date"_s + blanks(19), u"A.update_date, A.chg_code"_s + blanks(7));
    // The key condition is 19 characters where the date condition was 26, so the look-up head is 7
    // shorter than the search head.
    head.replace(u"where A.purc_ymd between '"_s, u"where A.purc_sno = "_s);
    return head;
}

class Statements : public ::testing::Test {
protected:
    // Points AD_Con at the test server and database, with QPSQL, Qt's PostgreSQL driver name, in
    // the driver variable.
    void SetUp() override {
        qputenv(rfid::db::kDriverVariable, "QPSQL");
        const auto& s = db.Server();
        dm.AD_Con.Params = rfid::db::ConnectionParams(s.host, s.port, db.Name(), s.user, s.password);
    }
    // Runs the statement as the windows do and gives the first column of each row.
    QStringList Run(const QString& statement, const char* column) {
        // Closing before setting the text, and again after reading, leaves every case starting
        // from a closed query.
        dm.AD_Qry.Close();
        dm.AD_Qry.SQL.SetText(statement);
        dm.AD_Qry.Open();
        QStringList values;
        // One value per row in result order, so each comparison also checks the statement's
        // ordering.
        for (; !dm.AD_Qry.Eof(); dm.AD_Qry.Next())
            values << dm.AD_Qry.FieldByName(column).AsString();
        dm.AD_Qry.Close();
        return values;
    }
    TestDatabase db;
    TDM dm;
};

} // namespace

// 944 less 7 gives 937, because the column swap keeps its length and only the key condition is
// shorter.
TEST(StatementTexts, HeadsHaveTheirLengths) {
    EXPECT_EQ(searchHead().size(), 944);
    EXPECT_EQ(lookupHead().size(), 937);
}

// Reads the first row right after Open, with no loop.
TEST_F(Statements, OrganisationCode) {
    dm.AD_Qry.SQL.SetText("select * from slfanrfidcommon  where code_id = 'SLF001' ");
    dm.AD_Qry.Open();
    EXPECT_EQ(dm.AD_Qry.FieldByName("code").AsString(), "GJA10450");
    EXPECT_EQ(dm.AD_Qry.FieldByName("code_ctn").AsString(), u"가람시청"_s);
}

TEST_F(Statements, DepartmentListInEveryMode) {
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    const QString base = "select * from slfanrfiddept";
    // A department is current with no strike-off date, an empty one, or one after today, so the
    // split depends on today's date.
    const QString current = " where (del_ymd is NULL or del_ymd = '' or del_ymd  > '" + today + "')";
    const QString removed = " where del_ymd  <= " + today;
    const QString order = " order by dept_nm ";
    const struct {
        QString statement;
        QStringList codes;
    } cases[] = {
        {base + current + order, {"D004", "D002", "D003", "D001"}},
        {base + removed + order, {"D005", "D006"}},
        {base + order, {"D004", "D005", "D002", "D003", "D001", "D006"}},
        {base + current + u" and  dept_nm like '%총무%'"_s + order, {"D001"}},
        {base + removed + u" and  dept_nm like '%민원%'"_s + order, {"D006"}},
        {base + " where " + u" dept_nm like '%과%'"_s + order, {"D004", "D002", "D003", "D001", "D006"}},
    };
    // The statement is streamed so that a failing case shows its own text.
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.statement, "dept_code"), c.codes) << c.statement.toStdString();
}

TEST_F(Statements, RegisterSearchWithEveryFilter) {
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    // Purchases from 19950101 up to today; blanks(22) is the run the window puts before "and".
    const QString dates = searchHead() + "19950101" + "' " + blanks(22) + "and '" + today + "' ";
    // To issue means no TAG ID yet and a change code other than 04; the third form takes either
    // that or an issued row.
    const QString toIssue = " and A.tag_id is NULL and A.chg_code <> '04' ";
    const QString issued = " and A.tag_id is NOT NULL ";
    const QString both = " and ((A.tag_id is NULL and A.chg_code <> '04') or A.tag_id is NOT NULL) ";
    const QString bySerial = " order by A.purc_sno ";
    const struct {
        QString statement;
        QStringList serials;
    } cases[] = {
        {dates + toIssue + bySerial,
         {"201503120001", "201503120002", "201604050001", "201808200001", "201808200002", "202001100001"}},
        {dates + issued + bySerial, {"200912150001", "201604050002", "201707010001"}},
        {dates + " and A.dept_code = 'D001' " + both + bySerial,
         {"201503120001", "201503120002", "202001100001"}},
        {dates + " and A.atcl_cat_no = '4321150101' " + toIssue + bySerial,
         {"201503120001", "201503120002", "201808200002"}},
        {dates + " and A.purc_sno like '%2016%' " + both + bySerial, {"201604050001", "201604050002"}},
        {dates + u" and B.atcl_cat_nm like '%노트북%' "_s + toIssue + " order by B.atcl_cat_nm, A.purc_sno ",
         {"201503120001", "201503120002", "201808200002"}},
        {dates + " and A.chg_amt between 300000 and 500000" + both + " order by A.atcl_cat_no, A.purc_sno ",
         {"201604050002", "201707010001"}},
        {dates + " and A.chg_amt = 275000" + toIssue, {"201808200001"}},
        {dates + both + " and A.update_date like '20150320%' " + bySerial, {"201503120001", "201503120002"}},
        {searchHead() + "20300101" + "' " + blanks(22) + "and '" + "20301231" + "' " + toIssue + bySerial,
         {}},
    };
    // The last case's 2030 range matches no purchase and must give an empty list.
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.statement, "purc_sno"), c.serials) << c.statement.toStdString();
}

TEST_F(Statements, RegisterSearchReadsEveryColumn) {
    // A one-day range with the issued condition; ASSERT stops the field reads when no single row
    // comes back.
    dm.AD_Qry.SQL.SetText(searchHead() + "20160405" + "' " + blanks(22) + "and '" + "20160405" + "' " +
                          " and A.tag_id is NOT NULL " + " order by A.purc_sno ");
    dm.AD_Qry.Open();
    ASSERT_EQ(dm.AD_Qry.RecordCount(), 1);
    const auto text = [&](const char* name) { return dm.AD_Qry.FieldByName(name).AsString(); };
    EXPECT_EQ(text("atcl_cat_no"), "5612170101");
    EXPECT_EQ(text("atcl_cat_nm"), u"사무용책상"_s);
    EXPECT_EQ(text("atcl_siz_no"), "0001");
    EXPECT_EQ(text("atcl_siz_nm"), u"1400×700×740"_s);
    EXPECT_EQ(text("dept_code"), "D002");
    EXPECT_EQ(text("purc_ymd"), "20160405");
    // The amount is read as a number, not as text.
    EXPECT_DOUBLE_EQ(dm.AD_Qry.FieldByName("chg_amt").AsFloat(), 350000.0);
    EXPECT_EQ(text("tag_proc"), "Y");
    EXPECT_EQ(text("tag_id"), "GJA1045000000000050101");
    EXPECT_EQ(text("depo_plc"), u"별관 1층 재무과"_s);
    EXPECT_EQ(text("chg_ymd"), "20160410");
    EXPECT_EQ(text("dept_nm"), u"재무과"_s);
    EXPECT_EQ(text("update_date"), "20160411140000");
}

TEST_F(Statements, LookUpByPurchaseSerial) {
    const struct {
        const char* key;
        QStringList codes;
    } cases[] = {
        {"'201707010002'", {"04"}}, {"'201808200001'", {"03"}}, {"'201503120001'", {"01"}}, {"'000123'", {}}};
    // Each key is quoted as the windows send it; '000123' is absent and gives no row.
    for (const auto& c : cases)
        EXPECT_EQ(Run(lookupHead() + c.key, "chg_code"), c.codes) << c.key;
}

TEST_F(Statements, QueryWindowAndLoginLookUp) {
    // No condition gives all six departments, struck-off ones included.
    EXPECT_EQ(Run("select * from slfanrfiddept", "dept_code").size(), 6);
    EXPECT_EQ(Run("select * from slfanrfidauth where usr_sid = 'admin'", "usr_nm"), QStringList{u"관리자"_s});
    EXPECT_TRUE(Run("select * from slfanrfidauth where usr_sid = 'nobody'", "usr_sid").isEmpty());
}
