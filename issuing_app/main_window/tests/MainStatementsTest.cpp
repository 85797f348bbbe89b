/*
 * Tests the SQL text builders by comparing whole strings: the fixed register-search head, the date
 * part, each filter, target and sort clause, the department list statement, the organ code
 * statement and floatToStr. The parameterised register cases start from startFields(), apply one
 * change and compare only the text after the head and date part. Across the cases, typed text has
 * its quotes doubled, blank-only text adds no condition, and conditions keep a fixed order
 * whatever is set.
 */
#include "MainStatements.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// A fixed today keeps expectations independent of the run date: the department cutoff 20261212 and
// the default change date both come from it.
const QDate kToday(2026, 12, 12);

// Buy range 1995-01-01 to kToday and change date kToday; every other field keeps its default,
// which the next tests show adds only the default target clause and the purc_sno order.
RegisterSearchFields startFields() {
    RegisterSearchFields f;
    f.buyStart = QDate(1995, 1, 1);
    f.buyEnd = kToday;
    f.update = kToday;
    return f;
}

// The head ends with an opening quote, so the first date closes it; e.g. "19950101" and "20261212"
// give 19950101' then 22 blanks then and '20261212' with a trailing blank.
QString datePart(const QString& d1, const QString& d2) {
    return d1 + "' " + QString(22, ' ') + "and '" + d2 + "' ";
}

} // namespace

TEST(RegisterSearchHead, IsTheFixedTextWithItsRunsOfBlanks) {
    // The length together with the list of blank runs pins the head exactly, including its
    // padding, which startsWith and endsWith alone would not catch.
    EXPECT_EQ(kRegisterSearchHead.size(), 944);
    EXPECT_TRUE(kRegisterSearchHead.startsWith("select A.purc_sno, A.atcl_cat_no,"));
    EXPECT_TRUE(kRegisterSearchHead.endsWith("where A.purc_ymd between '"));
    QList<int> runs;
    // Each match is a maximal run of two or more blanks, in order; single blanks between words are
    // not counted.
    for (const auto& m : QRegularExpression(" {2,}").globalMatch(kRegisterSearchHead))
        runs << int(m.capturedLength());
    EXPECT_EQ(runs, (QList<int>{8, 7, 27, 19, 37, 27, 31, 21, 28, 38, 41, 36, 39}));
}

TEST(RegisterSearch, StartValuesGiveHeadDatesDefaultTargetAndOrder) {
    EXPECT_EQ(registerSearchStatement(startFields()), kRegisterSearchHead + datePart("19950101", "20261212") +
                                                          " and A.tag_id is NULL and A.chg_code <> '04' " +
                                                          " order by A.purc_sno ");
}

struct FilterCase {
    const char* name;
    void (*change)(RegisterSearchFields&);
    // Compared whole, so a missing or extra blank fails the case.
    QString expectedTail; // everything after the date part
};

// Lets gtest show a failing case by its name rather than as raw bytes.
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class RegisterSearchFilter : public ::testing::TestWithParam<FilterCase> {};

// The clause the default target adds; every case that leaves target alone ends with it, before the
// order clause.
const QString kTargetTodo = " and A.tag_id is NULL and A.chg_code <> '04' ";
const QString kOrderSno = " order by A.purc_sno ";

TEST_P(RegisterSearchFilter, AddsItsCondition) {
    RegisterSearchFields f = startFields();
    GetParam().change(f);
    const QString s = registerSearchStatement(f);
    // The head is rebuilt from the changed fields' dates via ymdDigits, so the Dates case checks
    // its own dates here and only the tail below.
    const QString head = kRegisterSearchHead + datePart(ymdDigits(f.buyStart), ymdDigits(f.buyEnd));
    // ASSERT stops the test before mid() cuts a string whose head differs, which would only give a
    // confusing tail mismatch.
    ASSERT_TRUE(s.startsWith(head)) << s.toStdString();
    EXPECT_EQ(s.mid(head.size()), GetParam().expectedTail);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterSearchFilter,
    ::testing::Values(
        FilterCase{"Dates",
                   [](auto& f) {
                       f.buyStart = QDate(2001, 2, 3);
                       f.buyEnd = QDate(2009, 10, 31);
                   },
                   kTargetTodo + kOrderSno},
        FilterCase{"Department", [](auto& f) { f.deptCode = "D100"; },
                   " and A.dept_code = 'D100' " + kTargetTodo + kOrderSno},
        FilterCase{"CatNoUntrimmed", [](auto& f) { f.catNo = " 4321 "; },
                   " and A.atcl_cat_no = ' 4321 ' " + kTargetTodo + kOrderSno},
        FilterCase{"CatNoBlankOnly", [](auto& f) { f.catNo = "   "; }, kTargetTodo + kOrderSno},
        FilterCase{"PurcSnoTrimmed", [](auto& f) { f.purcSno = "  2016 "; },
                   " and A.purc_sno like '%2016%' " + kTargetTodo + kOrderSno},
        FilterCase{"CatNameUntrimmed", [](auto& f) { f.catName = " 책상"; },
                   " and B.atcl_cat_nm like '% 책상%' " + kTargetTodo + kOrderSno},
        FilterCase{"AmountRange",
                   [](auto& f) {
                       // Amount rules shown by the next cases: both set gives between, one set
                       // gives equality, start above end is passed unchanged, and a negative start
                       // adds nothing.
                       f.amountStart = 100;
                       f.amountEnd = 500;
                   },
                   " and A.chg_amt between 100 and 500" + kTargetTodo + kOrderSno},
        FilterCase{"AmountEndOnlyIsEquality", [](auto& f) { f.amountEnd = 500; },
                   " and A.chg_amt = 500" + kTargetTodo + kOrderSno},
        FilterCase{"AmountStartOnly", [](auto& f) { f.amountStart = 1250.5; },
                   " and A.chg_amt = 1250.5" + kTargetTodo + kOrderSno},
        FilterCase{"AmountStartAboveEndSentAsIs",
                   [](auto& f) {
                       f.amountStart = 900;
                       f.amountEnd = 10;
                   },
                   " and A.chg_amt between 900 and 10" + kTargetTodo + kOrderSno},
        FilterCase{"AmountNegativeNotGiven", [](auto& f) { f.amountStart = -5; }, kTargetTodo + kOrderSno},
        FilterCase{"TargetIssued", [](auto& f) { f.target = 1; }, " and A.tag_id is NOT NULL " + kOrderSno},
        FilterCase{"TargetBoth", [](auto& f) { f.target = 2; },
                   " and ((A.tag_id is NULL and A.chg_code <> '04') or A.tag_id is NOT NULL) " + kOrderSno},
        FilterCase{"ChangeDateUsed",
                   [](auto& f) {
                       // Mode 0 matches the change date as an eight-digit prefix with %, placed
                       // after the target clause; mode 1 adds no date condition.
                       f.updateMode = 0;
                       f.update = QDate(2026, 3, 4);
                   },
                   kTargetTodo + " and A.update_date like '20260304%' " + kOrderSno},
        FilterCase{"ChangeDateExcluded",
                   [](auto& f) {
                       f.updateMode = 1;
                       f.update = QDate(2026, 3, 4);
                   },
                   kTargetTodo + kOrderSno},
        FilterCase{"SortByName", [](auto& f) { f.sort = 1; },
                   kTargetTodo + " order by B.atcl_cat_nm, A.purc_sno "},
        FilterCase{"SortByCatNo", [](auto& f) { f.sort = 2; },
                   kTargetTodo + " order by A.atcl_cat_no, A.purc_sno "},
        FilterCase{"NoSort", [](auto& f) { f.sort = -1; }, kTargetTodo},
        FilterCase{"QuotesDoubled",
                   [](auto& f) {
                       f.catNo = "a'b";
                       // With the quote doubled, the whole text stays inside one like literal
                       // instead of ending it.
                       f.purcSno = "x' or '1'='1";
                       f.catName = "O'Neil";
                       f.deptCode = "D'1";
                   },
                   " and A.dept_code = 'D''1' " + QString(" and A.atcl_cat_no = 'a''b' ") +
                       " and A.purc_sno like '%x'' or ''1''=''1%' " + " and B.atcl_cat_nm like '%O''Neil%' " +
                       kTargetTodo + kOrderSno},
        FilterCase{"Everything",
                   [](auto& f) {
                       // The expected tail fixes the clause order: department, catalogue number,
                       // purchase number, name, amount, target, change date, order. The change
                       // date is kToday from startFields.
                       f.deptCode = "07";
                       f.catNo = "111";
                       f.purcSno = "222";
                       f.catName = "의자";
                       f.amountStart = 1;
                       f.amountEnd = 2;
                       f.target = 2;
                       f.updateMode = 0;
                       f.sort = 2;
                   },
                   " and A.dept_code = '07' " + QString(" and A.atcl_cat_no = '111' ") +
                       " and A.purc_sno like '%222%' " + " and B.atcl_cat_nm like '%의자%' " +
                       " and A.chg_amt between 1 and 2" +
                       " and ((A.tag_id is NULL and A.chg_code <> '04') or A.tag_id is NOT NULL) " +
                       " and A.update_date like '20261212%' " + " order by A.atcl_cat_no, A.purc_sno "}),
    [](const auto& info) { return std::string(info.param.name); });

// Mode 0 lists current departments, 1 those struck off by today, 2 all; text adds a name like
// condition joined by and, or by where when mode 2 has no where.
struct DeptCase {
    const char* name;
    int mode;
    QString text;
    QString expected;
};

void PrintTo(const DeptCase& c, std::ostream* os) {
    *os << c.name;
}

class DepartmentList : public ::testing::TestWithParam<DeptCase> {};

TEST_P(DepartmentList, BuildsTheStatement) {
    // kToday is passed in, so 20261212 is the cutoff the expected strings carry.
    EXPECT_EQ(departmentListStatement(GetParam().mode, GetParam().text, kToday), GetParam().expected);
}

const QString kDeptBase = "select * from slfanrfiddept";
// Copied as the builder writes it, double blank before > included; a null or empty del_ymd counts
// as current.
const QString kCurrent = " where (del_ymd is NULL or del_ymd = '' or del_ymd  > '20261212')";
const QString kStruck = " where del_ymd  <= 20261212";
const QString kOrderDept = " order by dept_nm ";

INSTANTIATE_TEST_SUITE_P(
    Cases, DepartmentList,
    ::testing::Values(
        DeptCase{"Current", 0, "", kDeptBase + kCurrent + kOrderDept},
        DeptCase{"StruckOff", 1, "", kDeptBase + kStruck + kOrderDept},
        DeptCase{"All", 2, "", kDeptBase + kOrderDept},
        DeptCase{"CurrentWithText", 0, "총무",
                 kDeptBase + kCurrent + " and " + " dept_nm like '%총무%'" + kOrderDept},
        DeptCase{"StruckOffWithText", 1, "과",
                 kDeptBase + kStruck + " and " + " dept_nm like '%과%'" + kOrderDept},
        DeptCase{"AllWithText", 2, "총무", kDeptBase + " where " + " dept_nm like '%총무%'" + kOrderDept},
        DeptCase{"LeadingBlankKept", 2, " 총무",
                 kDeptBase + " where " + " dept_nm like '% 총무%'" + kOrderDept},
        DeptCase{"BlankTextIgnored", 0, "  ", kDeptBase + kCurrent + kOrderDept},
        DeptCase{"QuoteDoubled", 2, "A'B", kDeptBase + " where " + " dept_nm like '%A''B%'" + kOrderDept}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OrganCode, StatementIsFixed) {
    // Fixed text, two blanks before where included.
    EXPECT_EQ(kOrganCodeStatement, "select * from slfanrfidcommon  where code_id = 'SLF001' ");
}

TEST(FloatToStr, ShortestDecimalText) {
    // Whole values print with no decimal point, large ones with no exponent, and 0.1 as its
    // shortest form.
    EXPECT_EQ(floatToStr(500), "500");
    EXPECT_EQ(floatToStr(1250.5), "1250.5");
    EXPECT_EQ(floatToStr(123456789012.0), "123456789012");
    EXPECT_EQ(floatToStr(0.1), "0.1");
}
