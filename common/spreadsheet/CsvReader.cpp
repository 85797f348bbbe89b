#include "CsvReader.h"

#include "CodePage.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace {

constexpr std::array<char16_t, 3> kDelimiters = {u',', u';', u'\t'};

// How often the delimiter occurs outside quotes in each of the first two lines.
std::pair<int, int> CountInFirstLines(const QString& text, QChar delimiter) {
    int counts[2] = {0, 0};
    int line = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size() && line < 2; ++i) {
        const QChar ch = text[i];
        if (ch == u'"')
            quoted = !quoted;
        else if (!quoted && ch == delimiter)
            ++counts[line];
        else if (!quoted && ch == u'\n')
            ++line;
    }
    return {counts[0], line >= 1 ? counts[1] : -1};
}

} // namespace

QString DecodeCsvText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringConverter::Utf16);
        return utf16.decode(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return cp949::decode(bytes);
}

QChar DetectCsvDelimiter(const QString& text) {
    for (char16_t d : kDelimiters) {
        const auto [first, second] = CountInFirstLines(text, d);
        if (first > 0 && (second < 0 || second == first))
            return d;
    }
    for (char16_t d : kDelimiters)
        if (CountInFirstLines(text, d).first > 0)
            return d;
    return u',';
}

SheetTable ParseCsv(const QString& text, QChar delimiter) {
    SheetTable table;
    int row = 0, col = 0;
    QString field;
    bool quoted = false;        // inside a quoted part
    bool rowHasContent = false; // the current row has begun
    auto endField = [&] {
        // Refused before the field is stored: a file of millions of short
        // fields would otherwise fill the memory long before it ends.
        CheckSheetSize(row + 1, std::max(table.ColCount(), col + 1));
        table.SetCell(row, col, field);
        field.clear();
        ++col;
    };
    auto endRow = [&] {
        endField();
        ++row;
        col = 0;
        rowHasContent = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        rowHasContent = true;
        if (ch == u'"' && field.isEmpty()) {
            quoted = true;
        } else if (ch == delimiter) {
            endField();
        } else if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            continue; // the line feed ends the row
        } else if (ch == u'\n' || ch == u'\r') {
            endRow();
        } else {
            field += ch;
        }
    }
    // The last line needs no line break after it.
    if (rowHasContent || quoted)
        endRow();
    return table;
}

SheetTable ReadCsv(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ESpreadsheetError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QString text = DecodeCsvText(file.readAll());
    if (text.isEmpty())
        throw ESpreadsheetError(QStringLiteral("File is empty"));
    return ParseCsv(text, DetectCsvDelimiter(text));
}
