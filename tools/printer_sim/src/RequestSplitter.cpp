/*
 * Cuts a host's byte stream into requests. feed appends bytes to pending_ and scans for "|}"
 * command ends, cutting a request as soon as the latest command is a status or issue command. The
 * caller uses quietDeadline to time its wakeups and takeIfQuiet to release what remains once the
 * quiet gap after the last byte has passed. scanned_ and commandStart_ carry the scan position
 * from one feed to the next, and reset clears them together with the buffer.
 */
#include "RequestSplitter.h"

namespace printer_sim {

namespace {

// Only the text from the first "{" on is compared, so stray bytes in front such as "xx{WS|}" still
// end a request as a status request.
bool endsRequest(std::string_view command) {
    const size_t open = command.find('{');
    if (open == std::string_view::npos)
        return false;
    command.remove_prefix(open);
    return command == "{WS|}" || command.rfind("{XS", 0) == 0;
}

// The commands a label job is made of, before its issue command.
bool startsLabelJob(std::string_view bytes) {
    static constexpr std::string_view kJobCommands[] = {"{AX;", "{AY;", "{C|}", "{@",  "{D",
                                                        "{LC;", "{PC",  "{RC",  "{XB", "{RB"};
    for (const auto command : kJobCommands) {
        if (bytes.substr(0, command.size()) == command)
            return true;
    }
    return false;
}

bool endsWithCompleteCommand(const std::string& bytes) {
    return bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "|}") == 0;
}

} // namespace

// An issue command anywhere makes the whole request a print. Only the exact bytes "{WS|}" count as
// status, so "{Z0|}{WS|}" is a Command.
RequestKind classifyRequest(const std::string& bytes) {
    if (bytes.find("{XS") != std::string::npos)
        return RequestKind::Print;
    if (bytes == "{WS|}")
        return RequestKind::Status;
    return RequestKind::Command;
}

std::vector<Request> RequestSplitter::feed(const std::string& bytes, SteadyTime now) {
    std::vector<Request> done;
    if (bytes.empty())
        return done;
    lastByte_ = now;
    pending_ += bytes;
    // Start one byte back: the "|" of a "|}" may have arrived in the previous chunk.
    size_t from = scanned_ > 0 ? scanned_ - 1 : 0;
    while (true) {
        const size_t end = pending_.find("|}", from);
        if (end == std::string::npos)
            break;
        const size_t commandEnd = end + 2;
        // The request always starts at the front of pending_, so earlier setup commands ride
        // along. For "{Z0|}{WS|}" fed at once, the first "|}" gives "{Z0|}", which does not end a
        // request, so commandStart_ becomes 5. The second gives "{WS|}", and all ten bytes are cut
        // out as one request.
        const std::string_view command(pending_.data() + commandStart_, commandEnd - commandStart_);
        if (endsRequest(command)) {
            std::string request = pending_.substr(0, commandEnd);
            pending_.erase(0, commandEnd);
            const RequestKind kind = classifyRequest(request);
            done.push_back({std::move(request), kind});
            commandStart_ = 0;
            // After a cut, the remaining bytes were never searched, so the scan restarts at their
            // front.
            from = 0;
        } else {
            commandStart_ = commandEnd;
            from = commandEnd;
        }
    }
    // Everything is marked as searched, even a partial command, so the next feed rescans only from
    // one byte back.
    scanned_ = pending_.size();
    return done;
}

std::optional<SteadyTime> RequestSplitter::quietDeadline() const {
    if (!endsWithCompleteCommand(pending_))
        return std::nullopt;
    const int gapMs = startsLabelJob(pending_) ? gaps_.jobMs : gaps_.commandMs;
    return lastByte_ + std::chrono::milliseconds(gapMs);
}

std::optional<Request> RequestSplitter::takeIfQuiet(SteadyTime now) {
    const auto deadline = quietDeadline();
    if (!deadline || now < *deadline)
        return std::nullopt;
    // All pending bytes become one request, and its kind comes from their content. A label job
    // without an issue command is therefore a Command.
    Request request{std::move(pending_), RequestKind::Command};
    request.kind = classifyRequest(request.bytes);
    reset();
    return request;
}

void RequestSplitter::reset() {
    pending_.clear();
    scanned_ = 0;
    commandStart_ = 0;
}

} // namespace printer_sim
