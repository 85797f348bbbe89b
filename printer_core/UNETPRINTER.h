#pragma once
// The printer connection over TCP/IP. Every class operation is one exchange of
// its own: ping test, connect, send, read, disconnect.
#include <QByteArray>
#include <QString>

#include <memory>

class QTcpSocket;
class Pinger;

class TNetObj {
public:
    TNetObj();
    ~TNetObj();
    TNetObj(const TNetObj&) = delete;
    TNetObj& operator=(const TNetObj&) = delete;

    // The reply's status code (0 when characters 3-4 are missing or not a
    // number); PRT_OPEN_FAIL when not connected, PRT_SEND_FAIL when sending or
    // reading failed.
    static int OutPut(const QString& iTxt);
    // Sends a print job and follows the printer's automatic status replies.
    // Always PRT_OK: failures have been shown and logged.
    static int OutPutPrint(const QString& iTxt, int iRow);
    // The reply line, or "-1" / "-2".
    static QString OutPutStatusCheck(const QString& iTxt);
    // Sends a print job and reads one reply of several status records;
    // PRT_OK, PRT_OPEN_FAIL or PRT_SEND_FAIL.
    static int OutPutPrintEx(const QString& iTxt, int iRow);
    static QString OutPutStatusCheckEx(const QString& iTxt);
    static void LogW(const QString& sMsg);

    // The TCP client of the current exchange; null until InitDevice.
    std::unique_ptr<QTcpSocket> FNetDevice;
    // The echo client, set only while the ping test runs.
    Pinger* FPingComp = nullptr;

private:
    int InitDevice();
    bool PingTest(const QString& host);
    void Connect(const QString& host, const QString& portText);

    int SendDevice(const QString& text);
    int AnsiSendDevice(const QByteArray& bytes);
    void SendReceiveDevice(const QString& text, bool showErrors, QString& reply);
    void AnsiSendReceiveDevice(const QByteArray& bytes, bool showErrors, QString& reply);
    void ReceiveDevice(QString& reply);

    // Writes the bytes, pauses and reads one line. Throws EAppError.
    QString WriteAndReadLine(const QByteArray& bytes);
    // One line within the read time-out; empty when none came or when the
    // printer sent too much without a line end. Throws EAppError.
    QString ReadLine();

    // Every byte of the last write went out.
    bool mAllWritten = false;
};
