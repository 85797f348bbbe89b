#pragma once
// The issuing runs: issue, re-issue and test issue, each on the printer front's
// ordinary operations or on its multi-record (Ex) twins. One engine walks the
// ticked rows; a small table says what differs between the six runs.
#include "Errors.h"
#include "KnownUnregisteredTagIds.h"

#include <QString>
#include <QStringList>

class TStringGrid;

enum class RunKind { Issue, Reissue, TestIssue };

// What differs between the runs: the printer operations and the texts.
struct RunProfile {
    RunKind kind;
    bool ex;                    // B-EX4T: the multi-record operations
    const char* printTiming;    // after the print job and second status check
    const char* updateTiming;   // after the database report (none for a test)
    const char* removeTiming;   // after the re-issue's removal call
    const char* requestWord;    // "장 발행요청에 " or "장 재발행요청에 "
    const char* reportFailure;  // when the database refused the tag
};

const RunProfile& runProfile(RunKind kind, bool ex);

// A value of the row in hand that no tag can be printed with, named by its
// grid column and row. Raised by RunHost::procMake_PrintCmd before it changes
// the row or draws a serial; the run shows it, leaves the row as it was and
// ends with its final message.
class ERefusedRowValue : public EAppError {
public:
    using EAppError::EAppError;
};

// What a run needs of the main window.
class RunHost {
public:
    virtual ~RunHost() = default;
    virtual TStringGrid& workGrid() = 0;
    virtual int progressMax() const = 0;
    virtual void setProgressMax(int max) = 0;
    virtual void setProgressPosition(int position) = 0;
    virtual int progressPosition() const = 0;
    virtual void setCurrentRow(int row) = 0;
    virtual void autoSizeGrid() = 0;
    virtual void showNotice(const QString& text) = 0;
    virtual bool detailLog() const = 0;
    // The tag's command text; leaves the TAG ID in column 2. Throws
    // ERefusedRowValue for a row value that cannot be printed.
    virtual QString procMake_PrintCmd(int iMode, int iRow, bool bSetup) = 0;
    virtual bool funSP_TagPrint(int iRow) = 0;
    virtual bool funSP_TagRemove(int iRow, const QString& reason) = 0;
    virtual bool funSP_TagRemoveId(const QString& tagIdWithHeader, const QString& purcSno,
                                   const QString& reason) = 0;
    // Throws EAppError when the tag form names no layout (only the label form
    // and the hang tag exist).
    virtual void checkTagForm() const = 0;
    // Every tag ID and EPC begins with the organisation code. Reads it again
    // when it is missing (its reading at start may have failed); false when
    // there is still none.
    virtual bool organCodeReady() = 0;
    virtual QString organCode() const = 0;
    // The TAG IDs (without the tag header) that the register holds for the
    // item of purchase serial purcSno. A removal names only one of them: a
    // loaded list may show a TAG ID that the register has since given
    // another item, or a test tag's.
    virtual QStringList registeredTagIds(const QString& purcSno) = 0;
    // Whether the stored procedures have a schema owner to be called under.
    virtual bool procedureOwnerSet() const = 0;
    // Set for the whole length of a run: new runs and grid changes are
    // refused then, so the grid is never replaced under a running run.
    virtual bool runInProgress() const = 0;
    virtual void setRunInProgress(bool running) = 0;
    // TAG IDs the grid shows that the register does not hold: those a run of
    // this window printed and left in their rows (a run that ends on an error
    // keeps the printed TAG ID, so that the next issue prints and registers
    // that same ID), and those its test issues wrote. The runs keep them from
    // one run to the next; no removal names such an ID, and a real issue
    // draws a new serial for a row that shows a test TAG ID.
    virtual KnownUnregisteredTagIds& knownUnregistered() = 0;
};

// Test issues print at most this many rows.
constexpr int TEST_ISSUE_LIMIT = 10;

// Runs one issuing run over the ticked rows. Exceptions from the record
// builder, the printer's replies or the procedure preparation leave the run
// without its end steps; the error then carries a line that counts the
// printed tags the register did not take, when there were any. Each such tag
// is named in the daily log, or in that line when the log cannot be written.
// The log lines a run cannot write are told in one box at its end.
void runTagIssue(RunHost& host, RunKind kind, bool ex);

// The tag deletion over the ticked rows, reason "DELETE". A row whose TAG ID
// the register does not hold for its item (knownUnregistered() knows some
// such without asking) makes no removal call: the row then shows what the
// register holds for the item, and stays ticked when that is another TAG ID.
void runTagDelete(RunHost& host);

// The final message of a run.
QString runFinalMessage(const RunProfile& profile, int requested, int done, int rfidErrors,
                        bool lastCheckReady);

// The log line of a TAG ID that a row shows but the register does not hold
// for the row's item, saying what was done instead (action).
QString tagNotHeldLogLine(const QString& action, const QString& purcSno, const QString& tagId);

// The line a run's message gets when count printed tags were not registered:
// where their TAG IDs are, naming those that the daily log could not take.
QString unregisteredTagsLine(int count, const QStringList& unloggedTagIds);
