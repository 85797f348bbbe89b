#include "XlsxReader.h"

#include "SheetValues.h"

#include <QFile>
#include <QRegularExpression>

#include <pugixml.hpp>
#include <zip.h>

#include <cstring>
#include <map>
#include <memory>

namespace {

// The largest sheet the spreadsheet program knows.
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;

[[noreturn]] void Fail(const QString& path, const QString& reason) {
    throw ESpreadsheetError(QStringLiteral("Incorrect XLS file: %1 (%2)").arg(path, reason));
}

class ZipArchive {
public:
    explicit ZipArchive(const QString& path) : mPath(path) {
        int error = 0;
        mZip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!mZip) {
            zip_error_t ze;
            zip_error_init_with_code(&ze, error);
            const QString reason = QString::fromUtf8(zip_error_strerror(&ze));
            zip_error_fini(&ze);
            Fail(path, reason);
        }
    }
    ~ZipArchive() { zip_discard(mZip); }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool Has(const QString& name) const { return zip_name_locate(mZip, name.toUtf8().constData(), 0) >= 0; }

    // The member as an XML document; a missing member raises unless optional.
    bool LoadXml(const QString& name, pugi::xml_document& doc, bool optional = false) const {
        const QByteArray utf8 = name.toUtf8();
        zip_stat_t st;
        if (zip_stat(mZip, utf8.constData(), 0, &st) != 0) {
            if (optional)
                return false;
            Fail(mPath, QStringLiteral("missing %1").arg(name));
        }
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen(mZip, utf8.constData(), 0),
                                                               zip_fclose);
        if (!file)
            Fail(mPath, QStringLiteral("cannot open %1").arg(name));
        QByteArray data;
        char buffer[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
            if (n < 0)
                Fail(mPath, QStringLiteral("cannot read %1").arg(name));
            if (n == 0)
                break;
            data.append(buffer, qsizetype(n));
        }
        // A text of blanks only is a cell's whole value; blanks between elements are not.
        const pugi::xml_parse_result parsed = doc.load_buffer(
            data.constData(), size_t(data.size()), pugi::parse_default | pugi::parse_ws_pcdata_single);
        if (!parsed)
            Fail(mPath, QStringLiteral("%1: %2").arg(name, QString::fromUtf8(parsed.description())));
        return true;
    }

private:
    QString mPath;
    zip_t* mZip = nullptr;
};

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Element names may carry a namespace prefix ("x:row"); compare the local part.
bool IsNamed(const pugi::xml_node& node, const char* local) {
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return std::strcmp(colon ? colon + 1 : name, local) == 0;
}

pugi::xml_node Child(const pugi::xml_node& node, const char* local) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (IsNamed(c, local))
            return c;
    return {};
}

template <typename F> void ForChildren(const pugi::xml_node& node, const char* local, F&& f) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (IsNamed(c, local))
            f(c);
}

// An attribute by local name ("r:id" matches "id" only when asked for "r:id").
pugi::xml_attribute RelId(const pugi::xml_node& node) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const char* name = a.name();
        const char* colon = std::strrchr(name, ':');
        if (colon && std::strcmp(colon + 1, "id") == 0)
            return a;
    }
    return {};
}

// A character XML cannot carry (a carriage return, a control character) is
// stored as "_xHHHH_", and an underscore that would start such a form as
// "_x005F_"; this gives the text back.
QString UnescapedCellText(const char* stored) {
    QString text = Utf8(stored);
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

// Text of a string item: its own <t>, or its rich-text runs' <t> in order;
// phonetic runs are not part of the value.
QString StringItemText(const pugi::xml_node& si) {
    QString text;
    for (pugi::xml_node c = si.first_child(); c; c = c.next_sibling()) {
        if (IsNamed(c, "t"))
            text += UnescapedCellText(c.text().get());
        else if (IsNamed(c, "r"))
            text += UnescapedCellText(Child(c, "t").text().get());
    }
    return text;
}

// Member path of a relationship target, relative to "xl/" unless absolute.
QString ResolveTarget(const QString& target) {
    if (target.startsWith(u'/'))
        return target.mid(1);
    QString path = QStringLiteral("xl/") + target;
    // "xl/../x" style targets are rare; fold the one level they use.
    while (path.contains(QStringLiteral("/../"))) {
        const int at = path.indexOf(QStringLiteral("/../"));
        const int start = path.lastIndexOf(u'/', at - 1);
        path.remove(start + 1, at + 4 - (start + 1));
    }
    return path;
}

// The number format of each cell style (index into cellXfs).
std::vector<NumberFormat> CellFormats(const ZipArchive& zip) {
    std::vector<NumberFormat> formats;
    pugi::xml_document doc;
    if (!zip.LoadXml(QStringLiteral("xl/styles.xml"), doc, true))
        return formats;
    const pugi::xml_node sheet = doc.first_child();
    std::map<int, QString> codes;
    ForChildren(Child(sheet, "numFmts"), "numFmt", [&](const pugi::xml_node& f) {
        codes[f.attribute("numFmtId").as_int()] = Utf8(f.attribute("formatCode").value());
    });
    ForChildren(Child(sheet, "cellXfs"), "xf", [&](const pugi::xml_node& xf) {
        const int id = xf.attribute("numFmtId").as_int();
        const auto code = codes.find(id);
        formats.push_back({id, code == codes.end() ? QString() : code->second});
    });
    return formats;
}

// "BC12" -> column 54, row 11 (both from 0). Each digit is checked against
// the sheet's limits before it is added, so no reference can overflow.
bool ParseCellRef(const char* ref, int* row, int* col) {
    int c = 0, r = 0;
    const char* p = ref;
    for (; *p >= 'A' && *p <= 'Z'; ++p) {
        if (c > (kMaxCols - (*p - 'A' + 1)) / 26)
            return false;
        c = c * 26 + (*p - 'A' + 1);
    }
    const char* digits = p;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (r > (kMaxRows - (*p - '0')) / 10)
            return false;
        r = r * 10 + (*p - '0');
    }
    if (*p || c == 0 || p == digits || r < 1)
        return false;
    *row = r - 1;
    *col = c - 1;
    return true;
}

// A row's "r" attribute: its number from 1 to the sheet's last row.
bool ParseRowNumber(const char* text, int* row) {
    int r = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (r > (kMaxRows - (*p - '0')) / 10)
            return false;
        r = r * 10 + (*p - '0');
    }
    if (*p || p == text || r < 1)
        return false;
    *row = r - 1;
    return true;
}

struct WorkbookInfo {
    QString sheetPath;
    bool date1904 = false;
};

WorkbookInfo ActiveSheet(const ZipArchive& zip, const QString& path) {
    pugi::xml_document workbook;
    zip.LoadXml(QStringLiteral("xl/workbook.xml"), workbook);
    const pugi::xml_node book = workbook.first_child();
    WorkbookInfo info;
    info.date1904 = Child(book, "workbookPr").attribute("date1904").as_bool();

    std::vector<QString> sheetIds;
    ForChildren(Child(book, "sheets"), "sheet",
                [&](const pugi::xml_node& s) { sheetIds.push_back(Utf8(RelId(s).value())); });
    if (sheetIds.empty())
        Fail(path, QStringLiteral("the workbook has no sheet"));
    size_t active = Child(Child(book, "bookViews"), "workbookView").attribute("activeTab").as_uint();
    if (active >= sheetIds.size())
        active = 0;

    pugi::xml_document rels;
    zip.LoadXml(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
    ForChildren(rels.first_child(), "Relationship", [&](const pugi::xml_node& rel) {
        if (Utf8(rel.attribute("Id").value()) == sheetIds[active])
            info.sheetPath = ResolveTarget(Utf8(rel.attribute("Target").value()));
    });
    if (info.sheetPath.isEmpty() || !zip.Has(info.sheetPath))
        Fail(path, QStringLiteral("the active sheet is missing"));
    return info;
}

std::vector<QString> SharedStrings(const ZipArchive& zip) {
    std::vector<QString> strings;
    pugi::xml_document doc;
    if (zip.LoadXml(QStringLiteral("xl/sharedStrings.xml"), doc, true))
        ForChildren(doc.first_child(), "si",
                    [&](const pugi::xml_node& si) { strings.push_back(StringItemText(si)); });
    return strings;
}

} // namespace

SheetTable ReadXlsx(const QString& path) {
    const ZipArchive zip(path);
    const WorkbookInfo info = ActiveSheet(zip, path);
    const std::vector<QString> strings = SharedStrings(zip);
    const std::vector<NumberFormat> formats = CellFormats(zip);

    pugi::xml_document sheetDoc;
    zip.LoadXml(info.sheetPath, sheetDoc);
    const pugi::xml_node sheetData = Child(sheetDoc.first_child(), "sheetData");

    UsedRangeCollector used;
    // Rows and cells without a reference follow the one before; the limits
    // are checked before the next position is computed.
    int rowIndex = -1;
    ForChildren(sheetData, "row", [&](const pugi::xml_node& rowNode) {
        const pugi::xml_attribute r = rowNode.attribute("r");
        if (r && !ParseRowNumber(r.value(), &rowIndex))
            Fail(path, QStringLiteral("bad row number %1").arg(Utf8(r.value())));
        if (!r && rowIndex + 1 >= kMaxRows)
            Fail(path, QStringLiteral("row outside the sheet"));
        if (!r)
            ++rowIndex;
        int colIndex = -1;
        ForChildren(rowNode, "c", [&](const pugi::xml_node& c) {
            int row = rowIndex, col = 0;
            const char* ref = c.attribute("r").value();
            if (*ref && !ParseCellRef(ref, &row, &col))
                Fail(path, QStringLiteral("bad cell reference %1").arg(Utf8(ref)));
            if (!*ref && colIndex + 1 >= kMaxCols)
                Fail(path, QStringLiteral("cell outside the sheet"));
            if (!*ref)
                col = colIndex + 1;
            colIndex = col;

            const QString type = Utf8(c.attribute("t").value());
            const pugi::xml_node v = Child(c, "v");
            QString text;
            if (type == QLatin1String("inlineStr")) {
                const pugi::xml_node is = Child(c, "is");
                if (!is)
                    return;
                text = StringItemText(is);
            } else {
                if (!v)
                    return; // formatted but empty
                const QString raw = Utf8(v.text().get());
                if (type == QLatin1String("s")) {
                    bool ok = false;
                    const uint index = raw.toUInt(&ok);
                    if (!ok || index >= strings.size())
                        Fail(path, QStringLiteral("bad shared string index %1").arg(raw));
                    text = strings[index];
                } else if (type == QLatin1String("b")) {
                    text = raw == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                } else if (type == QLatin1String("str")) {
                    text = UnescapedCellText(v.text().get());
                } else if (type == QLatin1String("e") || type == QLatin1String("d")) {
                    text = raw;
                } else {
                    bool ok = false;
                    const double number = raw.toDouble(&ok);
                    if (!ok)
                        Fail(path, QStringLiteral("bad number %1").arg(raw));
                    const uint style = c.attribute("s").as_uint();
                    text = style < formats.size() ? FormattedNumberText(number, formats[style], info.date1904)
                                                  : SheetNumberText(number);
                }
            }
            used.Add(row, col, text);
        });
    });
    return used.Table();
}
