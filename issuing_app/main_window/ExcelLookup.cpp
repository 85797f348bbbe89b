/*
 * Builds the register look-up for one spreadsheet cell and the operator messages that come with
 * it. A cell becomes a key by losing its apostrophes and then being trimmed. SerialKeyCanExist
 * tests that key for a NUL, and SerialLookupStatement appends the same key, quoted, to the fixed
 * head. A row's chg_code then goes to DisposalMessage, which gives a refusal text only for 03 and
 * 04.
 */
#include "ExcelLookup.h"

#include "DbAccess.h"
#include "Trim.h"

// Sent and logged exactly as written, runs of blanks included.
const QString kSerialLookupHead =
    QString::fromUtf16(u"select A.purc_sno, A.atcl_cat_no, nvl(B.atcl_cat_nm,'') atcl_cat_nm,        "
                       u"A.atcl_siz_no, nvl(B.atcl_siz_nm,'') atcl_siz_nm, A.dept_code,       "
                       u"A.purc_ymd, A.chg_amt, A.tag_proc, A.tag_id,                           "
                       u"A.depo_plc, A.chg_ymd, C.dept_nm, A.update_date, A.chg_code       "
                       u"from slfanrfidmaster A left outer join                                     "
                       u"(select A.atcl_cat_no, B.atcl_cat_nm, A.atcl_siz_no,                           "
                       u"nvl(A.atcl_siz_nm,'') atcl_siz_nm                               "
                       u"from slfanrfidspec A left outer join slfanrfiditem B                     "
                       u"on A.atcl_cat_no = B.atcl_cat_no) B                            "
                       u"on (a.atcl_cat_no = b.atcl_cat_no                                      "
                       u"and a.atcl_siz_no = b.atcl_siz_no)                                         "
                       u"left outer join slfanrfiddept C                                    "
                       u"on (a.dept_code = c.dept_code)                                       "
                       u"where A.purc_sno = ");

QString SerialLookupKey(const QString& cellText) {
    QString key = cellText;
    // Apostrophes go before trimming, so blanks that stood between them and the serial are trimmed
    // as well.
    key.remove(u'\'');
    return Trim(key);
}

QString SerialLookupStatement(const QString& cellText) {
    // The key has no apostrophe left; quoting keeps the literal closed
    // should that ever change.
    return kSerialLookupHead + rfid::db::QuotedStr(SerialLookupKey(cellText));
}

bool SerialKeyCanExist(const QString& cellText) {
    // The check is on the key, the same text the statement would carry.
    return !SerialLookupKey(cellText).contains(QChar(u'\0'));
}

QString DisposalMessage(const QString& chgCode, const QString& cellText) {
    if (chgCode == QLatin1String("03"))
        return QStringLiteral("구입일련번호 [") + cellText + QStringLiteral("]는 불용처리 대상입니다.");
    if (chgCode == QLatin1String("04"))
        return QStringLiteral("구입일련번호 [") + cellText + QStringLiteral("]는 불용품 입니다.");
    // Any other code, empty or 01 included, gives an empty text.
    return {};
}

QString MissingSerialMessage(const QString& cellText) {
    // The cell text goes into the message as it stands, not as the key.
    return QStringLiteral("구입일련번호 [") + cellText + QStringLiteral("] 가 존재하지 않습니다.");
}
