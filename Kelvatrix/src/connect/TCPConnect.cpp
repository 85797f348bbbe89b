#include "TCPConnect.h"

#include "Clock.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kPollMs = 50;

} // namespace

CTCPConnect::CTCPConnect()
    : m_hSocket(0), m_szIPAddr{}, m_nTcpPort(0), m_bSocketsStarted(false), m_bGone(false) {
    WSADATA data;
    m_bSocketsStarted = WSAStartup(MAKEWORD(1, 1), &data) == 0;
}

CTCPConnect::~CTCPConnect() {
    Close();
    if (m_bSocketsStarted) {
        WSACleanup();
    }
}

void CTCPConnect::SetAddress(const char* pszIPAddr, int nTcpPort) {
    if (!pszIPAddr) {
        return;
    }
    m_nTcpPort = nTcpPort;
    std::memset(m_szIPAddr, 0, sizeof m_szIPAddr);
    if (std::strlen(pszIPAddr) < sizeof m_szIPAddr) {
        std::strcpy(m_szIPAddr, pszIPAddr);
    }
}

int CTCPConnect::Open() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(m_nTcpPort));
    address.sin_addr.s_addr = inet_addr(m_szIPAddr);

    const SOCKET hSocket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    {
        std::unique_lock<std::shared_mutex> guard(m_handleLock);
        m_hSocket = hSocket;
        m_bGone = false;
    }
    if (hSocket == INVALID_SOCKET) {
        return 0;
    }
    u_long nonBlocking = 1;
    ioctlsocket(hSocket, FIONBIO, &nonBlocking);

    const kelvatrix::clock::Deadline deadline(TimeOutMs());
    connect(hSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // The socket stays until Close or the destructor, also when this fails.
    while (!deadline.passed()) {
        switch (CheckConnect()) {
        case ConnectState::Standing:
            return 1;
        case ConnectState::Failed:
            return 0;
        case ConnectState::Pending:
            break;
        }
        kelvatrix::clock::sleepMs(kPollMs);
    }
    return 0;
}

CTCPConnect::ConnectState CTCPConnect::CheckConnect() const {
    // A connect under way makes the socket writable once it stands, and shows
    // in the exception set when it failed; the pending error tells the two
    // apart, as some stacks report a refused connect as writable too.
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(m_hSocket, &writable);
    FD_SET(m_hSocket, &failed);
    timeval noWait{0, 0};
    if (select(0, nullptr, &writable, &failed, &noWait) < 1) {
        return ConnectState::Pending;
    }
    int error = 0;
    int size = sizeof error;
    if (getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0 ||
        error != 0 || !FD_ISSET(m_hSocket, &writable)) {
        return ConnectState::Failed;
    }
    return ConnectState::Standing;
}

void CTCPConnect::NoteNothingMoved(int result) {
    if (result == 0 || WSAGetLastError() != WSAEWOULDBLOCK) {
        m_bGone = true;
    }
}

int CTCPConnect::Close() {
    std::unique_lock<std::shared_mutex> guard(m_handleLock);
    if (HasSocket()) {
        closesocket(m_hSocket);
        m_hSocket = 0;
    }
    return 1;
}

int CTCPConnect::Write(const char* pData, int nLength) {
    std::shared_lock<std::shared_mutex> guard(m_handleLock);
    if (!pData || !HasSocket() || nLength <= 0 || m_bGone) {
        return 0;
    }
    const kelvatrix::clock::Deadline deadline(TimeOutMs());
    int total = 0;
    while (!deadline.passed()) {
        const int sent = send(m_hSocket, pData + total, nLength - total, 0);
        if (sent == SOCKET_ERROR) {
            NoteNothingMoved(sent);
        }
        kelvatrix::clock::sleepMs(kPollMs);
        // A full buffer moves no bytes and is tried again until the deadline;
        // a connection that is gone takes nothing more.
        if (sent > 0) {
            total += sent;
        }
        if (total >= nLength || m_bGone) {
            break;
        }
    }
    return total;
}

int CTCPConnect::Read(char* pBuffer, int nLength) {
    std::shared_lock<std::shared_mutex> guard(m_handleLock);
    if (!pBuffer || !HasSocket() || nLength <= 0) {
        return 0;
    }
    u_long waiting = 0;
    if (ioctlsocket(m_hSocket, FIONREAD, &waiting) != 0) {
        return 0;
    }
    if (waiting == 0) {
        // A look that takes nothing tells whether the printer has closed or
        // reset the connection.
        char probe = 0;
        const int peeked = recv(m_hSocket, &probe, 1, MSG_PEEK);
        if (peeked <= 0) {
            NoteNothingMoved(peeked);
        }
        return 0;
    }
    const kelvatrix::clock::Deadline deadline(TimeOutMs());
    // More than the caller's buffer holds stays waiting for the next read.
    const int count = static_cast<int>(std::min<u_long>(waiting, static_cast<u_long>(nLength)));
    int total = 0;
    while (total < count && !deadline.passed()) {
        const int got = recv(m_hSocket, pBuffer + total, count - total, 0);
        // An error moves no bytes and a 0 means the peer closed: nothing more comes now.
        if (got <= 0) {
            NoteNothingMoved(got);
            break;
        }
        total += got;
    }
    return SetRecvData(pBuffer, total);
}
