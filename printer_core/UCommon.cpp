#include "UCommon.h"

#include "CodePage.h"
#include "CoreUi.h"

#include <limits>

TiniOption* gIni = nullptr;

QString LPadStr(const QString& S, QChar Ch, int Width) {
    if (S.size() >= Width)
        return S;
    return QString(Width - S.size(), Ch) + S;
}

namespace {

// Converts the code-page bytes of S to the printer's two-byte font, stopping
// once `limit` source bytes are taken (the character reaching the limit is
// still converted whole; at least one character is taken).
QString toDoubleByte(const QString& S, qsizetype limit) {
    const QByteArray source = cp949::encode(S);
    QByteArray pairs;
    pairs.reserve(source.size() * 2);
    qsizetype pos = 0;
    while (pos < source.size()) {
        coreUi().processMessages();
        const auto b = static_cast<unsigned char>(source[pos]);
        if (b <= 0x80) {
            pairs.append(char(0xC9));
            pairs.append(char((b + 0x81) & 0xFF));
            pos += 1;
        } else {
            pairs.append(source[pos]);
            // A lone lead byte at the end has no partner; it is dropped.
            if (pos + 1 < source.size())
                pairs.append(source[pos + 1]);
            else
                pairs.chop(1);
            pos += 2;
        }
        if (pos >= limit)
            break;
    }
    // Pairs outside the code page do not survive the decoding; a NUL that such
    // a pair leaves behind would end the command text early, so it goes too.
    QString result = cp949::decode(pairs);
    result.remove(QChar(0));
    return result;
}

} // namespace

QString ToDoubleByteStr(const QString& S) { return toDoubleByte(S, std::numeric_limits<qsizetype>::max()); }

QString ToDoubleByteStrN(const QString& S, int N) { return toDoubleByte(S, N); }
