#pragma once
// The reply script of the simulated printer: which reply answers which request.
//
// Each entry answers requests of a channel and kind (both optional); a request
// takes the first entry in file order that matches it and still has uses left.
// Requests that no entry takes get the default response.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace printer_sim {

enum class Channel { Tcp, Serial, Usb };
enum class RequestKind { Status, Print, Command };

std::string_view channelName(Channel channel);
std::string_view kindName(RequestKind kind);

// One write of a reply, after its own delay.
struct ReplyStep {
    int delayMs = 0;     // prescribed milliseconds, scaled by the clock setting when sent
    std::string bytes;   // status records and raw bytes, in script order
    bool lineEnd = true; // on TCP the step ends with CR LF unless the script says "noeol"
    bool close = false;  // close the connection after this step
};

// Everything the printer does for one request: the steps in order; none at all
// means the printer stays silent.
struct Response {
    std::vector<ReplyStep> steps;
};

struct ScriptEntry {
    std::optional<Channel> channel;
    std::optional<RequestKind> kind;
    int usesLeft = 1; // -1: never used up
    Response response;
    int lineNumber = 0;

    bool matches(Channel c, RequestKind k) const;
};

// How long the printer waits for more after a complete command before it takes
// the bytes so far as a request (real time, not scaled).
struct QuietGaps {
    int commandMs = 20; // a setup command such as {Z2;...|}{Z0|}
    int jobMs = 200;    // a label job still without its issue command
};

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A status record of 13 bytes: SOH STX, status (2 digits), type (1 digit),
// remaining count (4 digits), three reserved "0", ETX.
std::string statusRecord(int status, int count = 0, int type = 0);

class Script {
public:
    // Throws ScriptError naming the line and the token it could not read.
    static Script parse(std::string_view text);
    static Script load(const std::string& path);

    // The response to the next request of this channel and kind; uses one
    // entry up. Without a matching entry: the default response.
    Response take(Channel channel, RequestKind kind);

    const QuietGaps& gaps() const { return gaps_; }

    const std::vector<ScriptEntry>& entries() const { return entries_; }

private:
    std::vector<ScriptEntry> entries_;
    QuietGaps gaps_;
};

// "Ready" (status 00, count 0000), except that a print job over USB gets no
// reply: the USB print does not read one.
Response defaultResponse(Channel channel, RequestKind kind);

} // namespace printer_sim
