#include "PrintMgr.h"

#include "Clock.h"
#include "WriteLog.h"

#include <cstring>

namespace {

HANDLE CreateAutoResetEvent() {
    return CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

void CloseAndClear(HANDLE& handle) {
    if (handle) {
        CloseHandle(handle);
        handle = nullptr;
    }
}

} // namespace

CPrintMgr::CPrintMgr()
    : m_pConnect(nullptr), m_hWakeEvent(nullptr), m_hThread(nullptr), m_hExitEvent(nullptr),
      m_hAckEvent(nullptr), m_dwThreadId(0), m_pWorking(nullptr), m_bOpenDone(false) {}

CPrintMgr::~CPrintMgr() {
    CloseConnect();
    StopThread();
    WriteLogPoint(logpoint::kPrintMgrDestroyed, "~CPrintMgr");
}

void CPrintMgr::StartThread() {
    if (m_hThread) {
        return; // one worker per manager: the running one goes on serving
    }
    CloseAndClear(m_hWakeEvent);
    CloseAndClear(m_hExitEvent);
    CloseAndClear(m_hAckEvent);
    m_hWakeEvent = CreateAutoResetEvent();
    m_hExitEvent = CreateAutoResetEvent();
    m_hAckEvent = CreateAutoResetEvent();

    // The worker tests the run flag under the lock, so holding it here makes
    // the flag non-zero before the worker first looks.
    std::lock_guard<std::mutex> guard(m_lock);
    DWORD threadId = 0;
    m_hThread = CreateThread(nullptr, 0, &CPrintMgr::ThreadProc, this, 0, &threadId);
    m_dwThreadId = m_hThread ? threadId : 0;
}

int CPrintMgr::SetConnect(CPrinterConnect* pConnect) {
    if (!pConnect) {
        return 0;
    }
    CloseConnect();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pConnect = pConnect;
        m_bOpenDone = false;
    }
    if (m_hWakeEvent) {
        SetEvent(m_hWakeEvent);
    }
    WaitForWorker([this] { return m_bOpenDone; }, OpenWaitMs());

    std::lock_guard<std::mutex> guard(m_lock);
    return m_pConnect == pConnect && pConnect->m_nConnected == 1 ? 1 : 0;
}

int CPrintMgr::Write(const char* pData, int nLength) {
    // Only this thread changes m_pConnect, and the worker never deletes a held
    // connection, so it can be used here without the lock.
    if (!pData || !m_pConnect) {
        return 0;
    }
    return m_pConnect->Write(pData, nLength);
}

int CPrintMgr::CloseConnect() {
    CPrinterConnect* conn = nullptr;
    bool served = false;
    bool workerDeletes = false;
    int closeWaitMs = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        conn = m_pConnect;
        if (!conn) {
            return 1;
        }
        served = conn->m_nConnected == 1;
        conn->m_nConnected = 0;
        closeWaitMs = conn->TimeOutMs();
        if (!served) {
            // Its open failed or has not returned. Given up in the same step:
            // an open that succeeds later then finds it given up and never
            // starts a read that only a Close would end.
            workerDeletes = DetachLocked(conn);
        }
    }
    if (served) {
        // The connection is still held, so the worker, leaving its read loop,
        // does not delete it; Close ends a read that waits on the port.
        conn->Close();
        WaitForWorker([this, conn] { return m_pWorking != conn; }, closeWaitMs);
        std::lock_guard<std::mutex> guard(m_lock);
        workerDeletes = DetachLocked(conn);
    }
    if (!workerDeletes) {
        delete conn;
    }
    return 1;
}

void CPrintMgr::StopThread() {
    if (!m_hThread && !m_hWakeEvent && !m_hExitEvent && !m_hAckEvent) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_dwThreadId = 0;
    }
    if (m_hWakeEvent) {
        SetEvent(m_hWakeEvent);
    }
    if (m_hThread) {
        if (m_hExitEvent) {
            WaitForSingleObject(m_hExitEvent, INFINITE);
        }
        // The exit signal comes just before the worker returns; its code must
        // have finished running before the module may be unloaded.
        WaitForSingleObject(m_hThread, INFINITE);
    }
    CloseAndClear(m_hThread);
    CloseAndClear(m_hWakeEvent);
    CloseAndClear(m_hExitEvent);
    CloseAndClear(m_hAckEvent);
}

DWORD WINAPI CPrintMgr::ThreadProc(LPVOID pParam) {
    auto* manager = static_cast<CPrintMgr*>(pParam);
    while (manager->IsRunning()) {
        WaitForSingleObject(manager->m_hWakeEvent, INFINITE);
        if (!manager->IsRunning()) {
            break;
        }
        manager->ConnectProc();
    }
    if (manager->m_hExitEvent) {
        SetEvent(manager->m_hExitEvent);
    }
    return 1;
}

int CPrintMgr::ConnectProc() {
    CPrinterConnect* conn = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        conn = m_pConnect;
        if (!conn) {
            return 0;
        }
        m_pWorking = conn;
    }

    const bool opened = conn->Open() == 1;
    if (!opened) {
        WriteLogPoint(logpoint::kPrintMgrOpenFailed, "open printer fail");
    }
    bool given = false;
    {
        // The outcome stands before the acknowledgement, and only for the
        // connection that is still held. A failed pass ends in the same step,
        // so a host that sees the outcome has the connection to itself.
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_pConnect == conn) {
            conn->m_nConnected = opened ? 1 : 0;
            m_bOpenDone = true;
        }
        if (!opened) {
            given = LetGoLocked(conn);
        }
    }
    SetEvent(m_hAckEvent);
    if (!opened) {
        if (given) {
            delete conn; // never opened, so nothing to close
        }
        return 0;
    }

    ServeConnection(conn);
    ReleaseServedConnection(conn);
    SetEvent(m_hAckEvent);
    return 1;
}

void CPrintMgr::ServeConnection(CPrinterConnect* conn) {
    char buffer[CPrinterConnect::kRecvBufSize];
    while (KeepServing(conn)) {
        if (conn->m_nConnKind != kConnKindUsb) {
            std::memset(buffer, 0, sizeof buffer);
            // One byte short of the buffer, so that the data always ends in a
            // terminator when the log line takes it as text.
            if (conn->Read(buffer, sizeof buffer - 1) != 0) {
                WriteLogPoint(logpoint::kPrintMgrReceived, buffer);
            }
        }
        kelvatrix::clock::sleepMs(kReadPeriodMs);
    }
}

void CPrintMgr::ReleaseServedConnection(CPrinterConnect* conn) {
    bool given = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        given = LetGoLocked(conn);
    }
    if (given) {
        // The host let go of it while this pass still used it: nobody else
        // will close or delete it.
        conn->Close();
        delete conn;
    }
}

bool CPrintMgr::LetGoLocked(CPrinterConnect* conn) {
    m_pWorking = nullptr;
    return m_pConnect != conn;
}

bool CPrintMgr::IsRunning() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_dwThreadId != 0;
}

bool CPrintMgr::KeepServing(CPrinterConnect* conn) {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_dwThreadId != 0 && m_pConnect == conn && conn->m_nConnected == 1;
}

bool CPrintMgr::WaitForWorker(const std::function<bool()>& condition, int timeoutMs) {
    const kelvatrix::clock::Deadline deadline(timeoutMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (condition()) {
                return true;
            }
        }
        const DWORD left = deadline.remainingMs();
        if (left == 0) {
            return false;
        }
        if (m_hAckEvent) {
            WaitForSingleObject(m_hAckEvent, left);
        } else {
            Sleep(left);
        }
    }
}

bool CPrintMgr::DetachLocked(CPrinterConnect* conn) {
    m_pConnect = nullptr;
    m_bOpenDone = false;
    return m_pWorking == conn;
}
