#pragma once
// The printer front: the one door through which the programs talk to the
// printer. Picks the connection that Print_Out names, sends a command through
// it and judges the printer's status replies.
#include <QString>

class TPrtObj {
public:
    // One command, one reply. bMsg false: PRT_OK whatever came back. bMsg true:
    // PRT_OK for a status whose text is "OK"; otherwise the connection's code,
    // with a message box for a status that has a text of its own. An error
    // status 1 gives 0, so that it cannot pass as PRT_OK.
    static int OutPut(const QString& iTxt, bool bMsg);
    // One print job through the connection; its result (bMsg is not used).
    // Afterwards printJobWritten() (PrintJobReplies.h) says whether the
    // whole job went out, as for OutPutPrintEx.
    static int OutPutPrint(const QString& iTxt, int iRow, bool bMsg);
    // Sends iTxt and polls until the printer is not busy: 1 ready, 0 failure
    // or (with bMsg) an error status.
    static int OutPutStatusCheck(const QString& iTxt, int iRow, bool bMsg);
    // The print job of printers that answer with several status records.
    static int OutPutPrintEx(const QString& iTxt, int iRow, bool bMsg);
    // The status check of printers that answer with several status records,
    // counting RFID errors of every record: 1 or 0.
    static int OutPutStatusCheckEx(const QString& iTxt, int iRow, bool bMsg);
    static QString funGet_ErrorName(int pValue);
    // A reachability test: 1001 status queries 50 ms apart; 1 when the last
    // reply is a status reply.
    static int OutPutStatusCheckTest(const QString& iTxt, bool bMsg);
};
