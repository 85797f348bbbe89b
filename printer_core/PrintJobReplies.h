#pragma once
// What the TCP/IP, serial and USB connections do with the printer's replies
// to a print job.
#include <QString>

#include <functional>

// Follows the status replies a printer sends unasked while it works on a job
// (TCP/IP and serial): reads the next one while the printer reports it is
// feeding (40), printing with labels left (41) or retrying an RFID write (60),
// counting RFID errors in the run counters and logging every reply.
// firstReply is the reply read right after the job; receiveNext reads the
// next reply. A status or count that is not a number throws EConvertError.
void followAutomaticStatus(const QString& firstReply, int iRow, const std::function<QString()>& receiveNext);

// Reads the status records of a reply that may carry several (the Ex print
// paths): logs each record and counts its RFID error status. A status that is
// not a number throws EConvertError.
void countReplyRecords(const QString& reply, int iRow);

// Whether the whole of the last print job was written to the printer. The
// print operations' results cannot say it (a reply too short to read gives
// the same result as a failed write), so the printer front clears this before
// each job and the connection notes it once the last byte of the job is out.
// A job that was not written (no connection, a failed or partial write) was
// not printed; one that was may have been, whatever its reply.
void clearPrintJobWritten();
void notePrintJobWritten();
bool printJobWritten();
