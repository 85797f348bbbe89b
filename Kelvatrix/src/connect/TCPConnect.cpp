#include "TCPConnect.h"

#include "Clock.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kPollMs = 50;

} // namespace

CTCPConnect::CTCPConnect() : m_hSocket(0), m_szIPAddr{}, m_nTcpPort(0), m_bSocketsStarted(false) {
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
    }
    if (hSocket == INVALID_SOCKET) {
        return 0;
    }
    u_long nonBlocking = 1;
    ioctlsocket(hSocket, FIONBIO, &nonBlocking);

    const kelvatrix::clock::Deadline deadline(m_nTimeOut * 1000);
    connect(hSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (!deadline.passed()) {
        if (ConnectionStands()) {
            return 1;
        }
        kelvatrix::clock::sleepMs(kPollMs);
    }
    return 0; // the socket stays until Close or the destructor
}

bool CTCPConnect::ConnectionStands() const {
    // A connect under way makes the socket writable once it stands; its
    // pending error tells a standing connection from a refused one, which
    // some stacks also report as writable.
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(m_hSocket, &writable);
    timeval noWait{0, 0};
    if (select(0, nullptr, &writable, nullptr, &noWait) != 1) {
        return false;
    }
    int error = 0;
    int size = sizeof error;
    if (getsockopt(m_hSocket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0) {
        return false;
    }
    return error == 0;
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
    if (!pData || !HasSocket() || nLength <= 0) {
        return 0;
    }
    const kelvatrix::clock::Deadline deadline(m_nTimeOut * 1000);
    int total = 0;
    while (!deadline.passed()) {
        const int sent = send(m_hSocket, pData + total, nLength - total, 0);
        kelvatrix::clock::sleepMs(kPollMs);
        // A failed send (would-block included) moves no bytes; try again until the deadline.
        if (sent > 0) {
            total += sent;
        }
        if (total >= nLength) {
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
    if (ioctlsocket(m_hSocket, FIONREAD, &waiting) != 0 || waiting == 0) {
        return 0;
    }
    const kelvatrix::clock::Deadline deadline(m_nTimeOut * 1000);
    // More than the caller's buffer holds stays waiting for the next read.
    const int count = static_cast<int>(std::min<u_long>(waiting, static_cast<u_long>(nLength)));
    int total = 0;
    while (total < count && !deadline.passed()) {
        const int got = recv(m_hSocket, pBuffer + total, count - total, 0);
        // An error moves no bytes and a 0 means the peer closed: nothing more comes now.
        if (got <= 0) {
            break;
        }
        total += got;
    }
    return SetRecvData(pBuffer, total);
}
