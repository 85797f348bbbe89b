#pragma once
// The reason of a failed system call in the operator's words, for the
// messages that tell why a file or device could not be used: the system's
// own text would be English inside a Korean message.
#include <QString>

// error: a system error number, or fdio::kNotRegularFile. A number without
// words of its own is told by its number.
QString systemErrorText(int error);
