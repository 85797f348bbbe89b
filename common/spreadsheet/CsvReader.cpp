#include "CsvReader.h"

#include "CodePage.h"
#include "SheetFile.h"
#include "SheetLimits.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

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
    // The bytes and one text of them are held at a time, never two texts:
    // the load's bound counts the file's size three times for the decode.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringConverter::Utf16);
        return utf16.decode(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    text = QString();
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
    return ParseCsv(text, delimiter, SheetBudget(QString(), 0));
}

SheetTable ParseCsv(const QString& text, QChar delimiter, const SheetBudget& budget) {
    // A tag list has 15 columns; columns beyond these are not pooled, so a
    // very wide row costs a place per field and nothing per column.
    constexpr size_t kPooledColumns = 64;
    SheetTable table;
    std::vector<TextPool> pools; // one per column
    qint64 pooledBytes = 0;
    // Once the sheet is past the bound, fields are only counted, to name the
    // sheet's real size.
    bool counting = false;
    int countedCols = 0;
    qint64 row = 0;
    int col = 0;
    // A field is one run of plain characters (looked at in place) or, once it
    // has quotes in it, a text of its own.
    QStringView run;
    QString built;
    bool isBuilt = false;
    bool quoted = false;        // inside a quoted part
    bool rowHasContent = false; // the current row has begun
    qsizetype runStart = 0;
    // The text is held throughout, beside the table and the pools. A field
    // is checked against the bound before it costs anything: a single field
    // can be as long as the file.
    const qint64 textBytes = TextBytes(text);
    auto fits = [&](qint64 fieldBytes) { return budget.Fits(table, pooledBytes + textBytes + fieldBytes); };
    auto startCounting = [&] {
        counting = true;
        countedCols = table.ColCount();
        table = SheetTable();
        pools = {};
        built = QString();
        isBuilt = false;
        run = {};
    };
    // A built field that grows holds its buffer and, while it moves, one of
    // up to twice its new length.
    auto canGrowBy = [&](qsizetype chars) {
        const qint64 length = qint64(isBuilt ? built.size() : run.size()) + chars;
        if (!fits(2 * qint64(built.capacity()) + 4 * length))
            startCounting();
        return !counting;
    };
    auto takeRun = [&](qsizetype end) {
        const QStringView part = QStringView(text).mid(runStart, end - runStart);
        runStart = end + 1;
        if (part.isEmpty() || counting)
            return;
        if (!isBuilt && run.isEmpty()) {
            run = part;
            return;
        }
        if (!canGrowBy(part.size()))
            return;
        if (!isBuilt)
            built = run.toString();
        isBuilt = true;
        built += part;
    };
    auto addChar = [&](QChar ch) {
        if (counting || !canGrowBy(1))
            return;
        if (!isBuilt)
            built = run.toString();
        isBuilt = true;
        built += ch;
    };
    auto fieldIsEmpty = [&] { return isBuilt ? built.isEmpty() : run.isEmpty(); };
    auto endField = [&] {
        // Checked before the field is stored: a file of millions of short
        // fields would otherwise fill the memory long before it ends.
        if (!counting && (col >= kMaxLoadedColumns || row >= std::numeric_limits<int>::max() - 1))
            startCounting();
        // Its copy in the table and the grid's copy of that cost what a
        // field growing to its length holds.
        if (!counting)
            canGrowBy(0);
        if (!counting) {
            const QStringView field = isBuilt ? QStringView(built) : run;
            if (size_t(col) < kPooledColumns) {
                if (pools.size() <= size_t(col))
                    pools.resize(size_t(col) + 1);
                TextPool& pool = pools[size_t(col)];
                const qint64 before = pool.HeldBytes();
                table.SetCell(int(row), col, pool.Take(field));
                pooledBytes += pool.HeldBytes() - before;
            } else {
                table.SetCell(int(row), col, field.toString());
            }
            if (!fits(0))
                startCounting();
        }
        run = {};
        built.clear();
        isBuilt = false;
        ++col;
        countedCols = std::max(countedCols, col);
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
                takeRun(i);
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    addChar(u'"');
                    runStart = ++i + 1;
                } else {
                    quoted = false;
                }
            }
            continue;
        }
        rowHasContent = true;
        if (ch == u'"' && (counting || fieldIsEmpty()) && i == runStart) {
            quoted = true;
            runStart = i + 1;
        } else if (ch == delimiter) {
            takeRun(i);
            endField();
        } else if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            takeRun(i); // the line feed ends the row
        } else if (ch == u'\n' || ch == u'\r') {
            takeRun(i);
            endRow();
        }
    }
    takeRun(text.size());
    // The last line needs no line break after it.
    if (rowHasContent || quoted)
        endRow();
    if (counting)
        budget.RefuseSize(row, countedCols);
    return table;
}

SheetTable ReadCsv(const SheetFile& file) {
    const SheetBudget budget(file.Path(), file.Size());
    // While it is decoded, the file's bytes and its text (at most two bytes
    // a byte) are held together.
    if (!budget.FitsBytes(3 * file.Size()))
        budget.RefuseFileSize();
    const QString text = DecodeCsvText(file.ReadAll());
    if (text.isEmpty())
        throw ESpreadsheetError(QStringLiteral("File is empty"));
    return ParseCsv(text, DetectCsvDelimiter(text), budget);
}

SheetTable ReadCsv(const QString& path) {
    return ReadCsv(SheetFile(path));
}
