/*
 * Records whether a print job was fully written, and turns the printer's replies to a job into log
 * lines and RFID counts. followAutomaticStatus keeps calling receiveNext while the status stays a
 * working one. countReplyRecords walks the records of one multi-record reply. Both raise
 * gRfidErrCnt in the run counters.
 */
#include "PrintJobReplies.h"

#include "CoreUi.h"
#include "PrtStatus.h"
#include "RunCounters.h"

namespace {
// Statuses a printer reports while it is still on the job.
constexpr int kFeedingStatus = 40;
constexpr int kPrintingStatus = 41;
// Touched on the user-interface thread only, like the run counters.
bool gPrintJobWritten = false;
} // namespace

void clearPrintJobWritten() {
    gPrintJobWritten = false;
}

void notePrintJobWritten() {
    gPrintJobWritten = true;
}

bool printJobWritten() {
    return gPrintJobWritten;
}

void followAutomaticStatus(const QString& firstReply, int iRow, const std::function<QString()>& receiveNext) {
    RStatusReply reply(firstReply);
    if (!reply.isValid())
        return;
    coreUi().logLine(QStringLiteral("auto status:") + reply.text());
    int status = reply.StatusCode();
    int count = reply.RemainCount();
    int jobRfidErrors = 0;
    while (true) {
        switch (status) {
        case kFeedingStatus:
            break;
        case kPrintingStatus:
            // A 41 with no labels left means the job is finished, so the reply is not followed
            // further.
            if (count <= 0)
                return;
            break;
        case RFID_RETRY_STATUS:
            ++gRfidErrCnt;
            // jobRfidErrors numbers the retries of this job only for the log line; gRfidErrCnt is
            // the run's total.
            ++jobRfidErrors;
            coreUi().logLine(QString::number(iRow) + QStringLiteral("번째 데이타 RFID 쓰기 에러 : ") +
                             QString::number(jobRfidErrors) + QStringLiteral("회"));
            break;
        case RFID_WRITE_ERROR_STATUS:
            ++gRfidErrCnt;
            return;
        default:
            return;
        }
        // Gives the user interface a turn before the next reply is read.
        coreUi().processMessages();
        reply = RStatusReply(receiveNext());
        if (!reply.isValid())
            return;
        // The tag shows the status of the reply before, since status is replaced only below: a 41
        // then a 40 logs "auto status 41:" with the 40 reply.
        coreUi().logLine(QStringLiteral("auto status %1:").arg(status) + reply.text());
        status = reply.StatusCode();
        count = reply.RemainCount();
    }
}

void countReplyRecords(const QString& reply, int iRow) {
    for (const RStatusReply& record : RStatusReply(reply).records()) {
        coreUi().logLine(QStringLiteral("sMsg:") + record.text());
        countRecordRfidStatus(record.StatusCode(), iRow);
    }
}
