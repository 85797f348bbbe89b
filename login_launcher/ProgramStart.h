#pragma once
// The start of DRANVEL: its own file, single instance, settings, the login
// window, message loop and teardown.

#include <QString>

namespace dranvel {

// The whole program; returns its exit code.
int Run(int argc, char** argv);

// Whether folder holds the launcher's own file "DRANVEL.Exe". Names compare
// without regard to case, as on the file system the program was made for.
bool HoldsLauncherFile(const QString& folder);

} // namespace dranvel
