/*
 * Builds the EPC hex text from the organisation code, serial and expand code, settles a row's
 * 12-digit serial from its TAG ID cell, and formats an elapsed time. Every function works only on
 * its arguments, and a non-digit throws NotAnInteger instead of giving a wrong code.
 */
#include "TagCodes.h"

#include "Errors.h"
#include "UCommon.h"

namespace {

int digitValue(QChar c, const QString& field) {
    // Only ASCII 0 to 9 pass, so full-width digits and spaces throw.
    if (c < QChar('0') || c > QChar('9'))
        throw NotAnInteger(c, QStringLiteral("EPC의 %1 숫자").arg(field));
    return c.unicode() - '0';
}

// Half-way cases go to the even neighbour (24.5 -> 24, 21.5 -> 22).
qsizetype hexDigitCount(qsizetype bits) {
    const qsizetype whole = bits / 4;
    const qsizetype rest = bits % 4;
    if (rest < 2)
        return whole;
    if (rest > 2)
        return whole + 1;
    // A remainder of 2 is the tie: 98 bits gives whole 24, which is even, so 24 digits; 86 bits
    // gives 21, which is odd, so 22 digits.
    return (whole % 2 == 0) ? whole : whole + 1;
}

} // namespace

QString procMake_EPC(const QString& iTagHD, const QString& iOrganCD, const QString& iSeqNo,
                     const QString& iExpandCD) {
    QString bits;
    for (QChar c : iOrganCD)
        bits += CharTo6BitStr(QString(c));
    for (QChar c : iSeqNo)
        bits += IntToBinStr(digitValue(c, QStringLiteral("일련번호")));
    for (QChar c : iExpandCD)
        bits += IntToBinStr(digitValue(c, QStringLiteral("확장코드")));

    QString result = iTagHD;
    // Each hex digit reads the next four characters of bits, so a count that was rounded up reads
    // a last group of fewer than four.
    const qsizetype digits = hexDigitCount(bits.size());
    for (qsizetype i = 0; i < digits; ++i)
        result += QString::number(BinStrToInt(bits.mid(i * 4, 4)), 16).toUpper();
    return result;
}

SerialChoice chooseSerial(int iMode, int iRow, const QString& tagIdCell, const QString& organCode) {
    SerialChoice choice;
    const bool hasTagId = !Trim(tagIdCell).isEmpty();
    // The kept serial is the 12 characters after the organisation code.
    const QString keptSerial = tagIdCell.mid(organCode.size(), 12);
    if (iMode == 0) {
        choice.kind = hasTagId ? SerialChoice::Kept : SerialChoice::RowNumber;
        choice.serial = hasTagId ? keptSerial : LPadStr(QString::number(iRow), QChar('0'), 12);
        return choice;
    }
    // A real tag with an empty cell leaves kind Draw and an empty serial.
    if (!hasTagId)
        return choice;
    // The serial is 12 digits: read as 64-bit so a sequence past 2^31 still works.
    bool ok = false;
    const qlonglong value = Trim(tagIdCell.mid(8, 12)).toLongLong(&ok);
    if (!ok)
        throw NotAnInteger(tagIdCell.mid(8, 12), QStringLiteral("TAG ID %1의 일련번호(9-20번째 문자)").arg(tagIdCell));
    if (value >= 100) {
        choice.kind = SerialChoice::Kept;
        choice.serial = keptSerial;
    } else {
        // A value under 100 also leaves kind Draw, so a new serial is drawn and the cell is
        // cleared.
        choice.clearTagId = true;
    }
    return choice;
}

QString GetTime(qint64 elapsedMs) {
    const qint64 dayMs = 24LL * 60 * 60 * 1000;
    // Adding dayMs before the second modulo wraps negative times: -1000 gives 23:59:59:000, and
    // 3723004 gives 01:02:03:004.
    qint64 ms = ((elapsedMs % dayMs) + dayMs) % dayMs;
    const int hours = int(ms / 3600000);
    ms %= 3600000;
    const int minutes = int(ms / 60000);
    ms %= 60000;
    const int seconds = int(ms / 1000);
    const int millis = int(ms % 1000);
    return QString::asprintf("%.2d:%.2d:%.2d:%.3d", hours, minutes, seconds, millis);
}
