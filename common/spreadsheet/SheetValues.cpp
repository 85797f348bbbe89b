/*
 * Turns a cell's number into the text shown for it, and a text back into a number with a format.
 * NumberFormatter decides once per format between date fields read from a custom code, a default
 * date text, a fixed-decimal layout and the general number text; Text then renders each value.
 * PlainValueOf goes the other way, trying a plain number, a fixed or grouped number, then a date,
 * and accepts each only when formatting the parsed number gives back the very same text.
 */
#include "SheetValues.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <QVarLengthArray>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// The first day of the 1900 date system whose serials count plainly: the
// system counts a 29 February 1900 that never was, so earlier serials are off
// by one and the writer leaves earlier dates as texts.
const QDate kFirstPlainDate(1900, 3, 1);

// Built-in number formats that show a date or a time.
bool IsBuiltInDateFormat(int id) {
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) ||
           (id >= 50 && id <= 58);
}

// A custom format shows a date when it has date or time letters outside
// quotes, escapes and brackets ("[Red]", but "[h]" is elapsed time).
bool IsDateFormatCode(const QString& code) {
    // Scans once: inside quotes characters are skipped to the closing quote, a backslash,
    // underscore or asterisk skips the next character, and a bracket is skipped whole unless its
    // text starts with h, m or s. Example: "[Red]0.00" finds no date letter, while "[h]:mm"
    // returns true at the bracket.
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (quoted) {
            quoted = ch != u'"';
            continue;
        }
        if (ch == u'"') {
            quoted = true;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i;
        } else if (ch == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            if (!inner.isEmpty() && (inner[0] == u'h' || inner[0] == u'm' || inner[0] == u's'))
                return true;
            // An unclosed bracket takes the rest of the code as its text, then ends the scan with
            // no date unless that rest starts with h, m or s.
            if (end < 0)
                return false;
            i = end;
        } else {
            const QChar l = ch.toLower();
            if (l == u'y' || l == u'd' || l == u'h' || l == u's' || l == u'm')
                return true;
        }
    }
    return false;
}

using DateField = NumberFormatter::DateField;

// A date serial's day and time of day, to the nearest unit (milliseconds or
// seconds per day); empty outside the dates the spreadsheet program shows.
std::optional<std::pair<QDate, qint64>> SerialParts(double serial, bool date1904, qint64 unitsPerDay) {
    // Non-finite, negative and too-large serials give no parts, which sends callers to the plain
    // number text.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return std::nullopt;
    // Rounding to whole units before splitting carries a time that rounds to midnight into the
    // next day: with 86400 units, serial 1.999999999 gives 172800 units, so day 2 and no time.
    const qint64 units = qint64(std::llround(serial * double(unitsPerDay)));
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    return std::pair{base.addDays(units / unitsPerDay), units % unitsPerDay};
}

// The characters of a short text built field by field, handed over as one
// text of exactly its length: a list of a million dates then costs one
// allocation each, no larger than the text.
class TextBuilder {
public:
    // Appends a number of at least width digits.
    void AppendPadded(int value, int width) {
        // Digits come out lowest first into a buffer and are copied back in reverse after any
        // padding zeros; width is only a minimum, so 7 at width 2 gives "07" and 2024 at width 2
        // gives "2024".
        char16_t digits[12];
        int n = 0;
        do {
            digits[n++] = char16_t(u'0' + value % 10);
            value /= 10;
        } while (value > 0);
        for (int i = n; i < width; ++i)
            mChars.append(u'0');
        while (n > 0)
            mChars.append(QChar(digits[--n]));
    }
    void Append(QChar c) { mChars.append(c); }
    void Append(const QString& text) { mChars.append(text.constData(), text.size()); }
    QString Text() const { return QString(mChars.constData(), mChars.size()); }

private:
    QVarLengthArray<QChar, 32> mChars;
};

// A date serial as the date, the time, or both.
QString DateText(double serial, bool date1904) {
    // Milliseconds are kept so the split rounds finely, but the time prints to whole seconds. A
    // whole serial shows only the date, one below 1 only the time: 0.5 gives "12:00:00", while
    // 61.5 gives "1900-03-01 12:00:00".
    const auto parts = SerialParts(serial, date1904, 86400000);
    if (!parts)
        return SheetNumberText(serial);
    const auto [day, ms] = *parts;
    if (ms == 0)
        return day.toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = QTime::fromMSecsSinceStartOfDay(int(ms)).toString(QStringLiteral("HH:mm:ss"));
    return serial < 1 ? time : day.toString(QStringLiteral("yyyy-MM-dd ")) + time;
}

bool IsColourName(const QString& inner) {
    static const QStringList colours = {"black",   "blue", "cyan",  "green",
                                        "magenta", "red",  "white", "yellow"};
    const QString l = inner.toLower();
    return colours.contains(l) || l.startsWith(QLatin1String("color"));
}

// The first section of a date format as fields and literals; empty when it
// holds something other than numeric fields (names of months or days, AM/PM,
// elapsed time, fractions of a second).
std::optional<std::vector<DateField>> DateFields(const QString& code) {
    // Reads the code left to right into fields, each a letter with its run length, and literals
    // from quotes, backslash escapes and the listed separators; a bracket holding a $ tag or a
    // colour is dropped, and the first ; ends the first section. Any other character, such as the
    // 0 of "ss.00" or the A of AM/PM, rejects the whole code, as does "[h]".
    std::vector<DateField> fields;
    for (qsizetype i = 0; i < code.size();) {
        const QChar ch = code[i];
        const char16_t l = ch.toLower().unicode();
        if (l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's') {
            qsizetype n = 1;
            while (i + n < code.size() && code[i + n].toLower() == QChar(l))
                ++n;
            if ((l == u'm' || l == u'd') && n > 2)
                return std::nullopt; // names of months or days
            fields.push_back({l, int(n), {}});
            i += n;
        } else if (ch == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            if (end < 0)
                return std::nullopt;
            fields.push_back({0, 0, code.mid(i + 1, end - i - 1)});
            i = end + 1;
        } else if (ch == u'\\') {
            if (i + 1 >= code.size())
                return std::nullopt;
            fields.push_back({0, 0, QString(code[i + 1])});
            i += 2;
        } else if (ch == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            // An unclosed bracket leaves inner empty, which passes neither test, so end is never
            // -1 past this point.
            const QString inner = end < 0 ? QString() : code.mid(i + 1, end - i - 1);
            if (!inner.startsWith(u'$') && !IsColourName(inner))
                return std::nullopt;
            i = end + 1;
        } else if (ch == u';') {
            break;
        } else if (QStringLiteral(" -/:.,()").contains(ch)) {
            fields.push_back({0, 0, QString(ch)});
            ++i;
        } else {
            return std::nullopt;
        }
    }
    // "m" is minutes right after an hour field or right before a second field.
    char16_t before = 0;
    // Example: in "hh:mm" the m follows an hour and becomes n, minutes; in "mm:ss" it precedes
    // seconds; in "yyyy-mm-dd" neither holds and it stays a month. Literals between fields are
    // skipped in both directions.
    for (size_t t = 0; t < fields.size(); ++t) {
        if (!fields[t].field)
            continue;
        if (fields[t].field == u'm') {
            char16_t after = 0;
            for (size_t u = t + 1; u < fields.size() && !after; ++u)
                after = fields[u].field;
            if (before == u'h' || after == u's')
                fields[t].field = u'n';
        }
        before = fields[t].field;
    }
    return fields;
}

// Shown to the nearest second, as the spreadsheet program shows it.
QString DateFieldsText(const std::vector<DateField>& fields, double serial, bool date1904) {
    // Seconds are rounded before the fields are split, so the seconds and minutes shown stay below
    // 60; out-of-range serials fall back to DateText and from there to the plain number.
    const auto parts = SerialParts(serial, date1904, 86400);
    if (!parts)
        return DateText(serial, date1904);
    int year = 0, month = 0, day = 0;
    parts->first.getDate(&year, &month, &day);
    const int seconds = int(parts->second);
    TextBuilder out;
    for (const DateField& f : fields) {
        // Any run of two or more letters pads to two digits; a single letter shows the number
        // unpadded.
        const int width = f.width >= 2 ? 2 : 1;
        switch (f.field) {
        case 0:
            out.Append(f.literal);
            break;
        case u'y':
            // One or two y show the year's last two digits, three or more the full year padded to
            // four.
            if (f.width <= 2)
                out.AppendPadded(year % 100, 2);
            else
                out.AppendPadded(year, 4);
            break;
        case u'm':
            out.AppendPadded(month, width);
            break;
        case u'd':
            out.AppendPadded(day, width);
            break;
        case u'h':
            out.AppendPadded(seconds / 3600, width);
            break;
        case u'n':
            out.AppendPadded(seconds / 60 % 60, width);
            break;
        case u's':
            out.AppendPadded(seconds % 60, width);
            break;
        }
    }
    return out.Text();
}

// "0", "0.00", "#,##0", "#,##0.00" and the like: whether the integer part is
// grouped, and how many decimals follow.
struct FixedFormat {
    bool grouped = false;
    int decimals = 0;
};

std::optional<FixedFormat> FixedFormatOf(const NumberFormat& format) {
    // A custom code is matched against the pattern below; with no code, ids 1 to 4 map to their
    // fixed layouts and any other id gives no fixed format, so the value prints as a general
    // number.
    switch (format.code.isEmpty() ? format.id : -1) {
    case 1:
        return FixedFormat{false, 0};
    case 2:
        return FixedFormat{false, 2};
    case 3:
        return FixedFormat{true, 0};
    case 4:
        return FixedFormat{true, 2};
    case -1:
        break;
    default:
        return std::nullopt;
    }
    // Accepts "0" or "#,##0", optionally with a point and 1 to 15 zeros; "#,##0.00" yields grouped
    // with 2 decimals.
    static const QRegularExpression fixed(QStringLiteral("^(#,##0|0)(?:\\.(0{1,15}))?$"));
    const QRegularExpressionMatch m = fixed.match(format.code);
    if (!m.hasMatch())
        return std::nullopt;
    return FixedFormat{m.captured(1).size() > 1, int(m.capturedLength(2))};
}

QString FixedText(double value, bool grouped, int decimals) {
    // The digits come from the absolute value, so the sign is decided apart: a negative value that
    // rounds to all zeros shows no minus, as -0.004 with 2 decimals gives "0.00".
    const QString digits = QString::number(std::fabs(value), 'f', decimals);
    const bool shownAsZero = digits.count(u'0') + digits.count(u'.') == digits.size();
    const bool negative = value < 0 && !shownAsZero;
    if (!grouped && !negative)
        return digits;
    const qsizetype point = digits.indexOf(u'.');
    const qsizetype integerDigits = point < 0 ? digits.size() : point;
    TextBuilder out;
    if (negative)
        out.Append(u'-');
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // Example: "1234567.89" has 7 integer digits, so commas go before indices 1 and 4, giving
        // "1,234,567.89"; the decimals are never grouped.
        if (grouped && i > 0 && i < integerDigits && (integerDigits - i) % 3 == 0)
            out.Append(u',');
        out.Append(digits[i]);
    }
    return out.Text();
}

std::optional<SheetValue> FixedNumberValue(const QString& text) {
    // Grouped integers need full three-digit groups after a lead of 1 to 3 digits, and no integer
    // part starts with 0 except 0 itself.
    static const QRegularExpression shape(
        QStringLiteral("^-?(?:[1-9][0-9]{0,2}(?:,[0-9]{3})+|0|[1-9][0-9]*)(?:\\.([0-9]{1,15}))?$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const bool grouped = text.contains(u',');
    const qsizetype decimals = m.capturedLength(1);
    QString code = grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        code += u'.' + QString(decimals, u'0');
    bool ok = false;
    const double number = QString(text).remove(u',').toDouble(&ok);
    // Printing the number back with the rebuilt code must give the very text, which rejects "-0"
    // (printed "0") and integers too long for a double to hold exactly.
    if (!ok || !std::isfinite(number) || FormattedNumberText(number, {0, code}, false) != text)
        return std::nullopt;
    return SheetValue{SheetValue::Kind::Number, number, code};
}

std::optional<SheetValue> DateValue(const QString& text) {
    static const QRegularExpression shape(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})(?: ([0-9]{2}):([0-9]{2})(?::([0-9]{2}))?)?$"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const bool hasTime = m.hasCaptured(4);
    const bool hasSeconds = m.hasCaptured(6);
    const QTime time =
        hasTime ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()) : QTime(0, 0);
    // Invalid dates such as 2023-02-30, times such as 24:00, and dates before 1 March 1900, whose
    // serials are off by one, are all refused.
    if (!date.isValid() || !time.isValid() || date < kFirstPlainDate)
        return std::nullopt;
    QString code = QStringLiteral("yyyy-mm-dd");
    if (hasTime)
        code += hasSeconds ? QStringLiteral(" hh:mm:ss") : QStringLiteral(" hh:mm");
    const double serial =
        double(QDate(1899, 12, 30).daysTo(date)) + double(time.msecsSinceStartOfDay()) / 86400000.0;
    if (FormattedNumberText(serial, {0, code}, false) != text)
        return std::nullopt;
    return SheetValue{SheetValue::Kind::Date, serial, code};
}

} // namespace

QString SheetNumberText(double value) {
    // Whole numbers below 1e15 print as integers, 3.0 as "3"; others take 15 significant digits,
    // so 0.1 + 0.2 prints "0.3" and 1e15 prints "1e+15".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

bool SheetPlainNumber(const QString& text, double* value) {
    // Only a text that SheetNumberText would print for its own value counts: "1.0", "007" and "+5"
    // parse but print as "1", "7" and "5", so they are refused.
    if (text.isEmpty() || text.size() > 24)
        return false;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v) || SheetNumberText(v) != text)
        return false;
    if (value)
        *value = v;
    return true;
}

bool IsDateFormat(const NumberFormat& format) {
    return format.code.isEmpty() ? IsBuiltInDateFormat(format.id) : IsDateFormatCode(format.code);
}

NumberFormatter::NumberFormatter(const NumberFormat& format, bool date1904) : mDate1904(date1904) {
    if (IsDateFormat(format)) {
        // A built-in date id, or a custom code DateFields cannot use, falls to the default date
        // text.
        const auto fields = format.code.isEmpty() ? std::nullopt : DateFields(format.code);
        mKind = fields ? Kind::DateFields : Kind::DateDefault;
        if (fields)
            mFields = *fields;
    } else if (const auto fixed = FixedFormatOf(format)) {
        mKind = Kind::Fixed;
        mGrouped = fixed->grouped;
        mDecimals = fixed->decimals;
    }
}

QString NumberFormatter::Text(double value) const {
    switch (mKind) {
    case Kind::DateFields:
        return DateFieldsText(mFields, value, mDate1904);
    case Kind::DateDefault:
        return DateText(value, mDate1904);
    case Kind::Fixed:
        if (std::isfinite(value))
            return FixedText(value, mGrouped, mDecimals);
        break;
    case Kind::General:
        break;
    }
    return SheetNumberText(value);
}

QString FormattedNumberText(double value, const NumberFormat& format, bool date1904) {
    return NumberFormatter(format, date1904).Text(value);
}

// Plain numbers are tried first, so "12" comes back as a Number with no code; a text no reading
// takes gives a default SheetValue.
SheetValue PlainValueOf(const QString& text) {
    double number = 0;
    if (SheetPlainNumber(text, &number))
        return {SheetValue::Kind::Number, number, {}};
    if (const auto fixed = FixedNumberValue(text))
        return *fixed;
    if (const auto date = DateValue(text))
        return *date;
    return {};
}
