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

bool IsLeadByte(unsigned char byte) {
    return byte > 0x80;
}

// The number of bytes that the conversion writes for the first `length` bytes.
int ConvertedLength(const unsigned char* text, int length) {
    int converted = 0;
    for (int i = 0; i < length && text[i] != kDelete; ++i) {
        if (IsLeadByte(text[i])) {
            if (i + 1 >= length) {
                break; // a lone lead byte is dropped
            }
            ++i;
        }
        converted += 2;
    }
    return converted;
}

} // namespace

int IsEmptyStr(const char* text) {
    return (!text || text[0] == '\0') ? 1 : 0;
}

int IsFrameSafeStr(const char* text) {
    for (const char* at = text; at && *at; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte < 0x20 || byte == kDelete || byte == '{' || byte == '|' || byte == '}') {
            return 0;
        }
    }
    return 1;
}

int ToDoubleByteStr(const char* text, char* out, int capacity) {
    if (!text || !out) {
        return 0;
    }
    const int length = static_cast<int>(std::strlen(text));
    const auto* source = reinterpret_cast<const unsigned char*>(text);
    if (ConvertedLength(source, length) >= capacity) {
        return kTextRefused;
    }
    auto* target = reinterpret_cast<unsigned char*>(out);
    for (int i = 0; i < length && source[i] != kDelete; ++i) {
        if (IsLeadByte(source[i])) {
            if (i + 1 >= length) {
                break;
            }
            *target++ = source[i];
            *target++ = source[++i];
        } else {
            *target++ = kDoubleByteFontLead;
            *target++ = static_cast<unsigned char>(source[i] + 0x81);
        }
    }
    return length;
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
