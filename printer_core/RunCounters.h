#pragma once
// Run state shared by the issuing runs and the printer connections. The
// connections raise the RFID counters as they meet RFID error statuses; the
// runs reset and report them. Touched on the user-interface thread only.
#include <QDateTime>

// RFID error status reports (60 and 61) met during the current run.
extern int gRfidErrCnt;
// RFID write retries (60) met by the multi-record readings; never reset.
extern int gRfidRetryCnt;
// Rows the current run completed.
extern int gIssueOkCnt;
// Start of the current timed step of a run; invalid until the first step.
extern QDateTime gStartTime;
// Start of the re-issue's removal call; invalid until the first one.
extern QDateTime gRemoveTime;
