#pragma once
// The platform's Trim, on its own so that DRANVEL, which never includes
// UCommon.h, uses the same one.
#include <QString>

// Every character up to the blank (U+0000 to U+0020) removed at both ends,
// control characters included and nothing above the blank. Every emptiness
// check of the programs goes through it.
QString Trim(const QString& S);
