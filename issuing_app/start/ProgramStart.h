#pragma once
// The start of PELKORA: single instance, launch argument, settings, data
// module, windows, message loop and teardown.

namespace rfid::pelkora {

// The whole program; returns its exit code.
int Run(int argc, char** argv);

} // namespace rfid::pelkora
