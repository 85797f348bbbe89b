// Owns one printer connection and the worker thread that opens it and, for a
// serial or TCP/IP printer, keeps reading what the printer sends.
#pragma once

#include "PrinterConnect.h"

#include <windows.h>

#include <functional>
#include <mutex>

class CPrintMgr {
public:
    // The hand-over waits for the worker's Open at most this long.
    static constexpr int kOpenWaitMs = 10000;
    // The worker reads the served connection this often.
    static constexpr int kReadPeriodMs = 10;

    CPrintMgr();
    // CloseConnect, StopThread, then the log line "~CPrintMgr".
    virtual ~CPrintMgr();

    CPrintMgr(const CPrintMgr&) = delete;
    CPrintMgr& operator=(const CPrintMgr&) = delete;

    // Creates the three events and starts the worker. While a worker runs, a
    // further call leaves it in place.
    void StartThread();
    // Takes ownership of the connection (the previous one is closed and
    // deleted first), lets the worker open it and waits for the outcome for at
    // most OpenWaitMs(). 1 when it was opened; 0 for a null connection.
    int SetConnect(CPrinterConnect* pConnect);
    // The held connection's Write result; 0 for null data or with no connection.
    int Write(const char* pData, int nLength);
    // Closes and deletes the held connection. Always 1.
    int CloseConnect();
    // Stops the worker and closes the handles; nothing to wait for without one.
    void StopThread();

    static DWORD WINAPI ThreadProc(LPVOID pParam);
    // One pass of the worker: open the held connection, then serve it until
    // CloseConnect. 1 when it was served, 0 when its open failed or none was held.
    int ConnectProc();

    CPrinterConnect* m_pConnect; // owned; touched by the worker only under m_lock
    HANDLE m_hWakeEvent;         // host to worker: a connection was handed over, or stop
    HANDLE m_hThread;
    HANDLE m_hExitEvent; // worker to host: the worker has left its loop
    HANDLE m_hAckEvent;  // worker to host: an open or a read loop has ended
    DWORD m_dwThreadId;  // non-zero while the worker is to keep running

protected:
    // The hand-over wait, kOpenWaitMs. A test of an open that comes too late
    // waits less in a manager of its own, as time-outs never scale.
    virtual int OpenWaitMs() const { return kOpenWaitMs; }

private:
    bool IsRunning();
    // True while the worker is to go on serving conn.
    bool KeepServing(CPrinterConnect* conn);
    void ServeConnection(CPrinterConnect* conn);
    // The worker's end of a served pass: it lets go of conn, and closes and
    // deletes it when the host gave it up while the worker still used it.
    void ReleaseServedConnection(CPrinterConnect* conn);
    // Ends the worker's use of conn; true when the host gave it up, so that
    // the worker is to delete it. Caller holds m_lock.
    bool LetGoLocked(CPrinterConnect* conn);
    // Waits until the condition, checked under m_lock, holds or the time-out
    // has passed; the acknowledgement event only says "look again", so a
    // signal meant for an earlier phase cannot end a later wait wrongly.
    bool WaitForWorker(const std::function<bool()>& condition, int timeoutMs);
    // Takes conn out of the manager; true when the worker still uses it and
    // will delete it itself. Caller holds m_lock.
    bool DetachLocked(CPrinterConnect* conn);

    // Guards m_pConnect, m_dwThreadId, the held connection's m_nConnected and
    // the two fields below, which the host's thread and the worker share.
    std::mutex m_lock;
    CPrinterConnect* m_pWorking; // the connection inside the worker's current pass
    bool m_bOpenDone;            // the held connection's Open has returned
};
