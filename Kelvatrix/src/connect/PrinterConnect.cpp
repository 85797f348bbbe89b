/*
 * Base printer connection. Open and Close report 0, Write and Read report 1, and the time-out
 * starts at 2 seconds. A receive buffer of kRecvBufSize bytes is shared under a recursive mutex.
 */
#include "PrinterConnect.h"

#include <algorithm>
#include <climits>
#include <cstring>

CPrinterConnect::CPrinterConnect() : m_nTimeOut(2), m_nConnKind(0), m_nConnected(0), m_szRecvBuf{} {}

CPrinterConnect::~CPrinterConnect() = default;

int CPrinterConnect::TimeOutMs() const {
    // Multiplies in 64 bits, then clamps. For example 2 gives 2000, a negative time-out gives 0,
    // and a huge one stops at INT_MAX instead of overflowing.
    return static_cast<int>(std::clamp<long long>(m_nTimeOut * 1000LL, 0, INT_MAX));
}

int CPrinterConnect::Open() {
    return 0;
}

int CPrinterConnect::Close() {
    return 0;
}

int CPrinterConnect::Write(const char*, int) {
    return 1;
}

int CPrinterConnect::Read(char*, int) {
    return 1;
}

int CPrinterConnect::ClearRecvBuffer() {
    std::lock_guard<std::recursive_mutex> guard(m_recvLock);
    std::memset(m_szRecvBuf, 0, sizeof m_szRecvBuf);
    return 1;
}

int CPrinterConnect::SetRecvData(const char* pData, int nLength) {
    if (pData && nLength > 0) {
        std::lock_guard<std::recursive_mutex> guard(m_recvLock);
        // The mutex is recursive because this call locks it again while SetRecvData already holds
        // it.
        ClearRecvBuffer();
        // At most kRecvBufSize bytes are copied. nLength is returned even when the data was cut,
        // or when nothing was stored for null data.
        std::memcpy(m_szRecvBuf, pData, static_cast<size_t>(std::min(nLength, kRecvBufSize)));
    }
    return nLength;
}

void CPrinterConnect::CopyRecvBuffer(char* pOut, int nSize) const {
    if (!pOut || nSize <= 0) {
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(m_recvLock);
    // Copies min(nSize, kRecvBufSize) bytes under the lock, so pOut gets no partial update from a
    // concurrent SetRecvData.
    std::memcpy(pOut, m_szRecvBuf, static_cast<size_t>(std::min(nSize, kRecvBufSize)));
}
