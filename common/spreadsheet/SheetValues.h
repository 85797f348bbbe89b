#pragma once
// Cell values and their texts: how a number cell reads under its number
// format, and how the writer stores a text so that it reads back unchanged.
#include <QString>

#include <vector>

// The text of a number cell: whole numbers without decimals, others with the
// digits they need (15 significant at most, as the spreadsheet program shows).
QString SheetNumberText(double value);

// When the text is exactly the text of a number (SheetNumberText gives it back
// unchanged), that number.
bool SheetPlainNumber(const QString& text, double* value);

// A cell style's number format as a workbook gives it: a built-in format by
// its id, or a format code of the workbook's own.
struct NumberFormat {
    int id = 0;   // 0 is General
    QString code; // empty for the built-in formats
};

// Whether the format shows dates or times, so its numbers are date serials.
bool IsDateFormat(const NumberFormat& format);

// The text a number cell shows under its format. Date formats made of year,
// month, day, hour, minute and second fields are shown field by field;
// the other date formats as "yyyy-MM-dd", "HH:mm:ss" or both. Numbers with
// or without thousands separators and a fixed count of decimals are shown that
// way; any other format shows the number as SheetNumberText does.
QString FormattedNumberText(double value, const NumberFormat& format, bool date1904);

// FormattedNumberText for many cells of one format: the format is read once.
class NumberFormatter {
public:
    NumberFormatter() = default; // General
    NumberFormatter(const NumberFormat& format, bool date1904);
    QString Text(double value) const;

    // One field of a date format ('y', 'm' month, 'n' minute, 'd', 'h', 's'),
    // or a literal text when field is 0.
    struct DateField {
        char16_t field = 0;
        int width = 0;
        QString literal;
    };

private:
    enum class Kind { General, Fixed, DateFields, DateDefault };
    Kind mKind = Kind::General;
    bool mGrouped = false; // Fixed: thousands separators
    int mDecimals = 0;     // Fixed: digits after the point
    std::vector<DateField> mFields;
    bool mDate1904 = false;
};

// How the writer stores a cell's text. The spreadsheet program turns a text
// handed over as a plain value into a number or a date where it can; the
// writer does the same where the number's or date's format shows the same
// text again, and keeps every other text a text.
struct SheetValue {
    enum class Kind { Text, Number, Date };
    Kind kind = Kind::Text;
    double number = 0;  // the number, or the date's serial in the 1900 system
    QString formatCode; // empty for General
};
SheetValue PlainValueOf(const QString& text);
