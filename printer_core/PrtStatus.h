#pragma once
// The printer's status reply, the results every printer operation gives, the
// busy statuses and the status texts. Shared by the printer front and the
// TCP/IP, serial and USB connections.
//
// Replies are decoded one character per byte, so every length and position
// below counts bytes of what the printer sent.
#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

// A reply's bytes as text, one character per byte, so that lengths and
// positions of the reply count bytes whatever the printer sent.
QString decodeReplyBytes(const QByteArray& bytes);

// Results of the printer operations.
constexpr int PRT_OK = 1;
constexpr int PRT_OPEN_FAIL = -1; // not opened: ping, connect, port or device failed
constexpr int PRT_SEND_FAIL = -2; // the command was not sent or the reply not read

// Operations that return the reply text give the failure results as texts.
QString failReplyText(int result);
// True for "-1" and "-2".
bool isFailReply(const QString& reply);

// Statuses during which the printer is still working and is asked again.
constexpr std::array<int, 7> BusyCodes{2, 5, 27, 29, 40, 41, 60};
bool isBusyCode(int statusCode);

// RFID write errors: 60 is a write the printer retries, 61 a failed write.
constexpr int RFID_RETRY_STATUS = 60;
constexpr int RFID_WRITE_ERROR_STATUS = 61;

// One status reply as text, characters counted from 1:
//   1-2 not read, 3-4 StatusCode, 5 one digit, 6-9 RemainCount, 10-13 not read.
// The converting readers throw EConvertError for a field that is not a
// decimal number (an empty or missing one included).
class RStatusReply {
public:
    // Shortest text that counts as a status reply.
    static constexpr int MinLength = 10;
    // Length of one record of a multi-record reply.
    static constexpr int RecordLength = 13;

    RStatusReply() = default;
    explicit RStatusReply(QString text) : mText(std::move(text)) {}

    const QString& text() const { return mText; }

    // The single-reply paths take a reply of at least 10 characters.
    bool isValid() const { return mText.size() >= MinLength; }

    int StatusCode() const;  // characters 3-4, converted
    int StatusDigit() const; // character 5, converted (its value is not used)
    int RemainCount() const; // characters 6-9, converted
    // The connections' single-command reading: characters 3-4, 0 when they
    // are missing or not a number.
    int StatusCodeOrZero() const;

    // Multi-record reading: only a reply of more than 10 characters holds
    // records; it is cut into (length + 6) div 13 records of 13 characters,
    // the last one possibly shorter.
    QList<RStatusReply> records() const;

private:
    QString mText;
};

// The platform's text-to-integer conversion as status fields use it: an
// optional sign and decimal digits, nothing else. Throws EConvertError, which
// names the field by what.
int convertStatusField(const QString& field, const QString& what = QString());

// The status text of a status code: "OK" for ready and busy statuses, a
// bracketed error text for the named errors, "NG" for everything else and
// every negative value.
QString statusCodeText(int statusCode);

// Counts one status report of a multi-record reply in the run counters:
// 60 raises gRfidErrCnt and gRfidRetryCnt and logs the retry of grid row iRow,
// 61 raises gRfidErrCnt.
void countRecordRfidStatus(int statusCode, int iRow);
