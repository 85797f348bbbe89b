/*
 * Writes a SheetTable as the single worksheet of a new .xlsx file through libxlsxwriter, turning
 * every library error into an ESpreadsheetError that names the path.
 */
#include "XlsxWriter.h"

#include <QFile>

#include <xlsxwriter.h>

namespace {

[[noreturn]] void Fail(const QString& path, const QString& reason) {
    throw ESpreadsheetError(QStringLiteral("Cannot save the workbook %1 (%2)").arg(path, reason));
}

void Check(const QString& path, lxw_error error) {
    if (error != LXW_NO_ERROR)
        Fail(path, QString::fromUtf8(lxw_strerror(error)));
}

} // namespace

void WriteXlsx(const QString& path, const SheetTable& table, const TextCellRule& isTextCell) {
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook)
        Fail(path, QStringLiteral("cannot create the workbook"));
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    // Once the workbook exists, it is closed before every throw, which frees it.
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
                // The text rule wins over the look of the text: a cell it marks stays a string
                // even when SheetPlainNumber would read it as a number, and a null rule marks no
                // cell.
                if (!(isTextCell && isTextCell(r, c)) && SheetPlainNumber(text, &number))
                    Check(path, worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), number, nullptr));
                else
                    Check(path, worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                                       text.toUtf8().constData(), nullptr));
            }
        }
    } catch (...) {
        workbook_close(workbook);
        throw;
    }
    // The file is written at close, so a write failure shows up only in this result.
    Check(path, workbook_close(workbook));
}
