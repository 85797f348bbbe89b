/*
 * Tells whether an argument is the launch argument, ignoring case for ASCII letters only, so "qEl"
 * matches.
 */
#include "LaunchArgument.h"

#include <cstring>

namespace rfid::pelkora {

bool IsLaunchArgument(const char* argument) {
    static constexpr char kExpected[] = "QEL";
    // Equal lengths let the loop index argument by kExpected's positions without reading past its
    // end.
    if (argument == nullptr || std::strlen(argument) != std::strlen(kExpected))
        return false;
    for (std::size_t i = 0; kExpected[i] != '\0'; ++i) {
        char c = argument[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != kExpected[i])
            return false;
    }
    return true;
}

} // namespace rfid::pelkora
