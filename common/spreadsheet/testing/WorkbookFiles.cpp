/*
 * Builds and inspects .xlsx archives for tests, using libxlsxwriter, libzip, zlib and pugixml.
 * MakeWorkbookWithSheet has libxlsxwriter write a real one-sheet workbook, so that all its other
 * members exist, and then PutWorkbookMember swaps in a hand-written sheet through libzip.
 * PutRepeatedWorkbookMember gives libzip a RepeatedText source. That source serves raw deflate
 * data made ahead of time and reports its sizes, CRC and method, so gigabytes of text cost
 * megabytes. ZipMember and WorkbookCellKinds read a written archive back.
 */
#include "WorkbookFiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <pugixml.hpp>
#include <vector>
#include <xlsxwriter.h>
#include <zip.h>
#include <zlib.h>

namespace {

// The first sheet's member path; SetSheetTarget checks that the workbook's relationship names this
// same path before redirecting it.
const char kSheetMember[] = "xl/worksheets/sheet1.xml";

// Raw deflate of a text: byte-aligned at its end, with nothing of it
// referring back before its start (a full flush), so that pieces made so can
// follow one another in one stream; the last one ends the stream.
QByteArray Deflated(const QByteArray& text, bool last) {
    z_stream z{};
    // A window-bits value of -15 gives raw deflate, with no zlib header or checksum, which is the
    // form a zip member's data takes.
    EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The whole text must be compressed in one call, so the buffer is sized from deflateBound with
    // a margin, and the expectations below check that all input was consumed.
    QByteArray out(qsizetype(deflateBound(&z, uLong(text.size()))) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH), last ? Z_STREAM_END : Z_OK);
    EXPECT_EQ(z.avail_in, 0u);
    // Trims the buffer to the bytes deflate actually wrote.
    out.resize(out.size() - qsizetype(z.avail_out));
    deflateEnd(&z);
    return out;
}

// Continues a running CRC-32 over the text; crc32(0, nullptr, 0) gives the starting value used
// below.
quint32 Crc(quint32 crc, const QByteArray& text) {
    return quint32(crc32(crc, reinterpret_cast<const Bytef*>(text.constData()), uInt(text.size())));
}

// A member's text as the archive stores it, compressed: a head, an element
// repeated, a tail. The repeats are compressed once in a piece of about a
// megabyte that the stream then repeats, so that a text of gigabytes is
// made and stored at once; the archive takes the stream as it is.
class RepeatedText {
public:
    RepeatedText(const QByteArray& head, const QByteArray& element, qint64 count, const QByteArray& tail,
                 DeclaredSize declared) {
        // Example: a one-byte element " " gives 1,048,576 repeats per piece; 8 GiB of them give
        // mPieces = 8192 with no remainder, so the end holds only the tail. An element over a
        // megabyte gives one repeat per piece.
        const qint64 perPiece = std::max<qint64>(1, kPieceBytes / element.size());
        // Capping at count keeps a small count from making a piece longer than the text; mPieces
        // is then 0 and all repeats go in the end.
        const QByteArray piece = element.repeated(qsizetype(std::min(perPiece, count)));
        mPieces = count / perPiece;
        const QByteArray end = element.repeated(qsizetype(count % perPiece)) + tail;
        mHead = Deflated(head, false);
        mPiece = Deflated(piece, false);
        mTail = Deflated(end, true);
        // WithoutRepeats leaves the repeats out of the declared size only; the CRC below still
        // covers the full text.
        mSize = head.size() + (declared == DeclaredSize::True ? count * element.size() : 0) + tail.size();
        mCompressedSize = mHead.size() + mPieces * mPiece.size() + mTail.size();
        mCrc = Crc(quint32(crc32(0, nullptr, 0)), head);
        const quint32 pieceCrc = Crc(quint32(crc32(0, nullptr, 0)), piece);
        // crc32_combine appends the piece's CRC once per repetition without rereading its bytes,
        // so the 8192 pieces of 8 GiB cost 8192 combines.
        for (qint64 i = 0; i < mPieces; ++i)
            mCrc = quint32(crc32_combine(mCrc, pieceCrc, z_off_t(piece.size())));
        mCrc = quint32(crc32_combine(mCrc, Crc(quint32(crc32(0, nullptr, 0)), end), z_off_t(end.size())));
        zip_error_init(&mError);
    }
    ~RepeatedText() { zip_error_fini(&mError); }

    // Trampoline for zip_source_function: the state pointer is the RepeatedText that was handed to
    // it.
    static zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
        return static_cast<RepeatedText*>(state)->Serve(static_cast<char*>(data), length, cmd);
    }

private:
    static constexpr qint64 kPieceBytes = 1 << 20;

    zip_int64_t Serve(char* data, zip_uint64_t length, zip_source_cmd_t cmd) {
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            mPos = 0;
            return 0;
        case ZIP_SOURCE_READ:
            // Serves at most 64 KiB per read whatever libzip asks for.
            return Read(data, qint64(std::min<zip_uint64_t>(length, 1 << 16)));
        case ZIP_SOURCE_STAT: {
            auto* st = reinterpret_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = zip_uint64_t(mSize);
            st->comp_size = zip_uint64_t(mCompressedSize);
            st->comp_method = ZIP_CM_DEFLATE;
            st->crc = mCrc;
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&mError, data, length);
        // Once a source is made, libzip owns the object and frees it through this command.
        case ZIP_SOURCE_FREE:
            delete this;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_READABLE;
        default:
            return 0;
        }
    }

    // The compressed stream from mPos: the head, the pieces, the tail.
    qint64 Read(char* data, qint64 length) {
        // Example: a 10-byte head and three 1000-byte pieces give piecesEnd 3010. mPos 2500 reads
        // the piece at offset 490, and mPos 3015 reads the tail at offset 5.
        const qint64 piecesEnd = mHead.size() + mPieces * mPiece.size();
        const QByteArray* part = &mTail;
        qint64 at = mPos - piecesEnd;
        if (mPos < mHead.size()) {
            part = &mHead;
            at = mPos;
        } else if (mPos < piecesEnd) {
            part = &mPiece;
            at = (mPos - mHead.size()) % mPiece.size();
        }
        // Past the tail's end n clamps to 0, which ends the data for libzip.
        const qint64 n = std::max<qint64>(0, std::min(length, part->size() - at));
        std::memcpy(data, part->constData() + at, size_t(n));
        mPos += n;
        return n;
    }

    QByteArray mHead, mPiece, mTail;
    qint64 mPieces = 0;
    qint64 mSize = 0;
    qint64 mCompressedSize = 0;
    quint32 mCrc = 0;
    qint64 mPos = 0;
    zip_error_t mError{};
};

} // namespace

// Returns an empty string both when the archive cannot be opened and when the member is missing;
// zip_discard closes the archive without writing anything.
QString ZipMember(const QString& path, const char* member) {
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return {};
    QByteArray data;
    if (zip_file_t* f = zip_fopen(zip, member, 0)) {
        char buffer[4096];
        // Stops at end of data (0) or on an error (-1), keeping what was read so far.
        for (zip_int64_t n; (n = zip_fread(f, buffer, sizeof buffer)) > 0;)
            data.append(buffer, qsizetype(n));
        zip_fclose(f);
    }
    zip_discard(zip);
    return QString::fromUtf8(data);
}

std::map<QString, QString> WorkbookCellKinds(const QString& path) {
    pugi::xml_document styles, sheet;
    const QByteArray stylesXml = ZipMember(path, "xl/styles.xml").toUtf8();
    const QByteArray sheetXml = ZipMember(path, kSheetMember).toUtf8();
    EXPECT_TRUE(styles.load_buffer(stylesXml.constData(), size_t(stylesXml.size())));
    EXPECT_TRUE(sheet.load_buffer(sheetXml.constData(), size_t(sheetXml.size())));

    // Maps custom numFmtId values to their format codes; ids found nowhere here are built-in
    // formats.
    std::map<int, QString> codes;
    for (const pugi::xml_node f : styles.child("styleSheet").child("numFmts").children("numFmt"))
        codes[f.attribute("numFmtId").as_int()] = QString::fromUtf8(f.attribute("formatCode").value());
    std::vector<QString> xfFormats;
    // A cell's s attribute indexes cellXfs by position, so xfFormats keeps document order.
    for (const pugi::xml_node xf : styles.child("styleSheet").child("cellXfs").children("xf")) {
        const int id = xf.attribute("numFmtId").as_int();
        xfFormats.push_back(codes.count(id) ? codes[id]
                            : id == 0       ? QStringLiteral("General")
                                            : QStringLiteral("builtin:%1").arg(id));
    }

    std::map<QString, QString> kinds;
    for (const pugi::xml_node row : sheet.child("worksheet").child("sheetData").children("row")) {
        for (const pugi::xml_node c : row.children("c")) {
            const QString ref = QString::fromUtf8(c.attribute("r").value());
            const std::string type = c.attribute("t").value();
            // s is a shared string, inlineStr an inline one and str a formula's string result;
            // other types, such as b or e, are recorded under their own letter.
            if (type == "s" || type == "inlineStr" || type == "str") {
                kinds[ref] = QStringLiteral("text");
            } else if (type.empty() || type == "n") {
                // A cell without s reads as 0, the first xf; an index beyond the list counts as
                // General.
                const size_t style = c.attribute("s").as_uint();
                kinds[ref] = QStringLiteral("number:") +
                             (style < xfFormats.size() ? xfFormats[style] : QStringLiteral("General"));
            } else {
                kinds[ref] = QString::fromStdString(type);
            }
        }
    }
    return kinds;
}

void MakeWorkbookWithSheet(const QString& path, const QByteArray& sheetXml) {
    const QByteArray name = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(name.constData());
    workbook_add_worksheet(wb, nullptr);
    // ASSERT_EQ returns from this function on failure, so the sheet is not replaced.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    PutWorkbookMember(path, kSheetMember, sheetXml);
}

namespace {

// Puts what the source gives into the workbook's archive as that member.
void PutMemberFrom(const QString& path, const char* member,
                   const std::function<zip_source_t*(zip_t*)>& source) {
    int error = 0;
    // Flag 0 opens the existing archive for change; changes are written only by zip_close.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), 0, &error);
    ASSERT_NE(zip, nullptr);
    zip_source_t* text = source(zip);
    ASSERT_NE(text, nullptr);
    // ZIP_FL_OVERWRITE replaces a member of the same name instead of failing.
    ASSERT_GE(zip_file_add(zip, member, text, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(zip), 0);
}

} // namespace

void PutWorkbookMember(const QString& path, const char* member, const QByteArray& text) {
    PutMemberFrom(path, member, [&](zip_t* zip) {
        return zip_source_buffer(zip, text.constData(), zip_uint64_t(text.size()), 0);
    });
}

void PutRepeatedWorkbookMember(const QString& path, const char* member, const QByteArray& head,
                               const QByteArray& element, qint64 count, const QByteArray& tail,
                               DeclaredSize declared) {
    PutMemberFrom(path, member, [&](zip_t* zip) {
        // If no source is made, libzip never takes ownership, so the object is deleted here.
        auto* text = new RepeatedText(head, element, count, tail, declared);
        zip_source_t* source = zip_source_function(zip, RepeatedText::Callback, text);
        if (!source)
            delete text;
        return source;
    });
}

void MakeWorkbookWithBlanks(const QString& path, BlankPart part, const QByteArray& rows, DeclaredSize declared) {
    const QByteArray ns = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    // 8 GiB of one-byte spaces, which XML takes as whitespace between elements.
    const qint64 blanks = qint64(8) << 30;
    const QByteArray sheet = SheetXml(rows);
    MakeWorkbookWithSheet(path, sheet);
    if (part == BlankPart::Sheet) {
        // Splits the sheet at sheetData, so the blanks fall between the worksheet start tag and
        // its rows.
        const qsizetype rowsStart = sheet.indexOf("<sheetData>");
        PutRepeatedWorkbookMember(path, kSheetMember, sheet.left(rowsStart), " ", blanks, sheet.mid(rowsStart),
                                  declared);
    } else {
        // The styles member is a minimal styleSheet holding the blanks and then a single xf with
        // format 0.
        PutRepeatedWorkbookMember(path, "xl/styles.xml", "<styleSheet " + ns + ">", " ", blanks,
                                  R"(<cellXfs><xf numFmtId="0"/></cellXfs></styleSheet>)", declared);
    }
}

void SetSheetTarget(const QString& path, const QString& target) {
    const char rels[] = "xl/_rels/workbook.xml.rels";
    const QString text = ZipMember(path, rels);
    // The replacement below must find the default target, so its absence fails the test here.
    ASSERT_TRUE(text.contains("Target=\"worksheets/sheet1.xml\""));
    PutWorkbookMember(
        path, rels,
        QString(text).replace("Target=\"worksheets/sheet1.xml\"", "Target=\"" + target + "\"").toUtf8());
}

QByteArray SheetXml(const QByteArray& rows) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
           "<sheetData>" +
           rows + "</sheetData></worksheet>";
}
