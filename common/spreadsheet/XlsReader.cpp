#include "XlsReader.h"

#include "SheetValues.h"

#include <QFile>

#include <freexl.h>

namespace {

[[noreturn]] void Fail(const QString& path, const QString& reason) {
    throw ESpreadsheetError(QStringLiteral("Incorrect XLS file: %1 (%2)").arg(path, reason));
}

QString FreexlReason(int code) {
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("file not found");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("not enough memory");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
        return QStringLiteral("not an Excel workbook");
    default:
        return QStringLiteral("damaged workbook (error %1)").arg(code);
    }
}

class XlsHandle {
public:
    explicit XlsHandle(const QString& path) {
        const int rc = freexl_open(QFile::encodeName(path).constData(), &mHandle);
        if (rc != FREEXL_OK)
            Fail(path, FreexlReason(rc));
    }
    ~XlsHandle() {
        if (mHandle)
            freexl_close(mHandle);
    }
    XlsHandle(const XlsHandle&) = delete;
    XlsHandle& operator=(const XlsHandle&) = delete;
    const void* get() const { return mHandle; }

private:
    const void* mHandle = nullptr;
};

QString CellText(const FreeXL_CellValue& cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return SheetNumberText(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(cell.value.text_value);
    default:
        return {};
    }
}

} // namespace

SheetTable ReadXls(const QString& path) {
    const XlsHandle xls(path);
    unsigned int sheets = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        Fail(path, QStringLiteral("the workbook has no sheet"));
    if (freexl_select_active_worksheet(xls.get(), 0) != FREEXL_OK)
        Fail(path, QStringLiteral("cannot select the first sheet"));
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(xls.get(), &rows, &cols) != FREEXL_OK)
        Fail(path, QStringLiteral("cannot read the sheet's size"));

    UsedRangeCollector used;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue cell;
            const int rc = freexl_get_cell_value(xls.get(), r, c, &cell);
            if (rc != FREEXL_OK)
                Fail(path, QStringLiteral("cannot read cell %1,%2 (error %3)").arg(r + 1).arg(c + 1).arg(rc));
            if (cell.type == FREEXL_CELL_NULL)
                continue;
            used.Add(int(r), int(c), CellText(cell));
        }
    }
    return used.Table();
}
