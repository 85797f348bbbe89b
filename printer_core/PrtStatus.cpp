/*
 * Reads status replies by fixed character positions, converting each field strictly. A long reply
 * is cut into 13-character records, each read the same way. Also gives the failure results as
 * texts, tests busy codes, names status codes and counts RFID error statuses in the run counters.
 */
#include "PrtStatus.h"

#include "CoreUi.h"
#include "Errors.h"
#include "RunCounters.h"

#include <algorithm>

QString decodeReplyBytes(const QByteArray& bytes) {
    // Latin-1 maps each byte to one character, so a reply's length and positions equal its byte
    // counts.
    return QString::fromLatin1(bytes);
}

QString failReplyText(int result) {
    return QString::number(result);
}

bool isFailReply(const QString& reply) {
    // Compares whole texts: only exactly "-1" or "-2" match, not a reply that starts with them.
    return reply == failReplyText(PRT_OPEN_FAIL) || reply == failReplyText(PRT_SEND_FAIL);
}

bool isBusyCode(int statusCode) {
    return std::find(BusyCodes.begin(), BusyCodes.end(), statusCode) != BusyCodes.end();
}

int convertStatusField(const QString& field, const QString& what) {
    qsizetype pos = 0;
    // One leading sign is allowed; a sign alone fails, since pos then equals the size and
    // allDigits is false.
    if (!field.isEmpty() && (field[0] == u'+' || field[0] == u'-'))
        pos = 1;
    const bool allDigits = pos < field.size() && std::all_of(field.begin() + pos, field.end(),
                                                             [](QChar c) { return c >= u'0' && c <= u'9'; });
    // ok stays false unless toInt succeeds, so a digit string too large for int, such as
    // "99999999999", also throws.
    bool ok = false;
    const int value = allDigits ? field.toInt(&ok, 10) : 0;
    if (!ok)
        throw NotAnInteger(field, what);
    return value;
}

int RStatusReply::StatusCode() const {
    // mid is 0-based, so this takes characters 3-4; a 3-character reply yields one character and a
    // shorter one an empty field, which throws.
    return convertStatusField(mText.mid(2, 2), QStringLiteral("프린터 응답의 상태 코드(3-4번째 문자)"));
}

int RStatusReply::StatusDigit() const {
    return convertStatusField(mText.mid(4, 1), QStringLiteral("프린터 응답의 5번째 문자"));
}

int RStatusReply::RemainCount() const {
    return convertStatusField(mText.mid(5, 4), QStringLiteral("프린터 응답의 남은 매수(6-9번째 문자)"));
}

// Only the conversion error is caught; 0 then stands for a missing or non-numeric code.
int RStatusReply::StatusCodeOrZero() const {
    try {
        return StatusCode();
    } catch (const EConvertError&) {
        return 0;
    }
}

QList<RStatusReply> RStatusReply::records() const {
    QList<RStatusReply> result;
    // A reply of exactly 10 characters is a single reply and gives no records.
    if (mText.size() <= MinLength)
        return result;
    // Rounds to the nearest record: 26 characters give (26+6)/13 = 2, 20 give 2 with a 7-character
    // second record, 19 give 1 and its last 6 characters are dropped.
    const qsizetype count = (mText.size() + RecordLength / 2) / RecordLength;
    for (qsizetype k = 0; k < count; ++k)
        result.append(RStatusReply(mText.mid(k * RecordLength, RecordLength)));
    return result;
}

QString statusCodeText(int statusCode) {
    // Every code in BusyCodes gives "OK", as does 0.
    switch (statusCode) {
    case 0:
    case 2:
    case 5:
    case 27:
    case 29:
    case 40:
    case 41:
    case 60:
        return QStringLiteral("OK");
    case 1:
    case 15:
        return QStringLiteral("[헤드 오픈 에러]");
    case 4:
    case 28:
        return QStringLiteral("[PAUSE Press]");
    case 6:
        return QStringLiteral("[Command Error]");
    case 7:
        return QStringLiteral("[COMMS Error]");
    case 11:
        return QStringLiteral("[PAPER JAM]");
    case 12:
        return QStringLiteral("[CUTTER Error]");
    case 13:
        return QStringLiteral("[용지 없음]");
    case 14:
        return QStringLiteral("[리본 없음]");
    case 17:
        return QStringLiteral("[헤드 Error]");
    case 18:
        return QStringLiteral("[헤드 과열]");
    case 21:
        return QStringLiteral("[리본 Error]");
    case 22:
        return QStringLiteral("[REWIND FULL]");
    case 50:
        return QStringLiteral("[FLASH WRITE Error]");
    case 51:
        return QStringLiteral("[FORMAT Error]");
    case 54:
        return QStringLiteral("[FLASH CARD FULL]");
    case 55:
        return QStringLiteral("[SAVING Error]");
    case 61:
        return QStringLiteral("[RFID WRITE Error]");
    case 62:
        return QStringLiteral("[RFID Error]");
    case 65:
        return QStringLiteral("[RFID CONFIG Error]");
    default:
        return QStringLiteral("NG");
    }
}

void countRecordRfidStatus(int statusCode, int iRow) {
    // The retry number logged is gRfidRetryCnt, which this file never resets, so it keeps rising
    // across rows, unlike the per-job count of followAutomaticStatus.
    if (statusCode == RFID_RETRY_STATUS) {
        ++gRfidErrCnt;
        ++gRfidRetryCnt;
        coreUi().logLine(QString::number(iRow) + QStringLiteral("번째 데이타 RFID 쓰기 에러 : ") +
                         QString::number(gRfidRetryCnt) + QStringLiteral("회"));
    } else if (statusCode == RFID_WRITE_ERROR_STATUS) {
        ++gRfidErrCnt;
    }
}
