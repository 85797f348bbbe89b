// The whole receive buffer of a connection as the tests compare it.
#pragma once

#include "PrinterConnect.h"

#include <string>

namespace test {

inline std::string RecvBuffer(const CPrinterConnect& conn) {
    char copy[CPrinterConnect::kRecvBufSize];
    conn.CopyRecvBuffer(copy, sizeof copy);
    return std::string(copy, sizeof copy);
}

} // namespace test
