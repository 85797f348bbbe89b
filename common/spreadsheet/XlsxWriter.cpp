#include "XlsxWriter.h"

#include "SheetValues.h"
#include "SystemErrorText.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cerrno>
#include <map>

namespace {

[[noreturn]] void Fail(const QString& path, const QString& reason) {
    throw ESpreadsheetError(QStringLiteral("통합 문서를 저장할 수 없습니다: %1 (%2)").arg(path, reason));
}

// A file operation failed: Qt tells why in English only, so the reason is
// the system's error number that the failing call left, in the operator's
// words.
[[noreturn]] void FailWith(const QString& path, int error) {
    Fail(path, error ? systemErrorText(error) : QStringLiteral("파일을 쓰거나 읽을 수 없습니다"));
}

// Runs a file operation that returns false when it fails.
template <typename Operation> void MustDo(const QString& path, Operation&& operation) {
    errno = 0;
    if (!operation())
        FailWith(path, errno);
}

// libxlsxwriter's reasons, in the operator's words.
QString WriterProblem(lxw_error error) {
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("메모리가 부족합니다");
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("파일을 만들 수 없습니다");
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("임시 파일을 쓰거나 읽을 수 없습니다");
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return QStringLiteral("zip 압축 파일을 쓸 수 없습니다");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("셀 텍스트가 엑셀의 한도인 32,767자를 넘습니다");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("시트 밖의 셀");
    default:
        return QStringLiteral("쓰기 오류 %1").arg(int(error));
    }
}

void Check(const QString& path, lxw_error error) {
    if (error != LXW_NO_ERROR)
        Fail(path, WriterProblem(error));
}

// The "_xHHHH_" escape of a character would be read as that character, and
// the library escapes the control characters XML cannot carry into that
// form itself, so a text's "_xHHHH" followed by a carriage return would join
// the escape that follows. Every underscore that starts "_x" and four hex
// digits therefore goes in escaped, and the text reads back as written.
QByteArray StoredText(const QString& text) {
    static const QRegularExpression looksEscaped(QStringLiteral("_(?=x[0-9A-Fa-f]{4})"));
    if (!text.contains(QLatin1String("_x")))
        return text.toUtf8();
    QString stored = text;
    stored.replace(looksEscaped, QStringLiteral("_x005F_"));
    return stored.toUtf8();
}

// The workbook as libxlsxwriter writes it, to a file of its own: the cells
// by the text rule, each number format made once.
class StagedWorkbook {
public:
    StagedWorkbook(const QString& stagingPath, const QString& targetPath) : mTarget(targetPath) {
        mBook = workbook_new(QFile::encodeName(stagingPath).constData());
        if (!mBook)
            Fail(mTarget, QStringLiteral("통합 문서를 만들 수 없습니다"));
        mSheet = workbook_add_worksheet(mBook, nullptr);
        if (!mSheet) {
            workbook_close(mBook);
            Fail(mTarget, QStringLiteral("시트를 추가할 수 없습니다"));
        }
    }
    // A workbook that failed part-way is closed here; its file is thrown away.
    ~StagedWorkbook() {
        if (mBook)
            workbook_close(mBook);
    }
    StagedWorkbook(const StagedWorkbook&) = delete;
    StagedWorkbook& operator=(const StagedWorkbook&) = delete;

    void WriteText(int row, int col, const QString& text) {
        Check(mTarget, worksheet_write_string(mSheet, lxw_row_t(row), lxw_col_t(col),
                                              StoredText(text).constData(), nullptr));
    }
    void WriteValue(int row, int col, const SheetValue& value) {
        Check(mTarget, worksheet_write_number(mSheet, lxw_row_t(row), lxw_col_t(col), value.number,
                                              FormatOf(value.formatCode)));
    }
    void Close() {
        lxw_workbook* book = mBook;
        mBook = nullptr;
        Check(mTarget, workbook_close(book));
    }

private:
    lxw_format* FormatOf(const QString& code) {
        if (code.isEmpty())
            return nullptr;
        lxw_format*& format = mFormats[code];
        if (!format) {
            format = workbook_add_format(mBook);
            format_set_num_format(format, code.toUtf8().constData());
        }
        return format;
    }

    QString mTarget;
    lxw_workbook* mBook = nullptr;
    lxw_worksheet* mSheet = nullptr;
    std::map<QString, lxw_format*> mFormats;
};

// Puts the finished workbook in place under its name in one step: until then
// an existing file of that name stays as it was.
void MoveIntoPlace(const QString& stagingPath, const QString& path) {
    QFile staged(stagingPath);
    MustDo(path, [&] { return staged.open(QIODevice::ReadOnly); });
    // The save file refuses a folder without a system error to tell.
    if (QFileInfo(path).isDir())
        FailWith(path, EISDIR);
    QSaveFile target(path);
    MustDo(path, [&] { return target.open(QIODevice::WriteOnly); });
    char buffer[65536];
    for (;;) {
        qint64 n = 0;
        MustDo(path, [&] { return (n = staged.read(buffer, sizeof buffer)) >= 0; });
        if (n == 0)
            break;
        MustDo(path, [&] { return target.write(buffer, n) == n; });
    }
    MustDo(path, [&] { return target.commit(); });
}

} // namespace

void WriteXlsx(const QString& path, const SheetTable& table, const TextCellRule& isTextCell) {
    errno = 0;
    const QTemporaryDir staging;
    if (!staging.isValid())
        FailWith(path, errno);
    const QString stagingPath = staging.filePath(QStringLiteral("workbook.xlsx"));
    {
        StagedWorkbook book(stagingPath, path);
        for (int r = 0; r < table.RowCount(); ++r) {
            for (int c = 0; c < table.ColCount(); ++c) {
                const QString text = table.Cell(r, c);
                if (text.isEmpty())
                    continue;
                const SheetValue value = isTextCell && isTextCell(r, c) ? SheetValue() : PlainValueOf(text);
                if (value.kind == SheetValue::Kind::Text)
                    book.WriteText(r, c, text);
                else
                    book.WriteValue(r, c, value);
            }
        }
        book.Close();
    }
    MoveIntoPlace(stagingPath, path);
}
