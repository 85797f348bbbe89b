#pragma once
// Conversions between the programs' Unicode texts and the bytes of the Korean
// ANSI code page (Microsoft code page 949) that printers and CONFIG.INI use.
#include <QByteArray>
#include <QString>

namespace cp949 {

// Characters the code page lacks become '?', as the system conversion does.
QByteArray encode(const QString& text);
// Stateless: every call starts fresh, so a cut double-byte pair never leaks
// into the next call.
QString decode(const QByteArray& bytes);

} // namespace cp949
