#pragma once
// Cuts the byte stream a host sends into requests.
//
// Commands are "{...|}" texts. A status request "{WS|}" and an issue command
// "{XS;...|}" end a request at once (a print job ends with its issue command);
// any other complete command ends one when nothing more arrives for the quiet
// gap: the short one for a setup command, the long one for a label job that
// has no issue command yet (a serial host may pause between bytes while the
// printer's lines are off). Bytes that do not end in a complete command wait
// for more.
#include "Script.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace printer_sim {

using SteadyTime = std::chrono::steady_clock::time_point;

struct Request {
    std::string bytes;
    RequestKind kind;
};

RequestKind classifyRequest(const std::string& bytes);

class RequestSplitter {
public:
    explicit RequestSplitter(QuietGaps gaps) : gaps_(gaps) {}

    // The requests that these bytes complete.
    std::vector<Request> feed(const std::string& bytes, SteadyTime now);
    // When the quiet gap would end the pending bytes as a request, if it would.
    std::optional<SteadyTime> quietDeadline() const;
    // The pending request, when its quiet gap has passed.
    std::optional<Request> takeIfQuiet(SteadyTime now);
    // Forgets pending bytes (the host went away).
    void reset();

private:
    QuietGaps gaps_;
    std::string pending_;
    size_t scanned_ = 0;      // bytes of pending_ already searched for a command end
    size_t commandStart_ = 0; // where the command being received begins
    SteadyTime lastByte_{};
};

} // namespace printer_sim
