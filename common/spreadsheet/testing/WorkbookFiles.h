#pragma once
// Looks into .xlsx workbooks the way the spreadsheet program would, and
// crafts damaged ones: members of the zip archive, the stored kind of each
// cell of the first sheet, a workbook around a sheet text written by hand.
#include <QByteArray>
#include <QString>

#include <map>

// A member of the archive as text; empty when it is missing.
QString ZipMember(const QString& path, const char* member);

// What the first sheet stores for each cell, by reference ("D2"): "text" for
// a string, "number:" and the number format code for a number ("General"
// when it has none, "builtin:<id>" for a built-in format).
std::map<QString, QString> WorkbookCellKinds(const QString& path);

// A workbook at path whose first sheet is exactly sheetXml.
void MakeWorkbookWithSheet(const QString& path, const QByteArray& sheetXml);

// Puts the text into the workbook's archive as that member, in place of the
// member of that name if there is one.
void PutWorkbookMember(const QString& path, const char* member, const QByteArray& text);

// What the archive says of a crafted member's size: the truth, or the size
// of its text without the repeated elements (as a crafted archive may say).
enum class DeclaredSize { True, WithoutRepeats };

// The same for a member far larger than a test should hold: its text is head,
// then element count times, then tail, stored compressed as it is made, so
// that gigabytes of text take a few megabytes and no time to make.
void PutRepeatedWorkbookMember(const QString& path, const char* member, const QByteArray& head,
                               const QByteArray& element, qint64 count, const QByteArray& tail,
                               DeclaredSize declared = DeclaredSize::True);

// A workbook whose first sheet holds the given row elements, with 8 GiB of
// blanks where XML allows them in one of its parts: before the sheet's
// rows, or among its styles. The file takes some 8 MB.
enum class BlankPart { Sheet, Styles };
void MakeWorkbookWithBlanks(const QString& path, BlankPart part, const QByteArray& rows,
                            DeclaredSize declared = DeclaredSize::True);

// Makes the workbook's relationship to its sheet lead to target instead.
void SetSheetTarget(const QString& path, const QString& target);

// A sheet text whose sheetData holds the given row elements.
QByteArray SheetXml(const QByteArray& rows);
