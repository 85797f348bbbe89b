#include "SerialConnect.h"

#include "Clock.h"
#include "WriteLog.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr DWORD kEventMask = EV_RXCHAR | EV_RXFLAG | EV_BREAK;
constexpr DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;
constexpr DWORD kPortTimeOutMs = 1000;

// How long one Read waits for a serial event before it looks at the input
// queue anyway: some drivers, and Wine on a pseudo-terminal, end or never end
// the wait without reporting EV_RXCHAR although bytes are queued.
constexpr DWORD kEventWaitMs = 100;

HANDLE CreateManualResetEvent() {
    return CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

} // namespace

CSerialConnect::CSerialConnect()
    : m_ovWrite{}, m_ovRead{}, m_nComPort(0), m_dwBaudRate(0), m_byByteSize(0), m_byParity(0),
      m_byStopBits(0), m_hComm(nullptr), m_bClosing(false) {}

CSerialConnect::~CSerialConnect() {
    // The print manager closes every served connection before it deletes it;
    // this only keeps a port or event from leaking when that did not happen.
    Close();
}

std::string CSerialConnect::PortName(int nComPort) {
    if (static_cast<unsigned>(nComPort) <= 6U) {
        char name[16];
        std::snprintf(name, sizeof name, "COM%d", nComPort);
        return name;
    }
    return "\\\\.\\TELNET";
}

int CSerialConnect::Open() {
    m_ovRead = OVERLAPPED{};
    m_ovWrite = OVERLAPPED{};
    m_ovRead.hEvent = CreateManualResetEvent();
    if (!m_ovRead.hEvent) {
        return 0;
    }
    m_ovWrite.hEvent = CreateManualResetEvent();
    if (!m_ovWrite.hEvent) {
        CloseEvents();
        return 0;
    }

    const HANDLE hComm = CreateFileA(PortName(m_nComPort).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (hComm == INVALID_HANDLE_VALUE) {
        CloseEvents();
        return 0;
    }
    ConfigurePort(hComm);

    std::unique_lock<std::shared_mutex> guard(m_handleLock);
    m_bClosing = false;
    m_hComm = hComm;
    return 1;
}

void CSerialConnect::ConfigurePort(HANDLE hComm) const {
    // The outcome of these steps is not looked at: a port that opens counts as open.
    SetupComm(hComm, kQueueSize, kQueueSize);
    PurgeComm(hComm, kPurgeAll);

    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = kPortTimeOutMs;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = kPortTimeOutMs;
    SetCommTimeouts(hComm, &timeouts);

    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    GetCommState(hComm, &dcb);
    dcb.BaudRate = m_dwBaudRate;
    dcb.fBinary = 1;
    dcb.fParity = 1;
    dcb.fOutxCtsFlow = 1;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    dcb.ByteSize = m_byByteSize;
    dcb.Parity = m_byParity;
    dcb.StopBits = m_byStopBits;
    SetCommState(hComm, &dcb);

    SetCommMask(hComm, kEventMask);
    EscapeCommFunction(hComm, SETDTR);
}

int CSerialConnect::Close() {
    // Release a worker that waits for a serial event or a read first: it holds
    // the handle shared until it has left, and only then is the handle closed
    // under the exclusive lock. m_hComm is read without the lock here because
    // only Open, before the connection is served, and Close change it.
    m_bClosing = true;
    if (m_hComm) {
        SetCommMask(m_hComm, 0);
        CancelIoEx(m_hComm, nullptr);
    }

    std::unique_lock<std::shared_mutex> guard(m_handleLock);
    if (m_hComm) {
        EscapeCommFunction(m_hComm, CLRDTR);
        EscapeCommFunction(m_hComm, CLRRTS);
        PurgeComm(m_hComm, kPurgeAll);
        CloseHandle(m_hComm);
        m_hComm = nullptr;
    }
    CloseEvents();
    return 1;
}

void CSerialConnect::CloseEvents() {
    if (m_ovRead.hEvent) {
        CloseHandle(m_ovRead.hEvent);
        m_ovRead.hEvent = nullptr;
    }
    if (m_ovWrite.hEvent) {
        CloseHandle(m_ovWrite.hEvent);
        m_ovWrite.hEvent = nullptr;
    }
}

DWORD CSerialConnect::ClearErrors(COMSTAT* pStatus) const {
    DWORD errors = 0;
    COMSTAT status{};
    ClearCommError(m_hComm, &errors, &status);
    if (pStatus) {
        *pStatus = status;
    }
    return errors;
}

int CSerialConnect::Write(const char* pData, int nLength) {
    std::shared_lock<std::shared_mutex> guard(m_handleLock);
    if (!m_hComm || !pData || nLength < 0) {
        return 0;
    }
    ClearErrors();

    ResetEvent(m_ovWrite.hEvent);
    DWORD written = 0;
    if (WriteFile(m_hComm, pData, static_cast<DWORD>(nLength), &written, &m_ovWrite)) {
        return static_cast<int>(written);
    }
    if (GetLastError() != ERROR_IO_PENDING) {
        if (ClearErrors()) {
            WriteLogPoint(logpoint::kSerialWriteFailed, "error");
        }
        return 0;
    }
    for (;;) {
        if (GetOverlappedResult(m_hComm, &m_ovWrite, &written, TRUE)) {
            return static_cast<int>(written);
        }
        if (GetLastError() != ERROR_IO_INCOMPLETE) {
            break;
        }
    }
    if (ClearErrors()) {
        WriteLogPoint(logpoint::kSerialWritePending, "ERROR_IO_PENDING");
    }
    return 0;
}

int CSerialConnect::Read(char* pBuffer, int nLength) {
    std::shared_lock<std::shared_mutex> guard(m_handleLock);
    if (!m_hComm || m_bClosing || !pBuffer || nLength <= 0) {
        return 0;
    }
    WaitForSerialEvent();
    if (m_bClosing) {
        return 0;
    }

    COMSTAT status{};
    ClearErrors(&status);
    if (status.cbInQue < kMinReadBytes) {
        return 0; // the bytes stay queued until a later call finds enough
    }
    // More than the caller's buffer holds stays queued for the next read.
    const DWORD count = std::min(status.cbInQue, static_cast<DWORD>(nLength));
    const DWORD total = ReadQueued(pBuffer, count);
    ClearErrors();
    return SetRecvData(pBuffer, static_cast<int>(total));
}

void CSerialConnect::WaitForSerialEvent() {
    DWORD events = 0;
    ResetEvent(m_ovRead.hEvent);
    if (WaitCommEvent(m_hComm, &events, &m_ovRead) || GetLastError() != ERROR_IO_PENDING) {
        return;
    }
    if (WaitForSingleObject(m_ovRead.hEvent, kEventWaitMs) != WAIT_OBJECT_0) {
        CancelIoEx(m_hComm, &m_ovRead);
    }
    // Wait until the wait has really ended, so that it never writes `events`
    // or uses m_ovRead after this call.
    DWORD unused = 0;
    GetOverlappedResult(m_hComm, &m_ovRead, &unused, TRUE);
}

DWORD CSerialConnect::ReadQueued(char* pBuffer, DWORD nCount) {
    const kelvatrix::clock::Deadline deadline(TimeOutMs());
    DWORD total = 0;
    while (total < nCount && !deadline.passed() && !m_bClosing) {
        DWORD got = 0;
        ResetEvent(m_ovRead.hEvent);
        if (!ReadFile(m_hComm, pBuffer + total, nCount - total, &got, &m_ovRead)) {
            if (GetLastError() != ERROR_IO_PENDING) {
                break;
            }
            if (WaitForSingleObject(m_ovRead.hEvent, deadline.remainingMs()) != WAIT_OBJECT_0) {
                CancelIoEx(m_hComm, &m_ovRead);
            }
            // A cancelled read counts as no bytes; waiting here makes sure it
            // has stopped writing into the caller's buffer.
            if (!GetOverlappedResult(m_hComm, &m_ovRead, &got, TRUE)) {
                break;
            }
        }
        if (got == 0) {
            break;
        }
        total += got;
    }
    return total;
}
