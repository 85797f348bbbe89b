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

namespace {

const char kSheetMember[] = "xl/worksheets/sheet1.xml";

// A member's text made as it is read: a head, an element repeated, a tail.
// The text of a crafted part can be far larger than the test should hold.
class RepeatedText {
public:
    RepeatedText(const QByteArray& head, const QByteArray& element, qint64 count, const QByteArray& tail)
        : mHead(head), mTail(tail), mElements(element.repeated(qsizetype(kChunkBytes / element.size() + 2))),
          mElementBytes(element.size()), mSize(head.size() + count * element.size() + tail.size()) {
        zip_error_init(&mError);
    }
    ~RepeatedText() { zip_error_fini(&mError); }

    static zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
        return static_cast<RepeatedText*>(state)->Serve(static_cast<char*>(data), length, cmd);
    }

private:
    static constexpr qint64 kChunkBytes = 1 << 16;

    zip_int64_t Serve(char* data, zip_uint64_t length, zip_source_cmd_t cmd) {
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            mPos = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return Read(data, qint64(std::min<zip_uint64_t>(length, kChunkBytes)));
        case ZIP_SOURCE_STAT: {
            auto* st = reinterpret_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = zip_uint64_t(mSize);
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&mError, data, length);
        case ZIP_SOURCE_FREE:
            delete this;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_READABLE;
        default:
            return 0;
        }
    }

    qint64 Read(char* data, qint64 length) {
        const qint64 tailStart = mSize - mTail.size();
        qint64 n = std::min(length, mSize - mPos);
        if (mPos < mHead.size()) {
            n = std::min<qint64>(n, mHead.size() - mPos);
            std::memcpy(data, mHead.constData() + mPos, size_t(n));
        } else if (mPos < tailStart) {
            n = std::min(n, tailStart - mPos);
            std::memcpy(data, mElements.constData() + (mPos - mHead.size()) % mElementBytes, size_t(n));
        } else {
            std::memcpy(data, mTail.constData() + (mPos - tailStart), size_t(n));
        }
        mPos += n;
        return n;
    }

    QByteArray mHead, mTail, mElements;
    qint64 mElementBytes;
    qint64 mSize;
    qint64 mPos = 0;
    zip_error_t mError{};
};

} // namespace

QString ZipMember(const QString& path, const char* member) {
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return {};
    QByteArray data;
    if (zip_file_t* f = zip_fopen(zip, member, 0)) {
        char buffer[4096];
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

    std::map<int, QString> codes;
    for (const pugi::xml_node f : styles.child("styleSheet").child("numFmts").children("numFmt"))
        codes[f.attribute("numFmtId").as_int()] = QString::fromUtf8(f.attribute("formatCode").value());
    std::vector<QString> xfFormats;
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
            if (type == "s" || type == "inlineStr" || type == "str") {
                kinds[ref] = QStringLiteral("text");
            } else if (type.empty() || type == "n") {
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
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    PutWorkbookMember(path, kSheetMember, sheetXml);
}

namespace {

// Puts what the source gives into the workbook's archive as that member.
void PutMemberFrom(const QString& path, const char* member,
                   const std::function<zip_source_t*(zip_t*)>& source) {
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), 0, &error);
    ASSERT_NE(zip, nullptr);
    zip_source_t* text = source(zip);
    ASSERT_NE(text, nullptr);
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
                               const QByteArray& element, qint64 count, const QByteArray& tail) {
    PutMemberFrom(path, member, [&](zip_t* zip) {
        auto* text = new RepeatedText(head, element, count, tail);
        zip_source_t* source = zip_source_function(zip, RepeatedText::Callback, text);
        if (!source)
            delete text;
        return source;
    });
}

void SetSheetTarget(const QString& path, const QString& target) {
    const char rels[] = "xl/_rels/workbook.xml.rels";
    const QString text = ZipMember(path, rels);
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
