#pragma once
// The printer connection over a serial port. Every class operation is one
// exchange of its own: open the port, send while the printer's CTS and DSR are
// on, read the reply, close.
#include <QByteArray>
#include <QString>

#include <memory>

class SerialPort;

class TComObj {
public:
    TComObj();
    ~TComObj();
    TComObj(const TComObj&) = delete;
    TComObj& operator=(const TComObj&) = delete;

    // The reply's status code (0 when characters 3-4 are missing or not a
    // number); PRT_OPEN_FAIL when the port was not opened, PRT_SEND_FAIL when
    // sending failed.
    static int OutPut(const QString& iTxt);
    // Sends a print job and follows the printer's automatic status replies.
    // Always PRT_OK: failures have been shown and logged. An error while
    // reading a later reply throws EAppError.
    static int OutPutPrint(const QString& iTxt, int iRow);
    // The 13-character reply, or "-1" / "-2".
    static QString OutPutStatusCheck(const QString& iTxt);

private:
    enum class SendOutcome { Sent, LinesOff, LengthMismatch };

    int InitDevice();
    int SendDevice(const QByteArray& bytes);
    void SendReceiveDevice(const QByteArray& bytes, bool showErrors, QString& reply);
    void ReceiveDevice(QString& reply);

    // Hands the bytes over one at a time while both lines are on. Throws
    // EAppError on a port error.
    SendOutcome Transmit(const QByteArray& bytes);
    // Pauses, then reads one reply. Throws EAppError on a port error.
    QString ReadReply();

    // Takes the port's current line states, reporting each change.
    void WatchModemLines();
    void ComDeviceOnCTSChange(bool OnOff);
    void ComDeviceOnDSRChange(bool OnOff);

    std::unique_ptr<SerialPort> FComDevice;
    bool FComDeviceReady = false; // CTS
    bool FComDeviceOnOff = false; // DSR
    bool mLinesSeen = false;
    bool mLastCts = false;
    bool mLastDsr = false;
    // Every byte of the last transmission went out.
    bool mAllWritten = false;
};
