/*
 * Builds the main window's statements as text from its search field values. The department list is
 * a base select with a where clause chosen by mode, an optional name filter and an ordering by
 * name. The register search appends, to a fixed head, the purchase-date range and then the
 * department, item number, serial, item name, amount, target and change-date conditions, and
 * finally the ordering. Numbers and dates become text through floatToStr and ymdDigits.
 */
#include "MainStatements.h"

#include "DbAccess.h"
#include "Trim.h"

const QString kOrganCodeStatement =
    QStringLiteral("select * from slfanrfidcommon  where code_id = 'SLF001' ");

// Kept exactly, every run of blanks included: the statement goes out and into
// the daily log as this text.
const QString kRegisterSearchHead =
    QStringLiteral("select A.purc_sno, A.atcl_cat_no, nvl(B.atcl_cat_nm,'') atcl_cat_nm,        "
                   "A.atcl_siz_no, nvl(B.atcl_siz_nm,'') atcl_siz_nm, A.dept_code,       "
                   "A.purc_ymd, A.chg_amt, A.tag_proc, A.tag_id,                           "
                   "A.depo_plc, A.chg_ymd, C.dept_nm, A.update_date                   "
                   "from slfanrfidmaster A left outer join                                     "
                   "(select A.atcl_cat_no, B.atcl_cat_nm, A.atcl_siz_no,                           "
                   "nvl(A.atcl_siz_nm,'') atcl_siz_nm                               "
                   "from slfanrfidspec A left outer join slfanrfiditem B                     "
                   "on A.atcl_cat_no = B.atcl_cat_no) B                            "
                   "on (a.atcl_cat_no = b.atcl_cat_no                                      "
                   "and a.atcl_siz_no = b.atcl_siz_no)                                         "
                   "left outer join slfanrfiddept C                                    "
                   "on (a.dept_code = c.dept_code)                                       "
                   "where A.purc_ymd between '");

QString floatToStr(double value) {
    // Fifteen significant digits give 350000 as "350000" and 0.1 as "0.1", where 17 would print
    // 0.10000000000000001.
    return QString::number(value, 'g', 15);
}

QString ymdDigits(const QDate& date) {
    return date.toString(QStringLiteral("yyyyMMdd"));
}

QString departmentListStatement(int deptMode, const QString& deptText, const QDate& today) {
    const QString t = ymdDigits(today);
    QString s = QStringLiteral("select * from slfanrfiddept");
    switch (static_cast<DeptListMode>(deptMode)) {
    case DeptListMode::Current:
        s += QStringLiteral(" where (del_ymd is NULL or del_ymd = '' or del_ymd  > '") + t +
             QStringLiteral("')");
        break;
    case DeptListMode::StruckOff:
        // The struck-off condition compares against the date digits unquoted.
        s += QStringLiteral(" where del_ymd  <= ") + t;
        break;
    case DeptListMode::All:
        break;
    }
    if (!Trim(deptText).isEmpty()) {
        // In All mode no where clause exists yet, so the name filter opens one: text "과" gives
        // "select * from slfanrfiddept where  dept_nm like '%과%' order by dept_nm ".
        s += deptMode == int(DeptListMode::All) ? QStringLiteral(" where ") : QStringLiteral(" and ");
        // The text goes in untrimmed, so blanks around it become part of the pattern.
        s += QStringLiteral(" dept_nm like '%") + rfid::db::LiteralText(deptText) + QStringLiteral("%'");
    }
    s += QStringLiteral(" order by dept_nm ");
    return s;
}

namespace {

// Zero or less means the field was left empty; a single entered amount is matched exactly, for
// example a = 0 and b = 275000 gives " and A.chg_amt = 275000".
QString amountCondition(double a, double b) {
    if (a > 0 && b > 0)
        return QStringLiteral(" and A.chg_amt between ") + floatToStr(a) + QStringLiteral(" and ") +
               floatToStr(b);
    if (a > 0)
        return QStringLiteral(" and A.chg_amt = ") + floatToStr(a);
    if (b > 0)
        return QStringLiteral(" and A.chg_amt = ") + floatToStr(b);
    return {};
}

QString targetCondition(int target) {
    switch (target) {
    // Target 0 takes untagged items except change code 04, 1 takes tagged items, and any other
    // index takes both.
    case 0:
        return QStringLiteral(" and A.tag_id is NULL and A.chg_code <> '04' ");
    case 1:
        return QStringLiteral(" and A.tag_id is NOT NULL ");
    default:
        return QStringLiteral(" and ((A.tag_id is NULL and A.chg_code <> '04') or A.tag_id is NOT NULL) ");
    }
}

QString orderClause(int sort) {
    switch (sort) {
    case 0:
        return QStringLiteral(" order by A.purc_sno ");
    case 1:
        return QStringLiteral(" order by B.atcl_cat_nm, A.purc_sno ");
    case 2:
        return QStringLiteral(" order by A.atcl_cat_no, A.purc_sno ");
    // A sort index above 2 leaves the rows unordered.
    default:
        return {};
    }
}

} // namespace

QString registerSearchStatement(const RegisterSearchFields& f) {
    // Both dates go in as quoted YYYYMMDD digits, and the blank run is kept as the statement text
    // expects.
    QString s = kRegisterSearchHead + ymdDigits(f.buyStart) + QStringLiteral("' ") +
                QStringLiteral("                      and '") + ymdDigits(f.buyEnd) + QStringLiteral("' ");
    // Code "00" stands for all departments and adds no condition.
    if (f.deptCode != QLatin1String("00"))
        s += QStringLiteral(" and A.dept_code = '") + rfid::db::LiteralText(f.deptCode) + QStringLiteral("' ");
    if (!Trim(f.catNo).isEmpty())
        s += QStringLiteral(" and A.atcl_cat_no = '") + rfid::db::LiteralText(f.catNo) + QStringLiteral("' ");
    // The trimmed serial matches anywhere within purc_sno.
    if (!Trim(f.purcSno).isEmpty())
        s += QStringLiteral(" and A.purc_sno like '%") + rfid::db::LiteralText(Trim(f.purcSno)) +
             QStringLiteral("%' ");
    if (!Trim(f.catName).isEmpty())
        s += QStringLiteral(" and B.atcl_cat_nm like '%") + rfid::db::LiteralText(f.catName) + QStringLiteral("%' ");
    s += amountCondition(f.amountStart, f.amountEnd);
    s += targetCondition(f.target);
    // Mode 0 keeps only rows whose update_date starts with the chosen day's eight digits.
    if (f.updateMode == 0)
        s += QStringLiteral(" and A.update_date like '") + ymdDigits(f.update) + QStringLiteral("%' ");
    s += orderClause(f.sort);
    return s;
}
