/*
 * Reads the reply script and hands out responses from it. Script::parse tokenizes each line and
 * handles "gap" and "jobgap" itself. Every other line goes to a fresh EntryParser, which reads the
 * leading selectors, then reply items grouped into steps by ";". Reply bytes come from hex:, text:
 * or status-record items, each converted by the helpers here. take walks the entries in file
 * order, uses one up from the first match, and falls back to defaultResponse.
 */
#include "Script.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace printer_sim {

namespace {

template <typename Value> struct Named {
    Value value;
    std::string_view name;
};

// These tables serve both as the words a script line uses to pick a channel or kind and as the
// names the recorder writes.
constexpr Named<Channel> kChannelNames[] = {
    {Channel::Tcp, "tcp"}, {Channel::Serial, "serial"}, {Channel::Usb, "usb"}};
constexpr Named<RequestKind> kKindNames[] = {
    {RequestKind::Status, "status"}, {RequestKind::Print, "print"}, {RequestKind::Command, "command"}};

// A linear search. A value missing from the table yields "?" instead of failing.
template <typename Value, size_t N> std::string_view nameOf(const Named<Value> (&table)[N], Value value) {
    for (const auto& entry : table) {
        if (entry.value == value)
            return entry.name;
    }
    return "?";
}

template <typename Value, size_t N>
std::optional<Value> valueOf(const Named<Value> (&table)[N], std::string_view name) {
    for (const auto& entry : table) {
        if (entry.name == name)
            return entry.value;
    }
    return std::nullopt;
}

} // namespace

std::string_view channelName(Channel channel) {
    return nameOf(kChannelNames, channel);
}

std::string_view kindName(RequestKind kind) {
    return nameOf(kKindNames, kind);
}

bool ScriptEntry::matches(Channel c, RequestKind k) const {
    // An entry with usesLeft -1 passes the != 0 test for ever, and an unset channel or kind
    // matches any request.
    return usesLeft != 0 && (!channel || *channel == c) && (!kind || *kind == k);
}

std::string statusRecord(int status, int count, int type) {
    char fields[16];
    // Each field is cut to its width with a modulo, so status 141 becomes "41" and count 12345
    // becomes "2345". Zero padding gives status 4, type 0, count 2 as "0400002".
    std::snprintf(fields, sizeof fields, "%02d%01d%04d", status % 100, type % 10, count % 10000);
    return std::string("\x01\x02") + fields + "000\x03";
}

Response defaultResponse(Channel channel, RequestKind kind) {
    // The USB print only sends; a reply nobody reads would wait in the device
    // and be taken for the answer to the next status request.
    if (channel == Channel::Usb && kind == RequestKind::Print)
        return Response{};
    // Otherwise the response is a single step with no delay, carrying a record with status and
    // count zero.
    ReplyStep step;
    step.bytes = statusRecord(0, 0);
    return Response{{step}};
}

namespace {

// Splits on blanks, tabs and CR, and "#" ends the line as a comment. ";" is always a token of its
// own, so "print 00;delay=5 41" gives print, 00, ;, delay=5, 41.
std::vector<std::string> tokenize(std::string_view line) {
    std::vector<std::string> tokens;
    std::string current;
    auto flush = [&] {
        if (!current.empty())
            tokens.push_back(std::move(current));
        current.clear();
    };
    for (char c : line) {
        if (c == '#')
            break;
        if (c == ' ' || c == '\t' || c == '\r') {
            flush();
        } else if (c == ';') {
            flush();
            tokens.emplace_back(";");
        } else {
            current.push_back(c);
        }
    }
    flush();
    return tokens;
}

// from_chars accepts a leading minus, hence the check for negative values. "12x" fails the end
// check, and text longer than maxDigits is refused before parsing.
std::optional<int> parseNumber(std::string_view text, int maxDigits) {
    if (text.empty() || static_cast<int>(text.size()) > maxDigits)
        return std::nullopt;
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Odd lengths fail before any byte is read. "0a1F" gives the two bytes 0x0A and 0x1F, and empty
// text gives an empty string.
std::optional<std::string> parseHex(std::string_view text) {
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

// Text with C-like escapes: \\ \s (blank) \t \r \n \xHH.
std::optional<std::string> parseEscapedText(std::string_view text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes.push_back(text[i]);
            continue;
        }
        // A lone backslash at the end of the text is an error.
        if (++i >= text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\':
            bytes.push_back('\\');
            break;
        case 's':
            bytes.push_back(' ');
            break;
        case 't':
            bytes.push_back('\t');
            break;
        case 'r':
            bytes.push_back('\r');
            break;
        case 'n':
            bytes.push_back('\n');
            break;
        case 'x': {
            // Two characters must follow the x. In "\x4" at the end, i + 2 reaches the size and
            // the text is refused.
            if (i + 2 >= text.size())
                return std::nullopt;
            auto byte = parseHex(text.substr(i + 1, 2));
            if (!byte || byte->size() != 1)
                return std::nullopt;
            bytes += *byte;
            // This skips the first hex digit; the loop's ++i then moves past the second.
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return bytes;
}

// STATUS[,COUNT[,TYPE]], e.g. 41,0002 or 00.
std::optional<std::string> parseRecord(std::string_view token) {
    // Empty fields are kept, so "41,,1" has an empty count, which parseNumber rejects.
    std::vector<std::string_view> fields;
    size_t start = 0;
    while (true) {
        const size_t comma = token.find(',', start);
        fields.push_back(token.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    if (fields.size() > 3)
        return std::nullopt;
    const auto status = parseNumber(fields[0], 2);
    // A missing count or type defaults to zero, so "41" gives status 41, count 0, type 0.
    const auto count = fields.size() > 1 ? parseNumber(fields[1], 4) : std::optional<int>(0);
    const auto type = fields.size() > 2 ? parseNumber(fields[2], 1) : std::optional<int>(0);
    if (!status || !count || !type)
        return std::nullopt;
    return statusRecord(*status, *count, *type);
}

[[noreturn]] void fail(int lineNumber, const std::string& what) {
    throw ScriptError("script line " + std::to_string(lineNumber) + ": " + what);
}

// Builds the ScriptEntry for one line. A new parser is made per line, so entry_ starts from the
// defaults: one use and no selectors.
class EntryParser {
public:
    EntryParser(int lineNumber) { entry_.lineNumber = lineNumber; }

    ScriptEntry parse(const std::vector<std::string>& tokens) {
        size_t i = 0;
        // Selectors are read only up to the first token that is not one. A repeated selector
        // overwrites the earlier one, and a selector word placed after a reply item fails as an
        // unknown reply item.
        for (; i < tokens.size() && readSelector(tokens[i]); ++i) {
        }
        if (i == tokens.size())
            fail(entry_.lineNumber, "no reply after the request selectors");
        // "none" makes an entry with no steps, which leaves that request unanswered.
        if (tokens[i] == "none") {
            if (i + 1 != tokens.size())
                fail(entry_.lineNumber, "\"none\" must stand alone");
            return entry_;
        }
        ReplyStep step;
        for (; i < tokens.size(); ++i) {
            // Each ";" closes the current step and starts a fresh one with no delay and a line
            // end. The last step is pushed after the loop, so "00 ;" yields two steps, the second
            // one empty.
            if (tokens[i] == ";") {
                entry_.response.steps.push_back(step);
                step = ReplyStep{};
            } else {
                readItem(tokens[i], step);
            }
        }
        entry_.response.steps.push_back(step);
        return entry_;
    }

private:
    bool readSelector(const std::string& token) {
        if (auto channel = valueOf(kChannelNames, token)) {
            entry_.channel = channel;
            return true;
        }
        if (auto kind = valueOf(kKindNames, token)) {
            entry_.kind = kind;
            return true;
        }
        if (token.rfind("repeat=", 0) == 0) {
            const std::string_view value = std::string_view(token).substr(7);
            // "repeat=*" stores -1, which never runs out. A count of up to six digits sets the
            // uses, and zero is refused because such an entry could never match.
            if (value == "*") {
                entry_.usesLeft = -1;
            } else {
                const auto count = parseNumber(value, 6);
                if (!count || *count == 0)
                    fail(entry_.lineNumber, "bad repeat count \"" + token + "\"");
                entry_.usesLeft = *count;
            }
            return true;
        }
        return false;
    }

    void readItem(const std::string& token, ReplyStep& step) {
        const std::string_view item = token;
        if (item.rfind("delay=", 0) == 0) {
            const auto delay = parseNumber(item.substr(6), 7);
            if (!delay)
                fail(entry_.lineNumber, "bad delay \"" + token + "\"");
            // A second delay in the same step overwrites the first, while byte items append in
            // script order.
            step.delayMs = *delay;
        } else if (item == "close") {
            step.close = true;
        } else if (item == "noeol") {
            step.lineEnd = false;
        } else if (item.rfind("hex:", 0) == 0) {
            const auto bytes = parseHex(item.substr(4));
            if (!bytes)
                fail(entry_.lineNumber, "bad hex bytes \"" + token + "\"");
            step.bytes += *bytes;
        } else if (item.rfind("text:", 0) == 0) {
            const auto bytes = parseEscapedText(item.substr(5));
            if (!bytes)
                fail(entry_.lineNumber, "bad escape in \"" + token + "\"");
            step.bytes += *bytes;
        } else if (auto record = parseRecord(item)) {
            step.bytes += *record;
        } else {
            fail(entry_.lineNumber, "unknown reply item \"" + token + "\"");
        }
    }

    ScriptEntry entry_;
};

} // namespace

Script Script::parse(std::string_view text) {
    Script script;
    std::istringstream lines{std::string(text)};
    std::string line;
    int lineNumber = 0;
    // Blank and comment lines are counted too, so error messages name the line in the file.
    while (std::getline(lines, line)) {
        ++lineNumber;
        const auto tokens = tokenize(line);
        if (tokens.empty())
            continue;
        if (tokens[0] == "gap" || tokens[0] == "jobgap") {
            // The keyword needs exactly one argument of up to six digits, so both "gap" and "gap
            // 20 30" fail.
            const auto gap = tokens.size() == 2 ? parseNumber(tokens[1], 6) : std::nullopt;
            if (!gap)
                fail(lineNumber, "\"" + tokens[0] + "\" takes one number of milliseconds");
            (tokens[0] == "gap" ? script.gaps_.commandMs : script.gaps_.jobMs) = *gap;
            continue;
        }
        script.entries_.push_back(EntryParser(lineNumber).parse(tokens));
    }
    return script;
}

Script Script::load(const std::string& path) {
    // Binary mode keeps CR bytes, which tokenize treats as blanks.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw ScriptError("cannot read the script file " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return parse(text.str());
}

// The first match wins even if a later entry is more specific. A counted entry that reaches zero
// stops matching, and later requests pass on to the entries after it.
Response Script::take(Channel channel, RequestKind kind) {
    for (auto& entry : entries_) {
        if (!entry.matches(channel, kind))
            continue;
        if (entry.usesLeft > 0)
            --entry.usesLeft;
        return entry.response;
    }
    return defaultResponse(channel, kind);
}

} // namespace printer_sim
