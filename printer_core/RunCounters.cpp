/*
 * Defines the run counters and step times the header declares.
 */
#include "RunCounters.h"

int gRfidErrCnt = 0;
int gRfidRetryCnt = 0;
int gIssueOkCnt = 0;
QDateTime gStartTime;
QDateTime gRemoveTime;
