#pragma once
// The printer connection over USB: Linux usblp printer nodes. Every operation
// is one exchange of its own: open the first printer node that opens, write,
// read the reply when one is wanted, close.
#include <QByteArray>
#include <QString>
#include <QStringList>

// Names another folder for the printer nodes (tests).
inline constexpr const char* kUsbDeviceDirVariable = "RFID_USB_DEVICE_DIR";
inline constexpr const char* kDefaultUsbDeviceDir = "/dev/usb";

// The descriptor of the opened printer; -1 when none.
extern int gUsbHandle;
// The node opened last.
extern QString gUsbDevicePath;

// The reply's status code (0 when characters 3-4 are missing or not a number);
// PRT_SEND_FAIL when the command was empty or not written, PRT_OPEN_FAIL when
// no printer opened.
int UsbOutPut(const QString& iTxt);
// PRT_OK when the job was written; PRT_SEND_FAIL, PRT_OPEN_FAIL as above.
int UsbOutPutPrint(const QString& iTxt);
// The reply, or "-2" / "-1".
QString UsbOutPutStatusCheck(const QString& iTxt);
// Writes the job and reads the printer's status records, counting RFID errors
// for grid row iRow: 0 when done, PRT_SEND_FAIL when the command was empty or
// not written or the reply had 1 to 10 characters, PRT_OPEN_FAIL as above.
int UsbOutPutPrintEx(const QString& iTxt, int iRow);
// As UsbOutPutStatusCheck, reading a reply of several records.
QString UsbOutPutStatusCheckEx(const QString& iTxt);

// --- the routines under them ------------------------------------------------
// The printer nodes lp<N> of the folder, in numeric order.
QStringList usbPrinterNodes();
// Opens the node for this process alone; its descriptor or -1.
int funUsb_OpenInterface(const QString& path);
// The first printer node that opens; its descriptor or -1.
int funUsb_OpenPrinter();
// Opens the printer into gUsbHandle; false with a message when none opens.
bool funUsb_Open();
void procUsb_Close();
// Writes within timeoutMs; the count written.
qsizetype funUsb_WriteBuf(const QByteArray& bytes, int timeoutMs);
// True when the whole command was written within the write time-out.
bool funUsb_SendCmd(const QByteArray& command);
// One read of up to count bytes within timeoutMs, decoded from the first 0x01.
void procUsb_ReadReply(int count, int timeoutMs, QString& reply);
void procUsb_SendReceive(const QByteArray& command, int count, int timeoutMs, QString& reply);
// The two print-job sends: each notes a job written whole (PrintJobReplies.h).
int funUsb_Send(const QByteArray& command);
int funUsb_SendReadRecords(const QByteArray& command, int iRow, int count, int timeoutMs);
// The reply text from the first 0x01 byte on, without 0x00 bytes; empty when
// there is no 0x01 byte.
QString decodeUsbReply(const QByteArray& bytes);
