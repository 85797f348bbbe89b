// The printer on a TCP/IP socket in non-blocking mode, every loop bounded by
// the connection's time-out.
#pragma once

#include "PrinterConnect.h"

#include <winsock2.h>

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

    int Open() override;
    int Close() override;
    // Bytes sent before the deadline; 0 when nothing was sent.
    int Write(const char* pData, int nLength) override;
    // Takes what the socket announces as waiting, at most nLength bytes.
    int Read(char* pBuffer, int nLength) override;

    SOCKET m_hSocket; // 0 after construction and after Close; INVALID_SOCKET when creating failed
    char m_szIPAddr[kAddressSize];
    int m_nTcpPort;

private:
    bool HasSocket() const { return m_hSocket != 0 && m_hSocket != INVALID_SOCKET; }
    // True once the connection started by Open stands and can carry data.
    bool ConnectionStands() const;

    bool m_bSocketsStarted;
};
