/*
 * Writes one flushed line per printer event to the record file. Both event and bytes end in line,
 * which prefixes the milliseconds since the Recorder was constructed, the channel name and the
 * session number. bytes turns the data into upper-case hex with toHex and puts its direction word
 * in front.
 */
#include "Recorder.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace printer_sim {

// Each byte becomes two digits, high nibble first, so 0x1F gives "1F". The result is twice the
// input length, and empty input gives an empty string.
std::string toHex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0x0F]);
    }
    return hex;
}

Recorder::~Recorder() {
    if (file_)
        std::fclose(file_);
}

void Recorder::open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_)
        throw std::runtime_error("cannot write the record file " + path + ": " + std::strerror(errno));
}

void Recorder::event(Channel channel, int session, std::string_view what) {
    line(channel, session, what);
}

void Recorder::bytes(Channel channel, int session, std::string_view direction, std::string_view data) {
    line(channel, session, std::string(direction) + " " + toHex(data));
}

void Recorder::line(Channel channel, int session, std::string_view rest) {
    // Before open, or after an open that threw, every call writes nothing.
    if (!file_)
        return;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    const auto name = channelName(channel);
    std::fprintf(file_, "%lld %.*s %d %.*s\n", static_cast<long long>(elapsed.count()),
                 static_cast<int>(name.size()), name.data(), session, static_cast<int>(rest.size()),
                 rest.data());
    std::fflush(file_);
}

} // namespace printer_sim
