// The printer on a TCP/IP socket in non-blocking mode, every loop bounded by
// the connection's time-out.
#pragma once

#include "PrinterConnect.h"

#include <winsock2.h>

#include <atomic>

class CTCPConnect : public CPrinterConnect {
public:
    static constexpr int kAddressSize = 16; // 15 characters and the terminator

    // Starts the socket library for this connection (version 1.1): the hosts
    // that load the control, script hosts among them, need not have started it.
    CTCPConnect();
    // Closes the socket, then gives the library start back.
    ~CTCPConnect() override;

    // Stores the port and the dotted address; an address of more than 15
    // characters is refused (the address stays empty, so Open fails) rather
    // than cut into another address. Nothing happens for a null text.
    void SetAddress(const char* pszIPAddr, int nTcpPort);

    // 1 once the connection stands; 0 at the deadline, or at once when the
    // printer refuses it.
    int Open() override;
    int Close() override;
    // Bytes sent before the deadline; 0 when nothing was sent. A connection
    // that is known to be gone (the printer closed or reset it) sends nothing
    // and returns 0 at once, and a send that fails other than for a full
    // buffer ends the write.
    int Write(const char* pData, int nLength) override;
    // Takes what the socket announces as waiting, at most nLength bytes. With
    // nothing waiting it notes whether the printer has closed the connection.
    int Read(char* pBuffer, int nLength) override;

    SOCKET m_hSocket; // 0 after construction and after Close; INVALID_SOCKET when creating failed
    char m_szIPAddr[kAddressSize];
    int m_nTcpPort;

private:
    enum class ConnectState { Pending, Standing, Failed };

    bool HasSocket() const { return m_hSocket != 0 && m_hSocket != INVALID_SOCKET; }
    // Where the connection started by Open is: under way, standing (it can
    // carry data) or failed (refused, unreachable).
    ConnectState CheckConnect() const;
    // Notes whether the printer closed or reset the connection, from the
    // result of a send or receive that moved nothing: a receive's 0 is the
    // printer's close, an error other than "not now" (WSAEWOULDBLOCK) a reset.
    void NoteNothingMoved(int result);

    bool m_bSocketsStarted;
    std::atomic<bool> m_bGone; // the printer closed or reset the open connection
};
