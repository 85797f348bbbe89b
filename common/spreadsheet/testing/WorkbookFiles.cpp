#include "WorkbookFiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <vector>
#include <xlsxwriter.h>
#include <zip.h>

namespace {

const char kSheetMember[] = "xl/worksheets/sheet1.xml";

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

void PutWorkbookMember(const QString& path, const char* member, const QByteArray& text) {
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), 0, &error);
    ASSERT_NE(zip, nullptr);
    zip_source_t* source = zip_source_buffer(zip, text.constData(), zip_uint64_t(text.size()), 0);
    ASSERT_GE(zip_file_add(zip, member, source, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(zip), 0);
}

QByteArray SheetXml(const QByteArray& rows) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
           "<sheetData>" +
           rows + "</sheetData></worksheet>";
}
