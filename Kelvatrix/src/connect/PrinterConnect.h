// The base of the control's printer connections: one open link to the printer
// (serial port, TCP/IP socket or USB device) and the latest data read from it.
#pragma once

#include <mutex>
#include <shared_mutex>

// Values of m_nConnKind.
inline constexpr int kConnKindSerial = 1;
inline constexpr int kConnKindTcp = 2;
inline constexpr int kConnKindUsb = 3;

class CPrinterConnect {
public:
    static constexpr int kRecvBufSize = 4096;

    CPrinterConnect();
    virtual ~CPrinterConnect();

    CPrinterConnect(const CPrinterConnect&) = delete;
    CPrinterConnect& operator=(const CPrinterConnect&) = delete;

    // 1 opened, 0 failed.
    virtual int Open();
    virtual int Close();
    // Bytes sent, or 0 / an error code of the subclass.
    virtual int Write(const char* pData, int nLength);
    // Bytes read into pBuffer (at most nLength); a read of at least one byte
    // also replaces the receive buffer's content.
    virtual int Read(char* pBuffer, int nLength);
    virtual int ClearRecvBuffer();
    // Replaces the receive buffer's content by the first nLength bytes of pData
    // (at most the buffer's size), zero-filled behind; null data or a length
    // of 0 leave it as it was. Returns nLength.
    virtual int SetRecvData(const char* pData, int nLength);

    // A copy of the whole receive buffer taken at one moment: the reading
    // thread may replace the content at any time, and a reader must see either
    // the old or the new content, never a mix. Copies min(nSize, 4096) bytes.
    void CopyRecvBuffer(char* pOut, int nSize) const;

    // The time-out in milliseconds, as every wait of the connection and its
    // users takes it: 0 for a negative m_nTimeOut, and one too large for
    // milliseconds in an int held at the largest (about 24 days).
    int TimeOutMs() const;

    int m_nTimeOut;   // seconds
    int m_nConnKind;  // kConnKind*, set by the creator
    int m_nConnected; // 1 while a print manager serves the open connection
    // Read it through CopyRecvBuffer while the connection may be read.
    char m_szRecvBuf[kRecvBufSize];

protected:
    // Guards the open port, socket or device handle of a subclass: reads and
    // writes use it shared, Open's assignment and Close exclusive, so Close
    // never pulls the handle from under a read or write of another thread.
    std::shared_mutex m_handleLock;

private:
    mutable std::recursive_mutex m_recvLock;
};
