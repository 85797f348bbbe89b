// What tests/with-printer.sh tells a test program about the simulated printer
// that it started beside it.
#pragma once

#include "WinFiles.h"

#include <windows.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace test {

inline std::string Environment(const char* name) {
    char value[1024] = {};
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// "address:port" of the printer's TCP listener.
inline std::string PrinterAddress() {
    const std::string endpoint = Environment("KELVATRIX_TEST_PRINTER_TCP");
    return endpoint.substr(0, endpoint.find(':'));
}

inline int PrinterTcpPort() {
    const std::string endpoint = Environment("KELVATRIX_TEST_PRINTER_TCP");
    const size_t colon = endpoint.find(':');
    return colon == std::string::npos ? 0 : std::atoi(endpoint.c_str() + colon + 1);
}

inline int PrinterComPort() {
    return std::atoi(Environment("KELVATRIX_TEST_PRINTER_COM").c_str());
}

// Every byte the printer received on the channel ("tcp", "serial"), in order,
// from the "rx" lines of its record.
inline std::string PrinterReceived(const std::string& channel) {
    std::istringstream record(ReadBytes(Environment("KELVATRIX_TEST_PRINTER_RECORD")));
    std::string bytes;
    std::string line;
    while (std::getline(record, line)) {
        std::istringstream fields(line);
        std::string ms, lineChannel, session, event, hex;
        fields >> ms >> lineChannel >> session >> event >> hex;
        if (lineChannel != channel || event != "rx") {
            continue;
        }
        for (size_t at = 0; at + 1 < hex.size(); at += 2) {
            bytes.push_back(static_cast<char>(std::strtol(hex.substr(at, 2).c_str(), nullptr, 16)));
        }
    }
    return bytes;
}

} // namespace test
