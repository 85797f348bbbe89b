#include "WorkbookReader.h"

#include "CsvReader.h"
#include "SheetLimits.h"
#include "XlsReader.h"
#include "XlsxReader.h"

#include <QFile>

namespace {

// The compound-file signature that begins every .xls workbook.
bool IsCompoundFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        RefuseUnopenedFile(file);
    return file.read(8) == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

} // namespace

SheetTable ReadSpreadsheet(const QString& path, SpreadsheetKind kind) {
    if (kind == SpreadsheetKind::Csv)
        return ReadCsv(path);
    return IsCompoundFile(path) ? ReadXls(path) : ReadXlsx(path);
}
