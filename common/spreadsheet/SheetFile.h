#pragma once
// The operator's spreadsheet file, opened once for every reader of a load.
// Only a regular file is opened (a link is followed to one): a FIFO, a device
// or a socket by that name is refused at once, never waited on in open() and
// never read from. The size is taken when the file is opened, the bound is
// checked against it, and no reader reads past it.
#include "FdIo.h"

#include <QByteArray>
#include <QString>

class SheetFile {
public:
    // Raises ESpreadsheetError ("파일을 열 수 없습니다") when path cannot be
    // opened or is no regular file.
    explicit SheetFile(const QString& path);

    const QString& Path() const { return mPath; }
    // The file's size when it was opened.
    qint64 Size() const { return mSize; }
    // The open file, for a reader that hands it on (the .xls reader program's
    // standard input, the zip archive's source). Reading through it leaves no
    // mark: this class reads at offsets and never moves its position.
    int Descriptor() const { return mFile.get(); }

    // The first bytes, at most count and never past Size().
    QByteArray Head(qsizetype count) const;
    // The whole file as far as Size(): a file that grew since it was opened is
    // not read further, one that shrank gives what it still has.
    QByteArray ReadAll() const;

private:
    QByteArray Read(qint64 count) const;

    QString mPath;
    fdio::FileHandle mFile;
    qint64 mSize = 0;
};
