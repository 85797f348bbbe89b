#include "UPRTOBJ.h"

#include "Clock.h"
#include "CoreUi.h"
#include "PrintJobReplies.h"
#include "PrinterLink.h"
#include "PrtStatus.h"

#include <optional>
#include <utility>

namespace {

constexpr int kPollWaitMs = 100;
constexpr int kRepeats = 3;
constexpr int kTestQueries = 1001;
constexpr int kTestWaitMs = 50;

void logLine(const QString& line) {
    coreUi().logLine(line);
}

QString invalidReplyMessage(const QString& reply) {
    return QStringLiteral("잘못된 정보가 수신되었습니다. [") + reply + QStringLiteral("]");
}

// The window events that the core lets run while it waits must not start a
// second printer operation: the connections are not made to overlap. Runs
// operation unless one is under way; then logs it and gives busyResult.
bool gPrinterOperationRunning = false;

template <typename Operation> int whenPrinterFree(int busyResult, const Operation& operation) {
    if (gPrinterOperationRunning) {
        logLine(QStringLiteral("프린터 작업이 진행 중이어서 요청을 무시합니다."));
        return busyResult;
    }
    gPrinterOperationRunning = true;
    struct Release {
        ~Release() { gPrinterOperationRunning = false; }
    } release;
    return operation();
}

// While one exists, the first message box is shown and later ones are not;
// log lines and window events pass as ever.
class FirstMessageOnly final : public CoreUi {
public:
    FirstMessageOnly() : mUi(coreUi()) { setCoreUi(this); }
    ~FirstMessageOnly() override { setCoreUi(&mUi); }
    FirstMessageOnly(const FirstMessageOnly&) = delete;
    FirstMessageOnly& operator=(const FirstMessageOnly&) = delete;

    void showMessage(const QString& text) override {
        if (!std::exchange(mShown, true))
            mUi.showMessage(text);
    }
    void logLine(const QString& message) override { mUi.logLine(message); }
    void processMessages() override { mUi.processMessages(); }
    bool shown() const { return mShown; }

private:
    CoreUi& mUi;
    bool mShown = false;
};

// The log texts of one stage of the single-reply status check.
struct PollStage {
    QString pollLog;      // after each poll
    QString repeatPrefix; // before the number of each repeat
    QString invalidLog;   // before the reply that stayed invalid
};

const PollStage kFirstReply{QString(), QStringLiteral("status check start: 재시도 결과 : "),
                            QStringLiteral("status start : 잘못된 정보가 수신되었습니다. [")};
const PollStage kWhileZero{QStringLiteral("while:0:"), QStringLiteral("while:0 재시도 결과 : "),
                           QStringLiteral("while:0 잘못된 정보가 수신되었습니다. [")};
const PollStage kWhileBusy{QStringLiteral("while:2 [2, 5, 27, 29, 40, 41, 60]:"),
                           QStringLiteral("while:2 재시도 결과 : "),
                           QStringLiteral("while:2 잘못된 정보가 수신되었습니다. [")};

// Asks again up to three times after a reply too short to be a status reply.
// False when the check is over: a connection failure, or a reply that stayed
// invalid (shown and logged).
bool repeatShortReply(const PollStage& stage, const QString& iTxt, QString& reply) {
    for (int n = 0; n < kRepeats; ++n) {
        rfid::clock::sleepMs(kPollWaitMs);
        reply = printer_link::statusQuery(iTxt);
        logLine(stage.repeatPrefix + QString::number(n) + QStringLiteral(" [") + reply + QStringLiteral("]"));
        if (isFailReply(reply))
            return false;
        if (reply.size() > RStatusReply::MinLength)
            break;
    }
    if (RStatusReply(reply).isValid())
        return true;
    logLine(stage.invalidLog + reply + QStringLiteral("]"));
    coreUi().showMessage(invalidReplyMessage(reply));
    return false;
}

// The verdict on the last status: 1 ready, 0 an error status (logged, and
// shown when it has a text of its own). Without bMsg nothing is judged.
int judgeStatus(int statusCode, int iRow, bool bMsg) {
    if (!bMsg)
        return PRT_OK;
    const QString name = TPrtObj::funGet_ErrorName(statusCode);
    if (name == QStringLiteral("OK"))
        return PRT_OK;
    logLine(QString::number(iRow) + QStringLiteral("번째 데이타 에러 :") + name);
    if (name != QStringLiteral("NG"))
        coreUi().showMessage(name);
    return 0;
}

const PollStage* stageToPollAgain(int statusCode, int remainCount) {
    if (statusCode == 0)
        return remainCount > 0 ? &kWhileZero : nullptr;
    return isBusyCode(statusCode) ? &kWhileBusy : nullptr;
}

int singleStatusCheck(const QString& iTxt, int iRow, bool bMsg) {
    QString reply = printer_link::statusQuery(iTxt);
    if (isFailReply(reply))
        return 0;
    if (!RStatusReply(reply).isValid() && !repeatShortReply(kFirstReply, iTxt, reply))
        return 0;
    int status = RStatusReply(reply).StatusCode();
    int count = RStatusReply(reply).RemainCount();
    logLine(QStringLiteral("status[break]:") + reply);
    while (true) {
        const bool done = status == 0 && count <= 0;
        const PollStage* stage = done ? nullptr : stageToPollAgain(status, count);
        if (!stage) {
            if (!done)
                logLine(QStringLiteral("while: else:") + reply);
            break;
        }
        coreUi().processMessages();
        rfid::clock::sleepMs(kPollWaitMs);
        reply = printer_link::statusQuery(iTxt);
        if (!RStatusReply(reply).isValid() && !repeatShortReply(*stage, iTxt, reply))
            return 0;
        status = RStatusReply(reply).StatusCode();
        count = RStatusReply(reply).RemainCount();
        logLine(stage->pollLog + reply);
    }
    return judgeStatus(status, iRow, bMsg);
}

struct RecordsVerdict {
    int statusCode;
    int remainCount;
};

// Reads every record of a multi-record reply, counting its RFID errors; the
// last record's status and count decide.
RecordsVerdict readStatusRecords(const QString& reply, int iRow) {
    RecordsVerdict last{0, 0};
    for (const RStatusReply& record : RStatusReply(reply).records()) {
        logLine(QStringLiteral("sMsg:") + record.text());
        last.statusCode = record.StatusCode();
        record.StatusDigit();
        last.remainCount = record.RemainCount();
        countRecordRfidStatus(last.statusCode, iRow);
    }
    return last;
}

int multiRecordStatusCheck(const QString& iTxt, int iRow, bool bMsg) {
    QString reply = printer_link::statusQueryEx(iTxt);
    std::optional<int> statusCode;
    int invalidRepeats = 0;
    while (true) {
        coreUi().processMessages();
        logLine(QStringLiteral("sResult:") + reply);
        if (isFailReply(reply)) {
            statusCode = reply.toInt();
            break;
        }
        if (reply.size() <= RStatusReply::MinLength) {
            // A reply that holds no record is asked again, but not forever.
            if (invalidRepeats == kRepeats) {
                logLine(invalidReplyMessage(reply));
                coreUi().showMessage(invalidReplyMessage(reply));
                return 0;
            }
            ++invalidRepeats;
            rfid::clock::sleepMs(kPollWaitMs);
            reply = printer_link::statusQueryEx(iTxt);
            continue;
        }
        invalidRepeats = 0;
        const RecordsVerdict verdict = readStatusRecords(reply, iRow);
        statusCode = verdict.statusCode;
        QString pollLog;
        if (verdict.statusCode == 0 && verdict.remainCount <= 0)
            break;
        if (verdict.statusCode == 0)
            pollLog = QStringLiteral("status[0]:");
        else if (isBusyCode(verdict.statusCode))
            pollLog = QStringLiteral("status[2, 5, 27, 29, 40, 41, 60]:");
        else {
            logLine(QStringLiteral("status[break]:") + reply);
            break;
        }
        rfid::clock::sleepMs(kPollWaitMs);
        reply = printer_link::statusQueryEx(iTxt);
        logLine(pollLog + reply);
    }
    return judgeStatus(*statusCode, iRow, bMsg);
}

} // namespace

QString TPrtObj::funGet_ErrorName(int pValue) {
    return statusCodeText(pValue);
}

int TPrtObj::OutPut(const QString& iTxt, bool bMsg) {
    return whenPrinterFree(PRT_OPEN_FAIL, [&] {
        const int code = printer_link::output(iTxt);
        if (!bMsg)
            return PRT_OK;
        const QString name = funGet_ErrorName(code);
        if (name == QStringLiteral("OK"))
            return PRT_OK;
        if (name != QStringLiteral("NG"))
            coreUi().showMessage(name);
        // Callers take 1 for done; status 1 is the head-open error.
        return code == PRT_OK ? 0 : code;
    });
}

int TPrtObj::OutPutPrint(const QString& iTxt, int iRow, bool /*bMsg*/) {
    return whenPrinterFree(PRT_OPEN_FAIL, [&] {
        clearPrintJobWritten();
        return printer_link::print(iTxt, iRow);
    });
}

int TPrtObj::OutPutStatusCheck(const QString& iTxt, int iRow, bool bMsg) {
    return whenPrinterFree(0, [&] { return singleStatusCheck(iTxt, iRow, bMsg); });
}

int TPrtObj::OutPutPrintEx(const QString& iTxt, int iRow, bool /*bMsg*/) {
    return whenPrinterFree(PRT_OPEN_FAIL, [&] {
        clearPrintJobWritten();
        return printer_link::printEx(iTxt, iRow);
    });
}

int TPrtObj::OutPutStatusCheckEx(const QString& iTxt, int iRow, bool bMsg) {
    return whenPrinterFree(0, [&] { return multiRecordStatusCheck(iTxt, iRow, bMsg); });
}

int TPrtObj::OutPutStatusCheckTest(const QString& iTxt, bool /*bMsg*/) {
    return whenPrinterFree(0, [&] {
        // A thousand queries of a printer that cannot be reached would each
        // show the same box: the operator sees the first, and no more.
        QString reply;
        bool told = false;
        {
            const FirstMessageOnly firstOnly;
            for (int query = 0; query < kTestQueries; ++query) {
                reply = printer_link::statusQuery(iTxt);
                rfid::clock::sleepMs(kTestWaitMs);
            }
            told = firstOnly.shown();
        }
        if (RStatusReply(reply).isValid())
            return PRT_OK;
        if (!told)
            coreUi().showMessage(QStringLiteral("프린터로부터 수신 정보가 없습니다. "));
        return 0;
    });
}
