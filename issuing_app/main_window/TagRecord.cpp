/*
 * Builds the printed record of one tag from its grid row texts and its owner. Header, codes and
 * serial are copied, the article and size names go through the double-byte conversion, and the
 * date and amount are reformatted. The tag form picks the size width and the notice. The amount is
 * checked before the record is returned, so a bad amount throws NotANumber and yields no record.
 */
#include "TagRecord.h"

#include "Errors.h"
#include "TagCodes.h"
#include "UCommon.h"
#include "WorkGridLayout.h"

#include <cmath>


bool isKnownTagForm(int tagForm) { return tagForm == TAG_FORM_LABEL || tagForm == TAG_FORM_HANG_TAG; }

QString formatPurchaseDate(const QString& cell) {
    QString digits = Trim(cell);
    digits.remove(QChar('-'));
    // The date is sliced by position, so a cell of another length gives shifted parts, and an
    // empty cell gives "--".
    return digits.mid(0, 4) + "-" + digits.mid(4, 2) + "-" + digits.mid(6, 2);
}

QString regroupAmount(const QString& cell) {
    QString text = Trim(cell);
    text.remove(QChar(','));
    bool ok = false;
    const double value = text.toDouble(&ok);
    // "inf", "nan" and amounts beyond whole 64-bit units are no amounts.
    if (!ok || !std::isfinite(value) || std::fabs(value) >= 9.2e18)
        throw NotANumber(text, QStringLiteral("금액"));
    return formatAmount(value);
}

namespace {

QString sizeNameWithHyphens(QString name) {
    name.replace(QChar(0x00D7), QChar('-')); // ×
    name.replace(QChar(0x223C), QChar('-')); // ∼
    name.replace(QChar('~'), QChar('-'));
    return name;
}

// The organisation code in three parts and the serial: "ABC-123-45-000000000123".
QString managementText(const QString& organCode, const QString& serial) {
    // A code shorter than eight characters leaves empty parts: "ABCDE" gives "ABC-DE--" followed
    // by the serial.
    return organCode.mid(0, 3) + "-" + organCode.mid(3, 3) + "-" + organCode.mid(6, 2) + "-" + serial;
}

} // namespace

RLabelInfo makeLabelInfo(const TagRowTexts& row, const TagIdentity& who, int tagForm) {
    RLabelInfo info;
    info.Tag_HD = gTagHeader;
    info.Organ_CD = who.organCode;
    info.Expand_CD = who.expandCode;
    info.Organ_Name = who.organName;
    info.Seq_No = who.serial;

    info.Purc_SeqNo = row.purcSeqNo;
    info.Cat_No = row.catNo;
    info.Cat_Name = ToDoubleByteStr(row.catName);
    const QString sizeName = sizeNameWithHyphens(row.sizName);
    info.Purc_Ymd = formatPurchaseDate(row.purcYmd);
    info.Chg_Amt = regroupAmount(row.chgAmt);

    const QString notice = managementText(who.organCode, who.serial);
    if (tagForm == TAG_FORM_LABEL) {
        info.Siz_Name = ToDoubleByteStrN(sizeName, 86);
        info.Notice = notice + "-" + who.expandCode + " : " + row.purcSeqNo;
    } else {
        info.Siz_Name = ToDoubleByteStrN(sizeName, 26);
        info.Notice = notice;
    }

    // Both lock fields follow one flag: locked gives L36 and L52, and unlocked gives L00 for both.
    info.PC_Lock = who.locked ? QStringLiteral("L36") : QStringLiteral("L00");
    info.USER_Lock = who.locked ? QStringLiteral("L52") : QStringLiteral("L00");
    return info;
}
