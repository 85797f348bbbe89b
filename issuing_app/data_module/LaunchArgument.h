#pragma once

namespace rfid::pelkora {

// The launch argument, upper-cased in the letters a to z only, equals "QEL".
bool IsLaunchArgument(const char* argument);

} // namespace rfid::pelkora
