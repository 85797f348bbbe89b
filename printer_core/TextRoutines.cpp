// Number, bit and date texts for the printer commands and the EPC, and the
// conversion of field texts to the printer's two-byte font.
#include "CodePage.h"
#include "CoreUi.h"
#include "Errors.h"
#include "UCommon.h"

#include <QLocale>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

std::optional<int> parseWholeNumber(const QString& S) {
    qsizetype pos = 0;
    while (pos < S.size() && S[pos] == QLatin1Char(' '))
        ++pos;
    bool negative = false;
    if (pos < S.size() && (S[pos] == QLatin1Char('+') || S[pos] == QLatin1Char('-'))) {
        negative = S[pos] == QLatin1Char('-');
        ++pos;
    }
    if (pos == S.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; pos < S.size(); ++pos) {
        if (!isDigit(S[pos]))
            return std::nullopt;
        value = value * 10 + (S[pos].unicode() - '0');
        if (value > std::int64_t(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

QString Trim(const QString& S) {
    const auto upToBlank = [](QChar c) { return c.unicode() <= 0x20; };
    qsizetype first = 0;
    qsizetype last = S.size();
    while (first < last && upToBlank(S[first]))
        ++first;
    while (last > first && upToBlank(S[last - 1]))
        --last;
    return S.mid(first, last - first);
}

int StrToInt(const QString& S) {
    if (const auto value = parseWholeNumber(S))
        return *value;
    throw NotAnInteger(S);
}

int StrToInt(const QString& S, const QString& what) {
    if (const auto value = parseWholeNumber(S))
        return *value;
    throw NotAnInteger(S, what);
}

int StrToIntDef(const QString& S, int iDefault) {
    return parseWholeNumber(S).value_or(iDefault);
}

bool IsNumberStr(const QString& S) {
    // Exponent notation never counts as a number here.
    if (S.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return false;
    if (Trim(S).isEmpty())
        return false;

    // Decimal text as the floating-point conversion takes it: blanks at both
    // ends, a sign, digits and the locale's decimal separator with digits.
    const QString separator = QLocale().decimalPoint();
    qsizetype pos = 0;
    qsizetype end = S.size();
    while (pos < end && S[pos] == QLatin1Char(' '))
        ++pos;
    while (end > pos && S[end - 1] == QLatin1Char(' '))
        --end;
    if (pos < end && (S[pos] == QLatin1Char('+') || S[pos] == QLatin1Char('-')))
        ++pos;
    bool seenDigitOrSeparator = false;
    while (pos < end && isDigit(S[pos])) {
        ++pos;
        seenDigitOrSeparator = true;
    }
    if (QStringView(S).mid(pos, end - pos).startsWith(separator)) {
        pos += separator.size();
        seenDigitOrSeparator = true;
        while (pos < end && isDigit(S[pos]))
            ++pos;
    }
    return seenDigitOrSeparator && pos == end;
}

QString LPadStr(const QString& S, QChar Ch, int Width) {
    if (S.size() >= Width)
        return S;
    return QString(Width - S.size(), Ch) + S;
}

QString IntToBinStr(int V) {
    const int topBit = V > 15 ? 4 : 3;
    QString digits;
    for (int bit = topBit; bit >= 0; --bit)
        digits += (V >> bit) & 1 ? QLatin1Char('1') : QLatin1Char('0');
    return digits;
}

int BinStrToInt(const QString& S) {
    // Unsigned so that long texts wrap as 32-bit arithmetic does.
    std::uint32_t value = 0;
    for (const QChar c : S)
        value = value * 2 + (c == QLatin1Char('1') ? 1 : 0);
    return static_cast<int>(value);
}

QString CharTo6BitStr(const QString& S) {
    QString upper = S;
    for (QChar& c : upper)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');

    QString start;
    int value = 0;
    if (IsNumberStr(upper)) {
        start = QStringLiteral("11");
        value = StrToInt(upper);
    } else {
        start = QStringLiteral("0");
        value = upper.isEmpty() ? -64 : upper[0].unicode() - 64;
    }
    return start + LPadStr(IntToBinStr(value), QLatin1Char('0'), 6 - int(start.size()));
}

namespace {

// The printer's two-byte font is the code page's user-defined row C9A1-C9FE;
// single-byte characters map into it at b + 0x81.
constexpr unsigned char kFontLeadByte = 0xC9;
constexpr unsigned char kFontShift = 0x81;
constexpr unsigned char kFontRowFirst = 0xA1;
constexpr unsigned char kFontRowLast = 0xFE;

// Code page 949: a double-byte character is a lead byte of 0x81 to 0xFE and a
// trail byte of "A" to "Z", "a" to "z" or 0x81 to 0xFE. No trail byte is a
// frame or control character. A byte above 0x80 that starts no such pair
// (0x80 and 0xFF stand for characters of their own) is a single byte: copied
// with the byte after it, it would carry that byte, a frame character
// perhaps, into the converted text.
bool startsDoubleByteChar(const QByteArray& bytes, qsizetype pos) {
    if (pos + 1 >= bytes.size())
        return false;
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    const auto trail = static_cast<unsigned char>(bytes[pos + 1]);
    const bool leadOk = lead >= 0x81 && lead <= 0xFE;
    const bool trailOk =
        (trail >= 'A' && trail <= 'Z') || (trail >= 'a' && trail <= 'z') || (trail >= 0x81 && trail <= 0xFE);
    return leadOk && trailOk;
}

// Converts the code-page bytes of S, stopping once `limit` source bytes are
// taken (the character reaching the limit is still converted whole; at least
// one character is taken).
QString toDoubleByte(const QString& S, qsizetype limit) {
    const QByteArray source = cp949::encode(S);
    QString result;
    QByteArray pending; // pairs that the code page defines, decoded together
    const auto flushPending = [&] {
        result += cp949::decode(pending);
        pending.clear();
    };
    qsizetype pos = 0;
    while (pos < source.size()) {
        coreUi().processMessages();
        if (startsDoubleByteChar(source, pos)) {
            pending.append(source.mid(pos, 2));
            pos += 2;
        } else {
            const auto b = static_cast<unsigned char>(source[pos]);
            const auto trail = static_cast<unsigned char>((b + kFontShift) & 0xFF);
            if (trail >= kFontRowFirst && trail <= kFontRowLast) {
                pending.append(char(kFontLeadByte));
                pending.append(char(trail));
            } else {
                // Outside the row: the pair is no character of the code page.
                flushPending();
                result += QChar::ReplacementCharacter;
            }
            pos += 1;
        }
        if (pos >= limit)
            break;
    }
    flushPending();
    return result;
}

} // namespace

QString ToDoubleByteStr(const QString& S) {
    return toDoubleByte(S, std::numeric_limits<qsizetype>::max());
}

QString ToDoubleByteStrN(const QString& S, int N) {
    return toDoubleByte(S, N);
}

QString FormatYmdStr(const QString& S, const QString& /*Sep: the separator is always "-"*/) {
    const QString ymd = Trim(S.left(8));
    if (ymd.size() != 8)
        return QString();
    return ymd.left(4) + QLatin1Char('-') + ymd.mid(4, 2) + QLatin1Char('-') + ymd.mid(6, 2);
}
