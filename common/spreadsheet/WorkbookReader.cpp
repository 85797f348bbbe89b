#include "WorkbookReader.h"

#include "CsvReader.h"
#include "SheetFile.h"
#include "XlsReader.h"
#include "XlsxReader.h"

namespace {

// The compound-file signature that begins every .xls workbook.
bool IsCompoundFile(const SheetFile& file) {
    return file.Head(8) == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

} // namespace

SheetTable ReadSpreadsheet(const QString& path, SpreadsheetKind kind) {
    // Opened here once: every reader reads the file that was checked.
    const SheetFile file(path);
    if (kind == SpreadsheetKind::Csv)
        return ReadCsv(file);
    return IsCompoundFile(file) ? ReadXls(file) : ReadXlsx(file);
}
