// The printer on a COM port, with overlapped I/O: the print manager's worker
// reads while the host's thread writes on the one handle.
#pragma once

#include "PrinterConnect.h"

#include <windows.h>

#include <atomic>
#include <string>

class CSerialConnect : public CPrinterConnect {
public:
    // A read is made only once this many bytes are queued, so that a status
    // reply is taken in one piece.
    static constexpr DWORD kMinReadBytes = 13;
    static constexpr DWORD kQueueSize = 4096;

    CSerialConnect();
    ~CSerialConnect() override;

    int Open() override;
    int Close() override;
    // Bytes written, also for a write that first went pending; 0 when the port
    // is not open, the data is null or the write failed.
    int Write(const char* pData, int nLength) override;
    // Waits a short while for a serial event, then reads the input queue once
    // it holds kMinReadBytes or more; 0 otherwise.
    int Read(char* pBuffer, int nLength) override;

    // "COM<n>" for the numbers 0 to 6, the fixed device "\\.\TELNET" for any
    // other number.
    static std::string PortName(int nComPort);

    OVERLAPPED m_ovWrite;
    OVERLAPPED m_ovRead;
    int m_nComPort;
    DWORD m_dwBaudRate;
    BYTE m_byByteSize;
    BYTE m_byParity;   // serial API code, 0 none
    BYTE m_byStopBits; // serial API code, 0 one stop bit
    HANDLE m_hComm;    // null when no port is open

private:
    void ConfigurePort(HANDLE hComm) const;
    // Waits for the comm mask's events for at most a short fixed time; the
    // wait never outlives the call.
    void WaitForSerialEvent();
    // Reads up to nCount bytes into pBuffer before the deadline; a read that
    // has not completed by then is cancelled, never left writing into the
    // caller's buffer. Bytes read.
    DWORD ReadQueued(char* pBuffer, DWORD nCount);
    // Clears the port's error state; the line-error flags it reported.
    DWORD ClearErrors(COMSTAT* pStatus = nullptr) const;
    void CloseEvents();

    std::atomic<bool> m_bClosing;
};
