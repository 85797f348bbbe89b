#include "XlsxWriter.h"

#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

namespace {

[[noreturn]] void Fail(const QString& path, const QString& reason) {
    throw ESpreadsheetError(QStringLiteral("Cannot save the workbook %1 (%2)").arg(path, reason));
}

void Check(const QString& path, lxw_error error) {
    if (error != LXW_NO_ERROR)
        Fail(path, QString::fromUtf8(lxw_strerror(error)));
}

// A text that looks like the "_xHHHH_" escape of a character would be read as
// that character; its underscore goes in escaped, so the text reads back as
// written. (The library escapes the characters XML cannot carry itself.)
QByteArray StoredText(const QString& text) {
    static const QRegularExpression looksEscaped(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    if (!text.contains(QLatin1String("_x")))
        return text.toUtf8();
    QString stored = text;
    stored.replace(looksEscaped, QStringLiteral("_x005F_"));
    return stored.toUtf8();
}

} // namespace

void WriteXlsx(const QString& path, const SheetTable& table, const TextCellRule& isTextCell) {
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook)
        Fail(path, QStringLiteral("cannot create the workbook"));
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    if (!sheet) {
        workbook_close(workbook);
        Fail(path, QStringLiteral("cannot add a sheet"));
    }
    try {
        for (int r = 0; r < table.RowCount(); ++r) {
            for (int c = 0; c < table.ColCount(); ++c) {
                const QString text = table.Cell(r, c);
                if (text.isEmpty())
                    continue;
                double number = 0;
                if (!(isTextCell && isTextCell(r, c)) && SheetPlainNumber(text, &number))
                    Check(path, worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), number, nullptr));
                else
                    Check(path, worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                                       StoredText(text).constData(), nullptr));
            }
        }
    } catch (...) {
        workbook_close(workbook);
        throw;
    }
    Check(path, workbook_close(workbook));
}
