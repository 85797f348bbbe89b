#include "TagRuns.h"

#include "Errors.h"
#include "LogWriter.h"
#include "PrintJobReplies.h"
#include "PrtStatus.h"
#include "RunCounters.h"
#include "TagCodes.h"
#include "TagRecord.h"
#include "UCommon.h"
#include "UPRTOBJ.h"
#include "UPrtFormat.h"
#include "WorkGrid.h"
#include "WorkGridLayout.h"

#include <QDateTime>

using namespace WorkGridCol;

namespace {

const QString kStatusRequest = QStringLiteral("{WS|}");
const QString kMark = QStringLiteral("O");

// Issue, re-issue and test issue, each plain and Ex.
const RunProfile kProfiles[] = {
    {RunKind::Issue, false, "발행 소요 시간_시분초.밀리초:[", "디비 서버에 업데이트 소요 시간_시분초.밀리초:[", "",
     "장 발행요청에 ", "서버에 발행 완료 등록에 실패했습니다."},
    {RunKind::Issue, true, "EX 프린트 발행 소요 시간_시분초.밀리초:[",
     "EX발행 디비 서버에 업데이트 소요 시간_시분초.밀리초:[", "", "장 발행요청에 ",
     "서버에 발행 완료 등록에 실패했습니다."},
    {RunKind::Reissue, false, "재발행 소요 시간_시분초.밀리초:[",
     "디비 서버에 재발행 업데이트 소요 시간_시분초.밀리초:[",
     "디비 서버에 재발행 삭제 프로시저 호출 소요 시간_시분초.밀리초:[", "장 재발행요청에 ",
     "서버에 재발행 완료 등록에 실패했습니다."},
    {RunKind::Reissue, true, "EX 재발행 소요 시간_시분초.밀리초:[",
     "EX 디비 서버에 재발행 업데이트 소요 시간_시분초.밀리초:[",
     "EX)디비 서버에 재발행 삭제 프로시저 호출 소요 시간_시분초.밀리초:[", "장 재발행요청에 ",
     "서버에 재발행 완료 등록에 실패했습니다."},
    {RunKind::TestIssue, false, "테스트발행 소요 시간_시분초.밀리초:[", "", "", "장 발행요청에 ", ""},
    {RunKind::TestIssue, true, "EX)테스트발행 소요 시간_시분초.밀리초:[", "", "", "장 발행요청에 ", ""},
};

// Shown when the old tag of a re-issued row could not be withdrawn.
const QString kRemoveFailure = QStringLiteral("서버에 기존 태그 삭제 등록에 실패했습니다.");
// Shown when a run finds no organisation code to make tag IDs with.
const QString kNoOrganCode =
    QStringLiteral("기관코드를 읽지 못해 태그를 발행할 수 없습니다. 공통코드(SLF001)를 확인하세요.");
// Shown when the organisation code holds a character that would end or split
// the printer commands every tag ID and EPC goes into.
const QString kUnsafeOrganCode = QStringLiteral("기관코드에 프린터 명령에 쓸 수 없는 문자({, |, } 또는 제어 문자)가 "
                                                "있어 태그를 발행할 수 없습니다. 공통코드(SLF001)를 확인하세요.");
// Shown when the stored procedures that report the tags have no schema owner.
const QString kNoProcedureOwner = QStringLiteral(
    "스키마 소유자(DB_OWNER)가 비어 있어 태그를 발행할 수 없습니다. CONFIG.INI의 CONNECTINFO를 확인하세요.");

// Refuses a second run while one is going on, and always lets go, also when
// an exception leaves the run.
class RunGuard {
public:
    explicit RunGuard(RunHost& host) : mHost(host), mEntered(!host.runInProgress()) {
        if (mEntered)
            mHost.setRunInProgress(true);
    }
    ~RunGuard() {
        if (mEntered)
            mHost.setRunInProgress(false);
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
    bool entered() const { return mEntered; }

private:
    RunHost& mHost;
    bool mEntered;
};

// Printed tags that the register did not take: each is named in the daily
// log, so that the operator can find it, and counted for the run's message.
// Those left shown in their rows are remembered across runs until one
// registers them, so that no removal names them.
class UnregisteredPrintReport {
public:
    explicit UnregisteredPrintReport(KnownUnregisteredTagIds& known) : mKnown(known) {}
    void note(const QString& purcSno, const QString& tagId, bool stillShown) {
        ++mCount;
        const QString printed = gTagHeader + tagId;
        // A log that cannot be written leaves the run's message to name it.
        if (!procLog_Write("미등록 태그 - [" + purcSno + "] TAGID:" + printed +
                           QStringLiteral(" : 출력되었으나 서버에 등록되지 않았습니다.")))
            mUnlogged.append(printed);
        if (stillShown)
            mKnown.addPrinted(tagId);
    }
    KnownUnregisteredTagIds& known() { return mKnown; }
    int count() const { return mCount; }
    // The line of the run's message; empty when every printed tag was registered.
    QString messageLine() const { return mCount > 0 ? unregisteredTagsLine(mCount, mUnlogged) : QString(); }

private:
    KnownUnregisteredTagIds& mKnown;
    int mCount = 0;
    QStringList mUnlogged;
};

// The row in hand, from the run's first change to it until it ends, however
// it ends (done, a stop, a refused value, an exception). Whether its job was
// written is what the connection recorded, not how the print call ended: a
// reply that cannot be read raises after the whole job reached the printer.
// When the row ends without its tag registered, the row is left showing what
// the register holds, and a printed tag is named as not registered:
// - no job written: nothing was printed; the row keeps its TAG ID and mark;
// - a test issue that wrote a new TAG ID into the row leaves it there, known
//   as a test TAG ID, which no real issue keeps and no removal names;
// - a re-issue whose old tag was not withdrawn shows it again (the register
//   still holds it, and the next re-issue withdraws it); once it was, the new
//   tag is not shown either, so that no later removal names a TAG ID the
//   register never held;
// - an issue that printed the row's registered TAG ID again shows it again;
//   any other issue keeps what the run left: the printed TAG ID stays when
//   the run ended on an exception, and the next issue prints and registers it.
//   A re-issue of that row withdraws nothing, as the register never held it.
class RowGuard {
public:
    RowGuard(TStringGrid& grid, int row, RunKind kind, UnregisteredPrintReport& unregistered)
        : mGrid(grid), mRow(row), mKind(kind), mUnregistered(unregistered), mTagId(grid.Cells(TagId, row)),
          mIssued(grid.Cells(Issued, row)), mShowsTestTag(unregistered.known().isTest(row, mTagId)),
          mShowsRegisteredTag(!Trim(mTagId).isEmpty() && !unregistered.known().isUnregistered(row, mTagId)),
          mOldTagHeld(kind == RunKind::Reissue && mShowsRegisteredTag) {}
    ~RowGuard() {
        try {
            settle();
        } catch (...) {
            // A destructor may run while an exception leaves the run.
        }
    }
    RowGuard(const RowGuard&) = delete;
    RowGuard& operator=(const RowGuard&) = delete;

    // The register does not hold the row's TAG ID for its item: nothing of
    // it is to be withdrawn or shown again.
    void notHeldByRegister() {
        mShowsRegisteredTag = false;
        mOldTagHeld = false;
    }

    // Right before the job is sent, with the row's TAG ID as the job carries it.
    void sending() {
        clearPrintJobWritten();
        mSentTagId = mGrid.Cells(TagId, mRow);
        mSending = true;
    }
    bool jobWritten() const { return mSending && printJobWritten(); }
    void oldTagWithdrawn() { mOldTagHeld = false; }
    void registered() {
        mRegistered = true;
        mUnregistered.known().registered(mRow, mSentTagId);
    }
    // Leaves the row as the register has it; once only. Called before a
    // message about the row, so that the grid behind it is already right.
    void settle() {
        if (mSettled)
            return;
        mSettled = true;
        if (!jobWritten()) {
            restore();
            return;
        }
        if (mKind == RunKind::TestIssue) {
            if (Trim(mTagId).isEmpty() && mGrid.Cells(TagId, mRow) == mSentTagId)
                mUnregistered.known().addTest(mRow, mSentTagId);
            return;
        }
        mUnregistered.known().realTagPrinted(mRow);
        if (mRegistered)
            return;
        // An issue of a row showing a registered TAG ID prints it again: the
        // register still holds it, whatever the report said.
        if (mShowsRegisteredTag && mSentTagId == mTagId) {
            restore();
            return;
        }
        if (mKind == RunKind::Reissue) {
            if (mOldTagHeld) {
                restore();
            } else {
                mGrid.SetCells(TagId, mRow, QString());
                mGrid.SetCells(Issued, mRow, QString());
            }
        }
        mUnregistered.note(mGrid.Cells(PurcSno, mRow), mSentTagId, mGrid.Cells(TagId, mRow) == mSentTagId);
    }
    const QString& tagId() const { return mTagId; }
    // Whether the row came with a TAG ID that a test issue wrote there.
    bool showsTestTag() const { return mShowsTestTag; }
    // Whether the row came with a TAG ID that the register holds, as far as
    // this window knows: not one that a run printed and left unregistered,
    // nor one that a test issue wrote.
    bool showsRegisteredTag() const { return mShowsRegisteredTag; }
    bool wasIssued() const { return !mIssued.isEmpty(); }

private:
    void restore() {
        mGrid.SetCells(TagId, mRow, mTagId);
        mGrid.SetCells(Issued, mRow, mIssued);
    }

    TStringGrid& mGrid;
    int mRow;
    RunKind mKind;
    UnregisteredPrintReport& mUnregistered;
    QString mTagId;
    QString mIssued;
    bool mShowsTestTag;
    bool mShowsRegisteredTag;
    bool mOldTagHeld;
    QString mSentTagId;
    bool mSending = false;
    bool mRegistered = false;
    bool mSettled = false;
};

// The TAG IDs the register holds for the item of row; a shown TAG ID that
// is not one of them is logged, as no removal names it.
QStringList heldForRow(RunHost& host, int row, const QString& shownTagId) {
    const QString purcSno = host.workGrid().Cells(PurcSno, row);
    const QStringList held = host.registeredTagIds(purcSno);
    if (!held.contains(shownTagId))
        procLog_Write(tagNotHeldLogLine(QStringLiteral("삭제 요청 안 함"), purcSno, shownTagId));
    return held;
}

bool registerHolds(RunHost& host, int row, const QString& shownTagId) {
    return heldForRow(host, row, shownTagId).contains(shownTagId);
}

void logTiming(const char* prefix, const QDateTime& since) {
    procLog_Write(QString::fromUtf8(prefix) + GetTime(since.msecsTo(QDateTime::currentDateTime())) + "]");
}

// One run over the ticked rows.
class IssueRun {
public:
    IssueRun(RunHost& host, const RunProfile& profile, LogFailureBatch& lostLogLines)
        : mHost(host), mGrid(host.workGrid()), mProfile(profile), mLostLogLines(lostLogLines) {}

    void run();

private:
    enum class RowResult { Done, Stop };

    // Why no tag of this run can be made at all; empty when it may start.
    QString startRefusal();
    void walkRows();
    RowResult issueRow(int row);
    // The database report of a printed tag and, when it went through, the
    // row's marks.
    RowResult reportTag(int row, RowGuard& guard);
    // The detail timing line of the print and the start of the next step.
    void logPrintTiming() {
        if (!mHost.detailLog())
            return;
        logTiming(mProfile.printTiming, gStartTime);
        gStartTime = QDateTime::currentDateTime();
    }
    RowResult reissueRow(int row);
    RowResult testIssueRow(int row);

    int statusCheck(int row) {
        mLastStatus = mProfile.ex ? TPrtObj::OutPutStatusCheckEx(kStatusRequest, row, true)
                                  : TPrtObj::OutPutStatusCheck(kStatusRequest, row, true);
        return mLastStatus;
    }
    // Builds and sends the tag's print job; true when it was written. A row
    // value that cannot be printed is shown and sends nothing. A job that
    // never left (no connection, a failed write) counts like a printer that
    // is not ready afterwards. Any job that was written may have been
    // printed, whatever its result says (a reply too short to read gives
    // PRT_SEND_FAIL too): the second status check judges it.
    bool printTag(int mode, int row, RowGuard& guard) {
        QString text;
        try {
            text = mHost.procMake_PrintCmd(mode, row, mFirstTag);
        } catch (const ERefusedRowValue& refused) {
            mHost.showNotice(refused.message());
            return false;
        }
        guard.sending();
        const int result = mProfile.ex ? TPrtObj::OutPutPrintEx(text, row, true)
                                       : TPrtObj::OutPutPrint(text, row, true);
        mFirstTag = false;
        if (result == PRT_OPEN_FAIL || !guard.jobWritten()) {
            mLastStatus = 0;
            return false;
        }
        return true;
    }
    void markDone(int row) {
        mGrid.SetCells(Issued, row, kMark);
        mGrid.SetCells(Processed, row, kMark);
        mGrid.SetChecked(row, false);
    }
    void completeRow(int row) {
        mHost.setProgressPosition(mHost.progressPosition() + 1);
        mHost.setCurrentRow(row);
        ++gIssueOkCnt;
    }
    void clearTag(int row, bool alsoIssued) {
        mGrid.SetCells(TagId, row, QString());
        if (alsoIssued)
            mGrid.SetCells(Issued, row, QString());
    }

    RunHost& mHost;
    TStringGrid& mGrid;
    const RunProfile& mProfile;
    LogFailureBatch& mLostLogLines;
    bool mFirstTag = true;
    int mLastStatus = 0;
    UnregisteredPrintReport mUnregistered{mHost.knownUnregistered()};
};

void IssueRun::run() {
    const int requested = mGrid.CheckedCount();
    mHost.setProgressMax(requested);
    if (mProfile.kind == RunKind::TestIssue) {
        mHost.setProgressPosition(0);
        if (requested > TEST_ISSUE_LIMIT) {
            mHost.showNotice(QStringLiteral("테스트 발행은 10건 이하만 가능합니다."));
            return;
        }
    }
    if (requested == 0) {
        mHost.showNotice(QStringLiteral("출력 할 대상이 없습니다."));
        return;
    }
    // Only the two layouts exist; refuse before anything is drawn or sent.
    mHost.checkTagForm();
    if (const QString refusal = startRefusal(); !refusal.isEmpty()) {
        mHost.showNotice(refusal);
        return;
    }

    mHost.setProgressPosition(0);
    gIssueOkCnt = 0;
    gRfidErrCnt = 0;
    try {
        walkRows();
    } catch (EAppError& error) {
        // The run ends here without its final message: the error's box says it.
        if (const QString line = mUnregistered.messageLine(); !line.isEmpty())
            error.addLine(line);
        throw;
    }

    mHost.autoSizeGrid();
    mHost.setCurrentRow(1);
    QString message =
        runFinalMessage(mProfile, mHost.progressMax(), gIssueOkCnt, gRfidErrCnt, mLastStatus == PRT_OK);
    if (const QString line = mUnregistered.messageLine(); !line.isEmpty())
        message += u'\n' + line;
    // The run's message comes last: what it says of the tags holds also
    // for what the log lost.
    mLostLogLines.report();
    mHost.showNotice(message);
}

QString IssueRun::startRefusal() {
    if (!mHost.organCodeReady())
        return kNoOrganCode;
    if (!IsCommandSafe(mHost.organCode()))
        return kUnsafeOrganCode;
    if (mProfile.kind != RunKind::TestIssue && !mHost.procedureOwnerSet())
        return kNoProcedureOwner;
    return {};
}

void IssueRun::walkRows() {
    int met = 0;
    const int rowCount = mGrid.RowCount();
    for (int row = 1; row < rowCount; ++row) {
        if (!mGrid.IsChecked(row))
            continue;
        ++met;
        if (mHost.progressMax() < met)
            break;
        RowResult result = RowResult::Stop;
        switch (mProfile.kind) {
        case RunKind::Issue: result = issueRow(row); break;
        case RunKind::Reissue: result = reissueRow(row); break;
        case RunKind::TestIssue: result = testIssueRow(row); break;
        }
        if (result == RowResult::Stop)
            break;
    }
}

IssueRun::RowResult IssueRun::issueRow(int row) {
    if (statusCheck(row) != PRT_OK)
        return RowResult::Stop;
    RowGuard guard(mGrid, row, mProfile.kind, mUnregistered);
    // A test tag's serial is the row number, which the sequence may give
    // another item: the real tag gets a serial of its own.
    if (guard.showsTestTag())
        clearTag(row, false);
    if (mHost.detailLog())
        gStartTime = QDateTime::currentDateTime();

    if (!printTag(ISSUE_MODE_REAL, row, guard))
        return RowResult::Stop;
    statusCheck(row);
    logPrintTiming();
    if (mLastStatus != PRT_OK) {
        if (!guard.wasIssued())
            clearTag(row, true);
        return RowResult::Stop;
    }
    return reportTag(row, guard);
}

IssueRun::RowResult IssueRun::reissueRow(int row) {
    if (statusCheck(row) != PRT_OK)
        return RowResult::Stop;
    RowGuard guard(mGrid, row, mProfile.kind, mUnregistered);
    QString oldTagId;
    QString oldPurcSno;
    if (!Trim(guard.tagId()).isEmpty()) {
        if (guard.showsRegisteredTag()) {
            if (registerHolds(mHost, row, guard.tagId())) {
                oldTagId = gTagHeader + guard.tagId();
                oldPurcSno = mGrid.Cells(PurcSno, row);
            } else {
                guard.notHeldByRegister();
            }
        }
        clearTag(row, true);
    }
    if (mHost.detailLog())
        gStartTime = QDateTime::currentDateTime();

    if (!printTag(ISSUE_MODE_REAL, row, guard))
        return RowResult::Stop;
    if (!oldTagId.isEmpty()) {
        if (mHost.detailLog())
            gRemoveTime = QDateTime::currentDateTime();
        if (!mHost.funSP_TagRemoveId(oldTagId, oldPurcSno, QStringLiteral("REPRINT"))) {
            // The old tag is still registered: the row shows it again.
            guard.settle();
            mHost.showNotice(kRemoveFailure);
            return RowResult::Stop;
        }
        guard.oldTagWithdrawn();
        if (mHost.detailLog())
            logTiming(mProfile.removeTiming, gRemoveTime);
    }
    statusCheck(row);
    logPrintTiming();
    if (mLastStatus != PRT_OK) {
        clearTag(row, false);
        return RowResult::Stop;
    }
    return reportTag(row, guard);
}

IssueRun::RowResult IssueRun::reportTag(int row, RowGuard& guard) {
    if (!mHost.funSP_TagPrint(row)) {
        clearTag(row, true);
        guard.settle();
        mHost.showNotice(QString::fromUtf8(mProfile.reportFailure));
        return RowResult::Stop;
    }
    guard.registered();
    markDone(row);
    if (mHost.detailLog())
        logTiming(mProfile.updateTiming, gStartTime);
    completeRow(row);
    return RowResult::Done;
}

IssueRun::RowResult IssueRun::testIssueRow(int row) {
    gStartTime = QDateTime::currentDateTime();
    if (statusCheck(row) != PRT_OK)
        return RowResult::Stop;
    RowGuard guard(mGrid, row, mProfile.kind, mUnregistered);
    if (!printTag(ISSUE_MODE_TEST, row, guard))
        return RowResult::Stop;
    statusCheck(row);
    logTiming(mProfile.printTiming, gStartTime);
    if (mLastStatus != PRT_OK) {
        if (!guard.wasIssued())
            clearTag(row, false);
        return RowResult::Stop;
    }
    markDone(row);
    completeRow(row);
    return RowResult::Done;
}

} // namespace

const RunProfile& runProfile(RunKind kind, bool ex) {
    for (const RunProfile& profile : kProfiles)
        if (profile.kind == kind && profile.ex == ex)
            return profile;
    return kProfiles[0];
}

QString runFinalMessage(const RunProfile& profile, int requested, int done, int rfidErrors, bool lastCheckReady) {
    QString text = QStringLiteral("전체 ") + QString::number(requested) + QString::fromUtf8(profile.requestWord) +
                   QString::number(done) + QStringLiteral("장 성공");
    if (lastCheckReady && rfidErrors > 0)
        text += QStringLiteral(",") + QString::number(rfidErrors) + QStringLiteral("장 에러");
    return text;
}

QString tagNotHeldLogLine(const QString& action, const QString& purcSno, const QString& tagId) {
    return action + QStringLiteral(" - [") + purcSno + QStringLiteral("] TAGID:") + gTagHeader + tagId +
           QStringLiteral(" : 서버에 이 물품의 태그로 등록되어 있지 않습니다.");
}

QString unregisteredTagsLine(int count, const QStringList& unloggedTagIds) {
    QString where = QStringLiteral("태그 ID는 로그 파일에 있습니다");
    if (!unloggedTagIds.isEmpty()) {
        where = QStringLiteral("로그 파일에 기록하지 못한 태그 ID: ") + unloggedTagIds.join(QStringLiteral(", "));
        if (unloggedTagIds.size() < count)
            where += QStringLiteral("; 나머지 태그 ID는 로그 파일에 있습니다");
    }
    return QStringLiteral("출력되었으나 서버에 등록되지 않은 태그 ") + QString::number(count) + QStringLiteral("장 (") +
           where + QStringLiteral(")");
}

namespace {

void markDeleted(TStringGrid& grid, int row) {
    grid.SetCells(TagId, row, QString());
    grid.SetCells(Issued, row, QString());
    grid.SetCells(Processed, row, kMark);
    grid.SetChecked(row, false);
}

// Withdraws the TAG ID that row shows, when the register holds it for the
// row's item. One that a run printed but could not register, or that a test
// issue wrote, or that the register holds for no item or another one, has
// nothing to withdraw: the row shows what the register holds for its item
// instead, and stays ticked when that is a TAG ID, for the next deletion.
void deleteRowTag(RunHost& host, int row, const QString& tagId) {
    TStringGrid& grid = host.workGrid();
    if (host.knownUnregistered().forget(row, tagId)) {
        markDeleted(grid, row);
        return;
    }
    const QStringList held = heldForRow(host, row, tagId);
    if (held.contains(tagId)) {
        if (host.funSP_TagRemove(row, QStringLiteral("DELETE")))
            markDeleted(grid, row);
    } else if (held.isEmpty()) {
        markDeleted(grid, row);
    } else {
        grid.SetCells(TagId, row, held.first());
        grid.SetCells(Issued, row, kMark);
    }
}

// The tag deletion over the ticked rows.
void deleteTickedTags(RunHost& host) {
    TStringGrid& grid = host.workGrid();
    const int requested = grid.CheckedCount();
    host.setProgressMax(requested);
    if (requested == 0) {
        host.showNotice(QStringLiteral("삭제 할 대상이 없습니다."));
        return;
    }
    host.setProgressPosition(0);
    gRfidErrCnt = 0;
    gIssueOkCnt = 0;
    const int rowCount = grid.RowCount();
    for (int row = 1; row < rowCount; ++row) {
        if (!grid.IsChecked(row))
            continue;
        const QString tagId = grid.Cells(TagId, row);
        if (!Trim(tagId).isEmpty())
            deleteRowTag(host, row, tagId);
        host.setProgressPosition(host.progressPosition() + 1);
        host.setCurrentRow(row);
    }
}

} // namespace

void runTagIssue(RunHost& host, RunKind kind, bool ex) {
    RunGuard guard(host);
    if (!guard.entered())
        return;
    tellingLostLogLines([&](LogFailureBatch& lost) { IssueRun(host, runProfile(kind, ex), lost).run(); });
}

void runTagDelete(RunHost& host) {
    RunGuard guard(host);
    if (!guard.entered())
        return;
    tellingLostLogLines([&](LogFailureBatch&) { deleteTickedTags(host); });
}
