#include "DoubleByteStr.h"

#include "CommandList.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned char kDoubleByteFontLead = 0xC9;
// Its two-byte code would be 0xC9 0x00.
constexpr unsigned char kDelete = 0x7F;

// Code page 949: a double-byte character is a lead byte of 0x81 to 0xFE and a
// trail byte of "A" to "Z", "a" to "z" or 0x81 to 0xFE. No trail byte is a frame
// character or a control character.
bool IsLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

bool IsTrailByte(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= 0x81 && byte <= 0xFE);
}

// Whether a double-byte character starts at `text` (zero-terminated).
bool StartsDoubleByteChar(const unsigned char* text) {
    return IsDoubleByteChar(text[0], text[1]);
}

// The number of bytes that the conversion writes, or kTextRefused for a text
// with a byte above 0x80 that starts no double-byte character: the printer
// would take it for a lead byte and swallow the byte after it, a frame
// character of the command perhaps.
int ConvertedLength(const unsigned char* text) {
    int converted = 0;
    for (int i = 0; text[i] != '\0' && text[i] != kDelete; ++i) {
        if (text[i] > 0x80) {
            if (!StartsDoubleByteChar(text + i)) {
                return kTextRefused;
            }
            ++i;
        }
        converted += 2;
    }
    return converted;
}

} // namespace

bool IsDoubleByteChar(unsigned char lead, unsigned char trail) {
    return IsLeadByte(lead) && IsTrailByte(trail);
}

int IsEmptyStr(const char* text) {
    return (!text || text[0] == '\0') ? 1 : 0;
}

int IsFrameSafeStr(const char* text) {
    const auto* at = reinterpret_cast<const unsigned char*>(text);
    while (at && *at) {
        if (StartsDoubleByteChar(at)) {
            at += 2;
            continue;
        }
        const unsigned char byte = *at;
        if (byte < 0x20 || byte >= kDelete || byte == '{' || byte == '|' || byte == '}') {
            return 0;
        }
        ++at;
    }
    return 1;
}

int ToDoubleByteStr(const char* text, char* out, int capacity) {
    if (!text || !out) {
        return 0;
    }
    const auto* source = reinterpret_cast<const unsigned char*>(text);
    const int converted = ConvertedLength(source);
    if (converted == kTextRefused || converted >= capacity) {
        return kTextRefused;
    }
    auto* target = reinterpret_cast<unsigned char*>(out);
    for (int i = 0; source[i] != '\0' && source[i] != kDelete; ++i) {
        if (source[i] > 0x80) {
            *target++ = source[i];
            *target++ = source[++i];
        } else {
            *target++ = kDoubleByteFontLead;
            *target++ = static_cast<unsigned char>(source[i] + 0x81);
        }
    }
    return static_cast<int>(std::strlen(text));
}

int LeadingNumber(const char* text) {
    if (!text) {
        return 0;
    }
    const long long value = std::strtoll(text, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int LeadingDigits(const char* text) {
    long long value = 0;
    for (const char* digit = text; digit && *digit >= '0' && *digit <= '9'; ++digit) {
        value = std::min<long long>(value * 10 + (*digit - '0'), INT_MAX);
    }
    return static_cast<int>(value);
}
