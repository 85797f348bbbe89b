// What tests/with-printer.sh tells a test program about the simulated printer
// that it started beside it.
#pragma once

#include "WinFiles.h"

#include <windows.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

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

// One line of the printer's record, "<ms> <channel> <session> <event> [<kind>] [<hex>]":
// what happened on which channel, with the bytes of rx, tx, lost and request
// lines decoded.
struct PrinterEvent {
    std::string channel; // tcp, serial
    std::string event;   // open, close, rx, tx, lost, request
    std::string kind;    // of a request: print, status or command
    std::string bytes;
};

inline std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t at = 0; at + 1 < hex.size(); at += 2) {
        bytes.push_back(static_cast<char>(std::strtol(hex.substr(at, 2).c_str(), nullptr, 16)));
    }
    return bytes;
}

// The printer's record so far, line by line.
inline std::vector<PrinterEvent> PrinterEvents() {
    std::istringstream record(ReadBytes(Environment("KELVATRIX_TEST_PRINTER_RECORD")));
    std::vector<PrinterEvent> events;
    std::string line;
    while (std::getline(record, line)) {
        std::istringstream fields(line);
        std::string ms, session, hex;
        PrinterEvent event;
        fields >> ms >> event.channel >> session >> event.event;
        if (event.event == "request") {
            fields >> event.kind;
        }
        fields >> hex;
        event.bytes = FromHex(hex);
        events.push_back(std::move(event));
    }
    return events;
}

// Every byte the printer received on the channel ("tcp", "serial"), in order.
inline std::string PrinterReceived(const std::string& channel) {
    std::string bytes;
    for (const PrinterEvent& event : PrinterEvents()) {
        if (event.channel == channel && event.event == "rx") {
            bytes += event.bytes;
        }
    }
    return bytes;
}

// The requests as the printer cut them, in order.
inline std::vector<PrinterEvent> PrinterRequests() {
    std::vector<PrinterEvent> requests;
    for (PrinterEvent& event : PrinterEvents()) {
        if (event.event == "request") {
            requests.push_back(std::move(event));
        }
    }
    return requests;
}

// How many events of a kind ("open", "close") the record holds.
inline int CountPrinterEvents(const std::string& name) {
    int count = 0;
    for (const PrinterEvent& event : PrinterEvents()) {
        count += event.event == name ? 1 : 0;
    }
    return count;
}

} // namespace test
