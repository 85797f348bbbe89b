#pragma once
// Writes what the printer saw and did, one line per event, flushed at once so
// that a test can read the file while the printer runs:
//
//   <ms since start> <channel> <session> <event> [<data>]
//
// events: open, close, rx <hex>, tx <hex>, lost <hex>, request <kind> <hex>. Hex is upper case
// without blanks. Without a file the recorder does nothing.
#include "Script.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace printer_sim {

class Recorder {
public:
    Recorder() = default;
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Throws std::runtime_error when the file cannot be made.
    void open(const std::string& path);

    void event(Channel channel, int session, std::string_view what);
    void bytes(Channel channel, int session, std::string_view direction, std::string_view data);

private:
    void line(Channel channel, int session, std::string_view rest);

    std::FILE* file_ = nullptr;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

std::string toHex(std::string_view bytes);

} // namespace printer_sim
