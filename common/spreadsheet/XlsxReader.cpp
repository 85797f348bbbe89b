#include "XlsxReader.h"

#include "SheetValues.h"

#include <QByteArrayView>
#include <QFile>
#include <QRegularExpression>

#include <pugixml.hpp>
#include <zip.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

// The largest sheet the spreadsheet program knows.
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;

[[noreturn]] void Fail(const QString& path, const QString& reason) {
    throw ESpreadsheetError(QStringLiteral("Incorrect XLS file: %1 (%2)").arg(path, reason));
}

// The parse of every XML member: a text of blanks only is a cell's whole
// value; blanks between elements are not.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata;

// Splits an XML text, fed in pieces, into runs of whole child elements of one
// container element, so that a sheet of many rows is parsed a run at a time
// rather than held as one document. It follows only what finding elements
// takes (tags with their quoted attribute values, comments, character data,
// processing instructions); each run is then parsed in full. What follows the
// container is not read.
class ChildRunSplitter {
public:
    using RunHandler = std::function<void(const char* data, size_t size)>;

    ChildRunSplitter(const QString& path, const QString& member, const char* container, int containerDepth,
                     RunHandler onRun)
        : mPath(path), mMember(member), mContainer(container), mContainerDepth(containerDepth),
          mOnRun(std::move(onRun)) {}

    bool Done() const { return mState == State::Done; }

    void Feed(const char* data, size_t size) {
        if (!mStarted && size >= 2 &&
            ((data[0] == '\xFF' && data[1] == '\xFE') || (data[0] == '\xFE' && data[1] == '\xFF')))
            Fail(mPath, mMember + QStringLiteral(": the text is not UTF-8"));
        mStarted = true;
        mBuffer.append(data, qsizetype(size));
        Scan(false);
    }

    void Finish() {
        Scan(true);
        if (mState == State::Inside)
            Fail(mPath, mMember + QStringLiteral(": the text ends early"));
    }

private:
    enum class State { Before, Inside, Done };
    // Runs are handed over once they reach this size, and at the container's end.
    static constexpr qsizetype kRunBytes = 1 << 20;

    // The index just after the markup that starts at at, or -1 when the text
    // read so far ends inside it.
    qsizetype MarkupEnd(qsizetype at, bool atEnd) const {
        const char* b = mBuffer.constData();
        const qsizetype n = mBuffer.size();
        if (n - at < 9 && !atEnd)
            return -1; // not yet enough to tell the kind
        auto after = [&](const char* start, const char* close) -> qsizetype {
            const qsizetype found = mBuffer.indexOf(close, at + qsizetype(std::strlen(start)));
            return found < 0 ? -1 : found + qsizetype(std::strlen(close));
        };
        const QByteArrayView rest(b + at, n - at);
        if (rest.startsWith("<!--"))
            return after("<!--", "-->");
        if (rest.startsWith("<![CDATA["))
            return after("<![CDATA[", "]]>");
        if (rest.startsWith("<?"))
            return after("<?", "?>");
        if (rest.startsWith("<!"))
            Fail(mPath, mMember + QStringLiteral(": document type declarations are not read"));
        char quote = 0;
        for (qsizetype i = at + 1; i < n; ++i) {
            const char c = b[i];
            if (quote)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                return i + 1;
        }
        return -1;
    }

    // A tag from at to end: follows the depth, the container and its children.
    void Tag(qsizetype at, qsizetype end) {
        const char* b = mBuffer.constData();
        const bool closing = b[at + 1] == '/';
        const bool empty = !closing && b[end - 2] == '/';
        qsizetype nameEnd = at + (closing ? 2 : 1);
        qsizetype localStart = nameEnd;
        while (nameEnd < end && !std::strchr(" \t\r\n/>", b[nameEnd])) {
            if (b[nameEnd] == ':')
                localStart = nameEnd + 1;
            ++nameEnd;
        }
        const bool isContainer = QByteArrayView(b + localStart, nameEnd - localStart) == mContainer;
        if (closing) {
            if (mDepth == 0)
                Fail(mPath, mMember + QStringLiteral(": an end tag without its start"));
            --mDepth;
            if (mState == State::Inside && mDepth == mContainerDepth) {
                mOnRun(b + mRunStart, size_t(at - mRunStart));
                mState = State::Done;
            } else if (mState == State::Inside && mDepth == mContainerDepth + 1) {
                mRunEnd = end;
            }
        } else if (empty) {
            if (mState == State::Before && mDepth == mContainerDepth && isContainer)
                mState = State::Done;
            else if (mState == State::Inside && mDepth == mContainerDepth + 1)
                mRunEnd = end;
        } else {
            if (mState == State::Before && mDepth == mContainerDepth && isContainer) {
                mState = State::Inside;
                mRunStart = mRunEnd = end;
            }
            ++mDepth;
        }
    }

    void Scan(bool atEnd) {
        while (mState != State::Done) {
            const char* b = mBuffer.constData();
            const qsizetype n = mBuffer.size();
            const void* lt = mPos < n ? std::memchr(b + mPos, '<', size_t(n - mPos)) : nullptr;
            if (!lt) {
                mPos = n;
                break;
            }
            const qsizetype at = static_cast<const char*>(lt) - b;
            const qsizetype end = MarkupEnd(at, atEnd);
            if (end < 0) {
                if (atEnd)
                    Fail(mPath, mMember + QStringLiteral(": the text ends early"));
                mPos = at;
                break;
            }
            if (b[at + 1] != '!' && b[at + 1] != '?')
                Tag(at, end);
            mPos = end;
            if (mState == State::Inside && mRunEnd - mRunStart >= kRunBytes) {
                mOnRun(b + mRunStart, size_t(mRunEnd - mRunStart));
                mRunStart = mRunEnd;
            }
        }
        // What is scanned and handed over is not needed again.
        const qsizetype keep = mState == State::Inside ? mRunStart : mPos;
        mBuffer.remove(0, keep);
        mPos -= keep;
        mRunStart = std::max<qsizetype>(mRunStart - keep, 0);
        mRunEnd = std::max<qsizetype>(mRunEnd - keep, 0);
    }

    QString mPath;
    QString mMember;
    QByteArrayView mContainer;
    int mContainerDepth;
    RunHandler mOnRun;
    QByteArray mBuffer;
    bool mStarted = false;
    qsizetype mPos = 0; // scanned up to here
    int mDepth = 0;     // elements open at mPos
    State mState = State::Before;
    qsizetype mRunStart = 0, mRunEnd = 0; // children not yet handed over
};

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
        QByteArray data;
        const bool found = ReadPieces(name, optional, [&](const char* piece, size_t size) {
            data.append(piece, qsizetype(size));
            return true;
        });
        if (!found)
            return false;
        const pugi::xml_parse_result parsed =
            doc.load_buffer(data.constData(), size_t(data.size()), kParseOptions);
        if (!parsed)
            Fail(mPath, QStringLiteral("%1: %2").arg(name, QString::fromUtf8(parsed.description())));
        return true;
    }

    // The member's children of the container element, parsed a run at a time:
    // onRun gets a node whose children are the run's elements. A missing
    // member raises unless optional.
    void ForEachRun(const QString& name, const char* container, int containerDepth, bool optional,
                    const std::function<void(const pugi::xml_node& run)>& onRun) const {
        pugi::xml_document doc;
        ChildRunSplitter splitter(mPath, name, container, containerDepth, [&](const char* data, size_t size) {
            const pugi::xml_parse_result parsed =
                doc.load_buffer(data, size, kParseOptions | pugi::parse_fragment, pugi::encoding_utf8);
            if (!parsed)
                Fail(mPath, QStringLiteral("%1: %2").arg(name, QString::fromUtf8(parsed.description())));
            onRun(doc);
        });
        const bool found = ReadPieces(name, optional, [&](const char* piece, size_t size) {
            splitter.Feed(piece, size);
            return !splitter.Done();
        });
        if (found)
            splitter.Finish();
    }

private:
    // Hands the member's bytes to onPiece as they are inflated, until it
    // returns false. False when the member is missing and optional.
    bool ReadPieces(const QString& name, bool optional,
                    const std::function<bool(const char* piece, size_t size)>& onPiece) const {
        const QByteArray utf8 = name.toUtf8();
        if (zip_name_locate(mZip, utf8.constData(), 0) < 0) {
            if (optional)
                return false;
            Fail(mPath, QStringLiteral("missing %1").arg(name));
        }
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen(mZip, utf8.constData(), 0),
                                                               zip_fclose);
        if (!file)
            Fail(mPath, QStringLiteral("cannot open %1").arg(name));
        char buffer[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
            if (n < 0)
                Fail(mPath, QStringLiteral("cannot read %1").arg(name));
            if (n == 0 || !onPiece(buffer, size_t(n)))
                return true;
        }
    }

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
QString UnescapedCellText(const QString& text) {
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
// All the character data of an element: its text and character data
// sections in order (the parser keeps a leading text in the element itself).
QString ElementText(const pugi::xml_node& node) {
    QString text = Utf8(node.value());
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            text += Utf8(c.value());
    return text;
}

QString StringItemText(const pugi::xml_node& si) {
    QString text;
    for (pugi::xml_node c = si.first_child(); c; c = c.next_sibling()) {
        if (IsNamed(c, "t"))
            text += UnescapedCellText(ElementText(c));
        else if (IsNamed(c, "r"))
            text += UnescapedCellText(ElementText(Child(c, "t")));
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

// Numbers as the file stores them: no locale, blanks around them allowed.
bool ParseDouble(const char* text, double* value) {
    const char* end = text + std::strlen(text);
    while (text < end && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    while (end > text && std::isspace(static_cast<unsigned char>(end[-1])))
        --end;
    const auto [stop, error] = std::from_chars(text, end, *value);
    return error == std::errc() && stop == end && text < end && std::isfinite(*value);
}

bool ParseIndex(const char* text, size_t* index) {
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, *index);
    return error == std::errc() && stop == end && text < end;
}

std::vector<QString> SharedStrings(const ZipArchive& zip) {
    std::vector<QString> strings;
    zip.ForEachRun(QStringLiteral("xl/sharedStrings.xml"), "sst", 0, true, [&](const pugi::xml_node& run) {
        ForChildren(run, "si", [&](const pugi::xml_node& si) { strings.push_back(StringItemText(si)); });
    });
    return strings;
}

// The cells of a sheet's rows, read a run of rows at a time, at their sheet
// positions. Rows and cells without a reference follow the one before; the
// limits are checked before the next position is computed.
class SheetCells {
public:
    SheetCells(const QString& path, const std::vector<QString>& strings, std::vector<NumberFormatter> formats)
        : mPath(path), mStrings(strings), mFormats(std::move(formats)) {}

    void AddRows(const pugi::xml_node& parent) {
        ForChildren(parent, "row", [&](const pugi::xml_node& row) { AddRow(row); });
    }
    SheetTable Table() const { return mUsed.Table(); }

private:
    void AddRow(const pugi::xml_node& rowNode) {
        const pugi::xml_attribute r = rowNode.attribute("r");
        if (r && !ParseRowNumber(r.value(), &mRowIndex))
            Fail(mPath, QStringLiteral("bad row number %1").arg(Utf8(r.value())));
        if (!r && mRowIndex + 1 >= kMaxRows)
            Fail(mPath, QStringLiteral("row outside the sheet"));
        if (!r)
            ++mRowIndex;
        int colIndex = -1;
        ForChildren(rowNode, "c", [&](const pugi::xml_node& c) {
            int row = mRowIndex, col = 0;
            const char* ref = c.attribute("r").value();
            if (*ref && !ParseCellRef(ref, &row, &col))
                Fail(mPath, QStringLiteral("bad cell reference %1").arg(Utf8(ref)));
            if (!*ref && colIndex + 1 >= kMaxCols)
                Fail(mPath, QStringLiteral("cell outside the sheet"));
            if (!*ref)
                col = colIndex + 1;
            colIndex = col;
            if (const auto text = CellText(c))
                mUsed.Add(row, col, *text);
        });
    }

    // Empty for a cell without a value (formatted but empty).
    std::optional<QString> CellText(const pugi::xml_node& c) const {
        const char* type = c.attribute("t").value();
        if (std::strcmp(type, "inlineStr") == 0) {
            const pugi::xml_node is = Child(c, "is");
            return is ? std::optional(StringItemText(is)) : std::nullopt;
        }
        const pugi::xml_node v = Child(c, "v");
        if (!v)
            return std::nullopt;
        const char* raw = v.text().get();
        if (std::strcmp(type, "s") == 0) {
            size_t index = 0;
            if (!ParseIndex(raw, &index) || index >= mStrings.size())
                Fail(mPath, QStringLiteral("bad shared string index %1").arg(Utf8(raw)));
            return mStrings[index];
        }
        if (std::strcmp(type, "b") == 0)
            return std::strcmp(raw, "1") == 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (std::strcmp(type, "str") == 0)
            return UnescapedCellText(ElementText(v));
        if (std::strcmp(type, "e") == 0 || std::strcmp(type, "d") == 0)
            return Utf8(raw);
        double number = 0;
        if (!ParseDouble(raw, &number))
            Fail(mPath, QStringLiteral("bad number %1").arg(Utf8(raw)));
        const size_t style = c.attribute("s").as_uint();
        return style < mFormats.size() ? mFormats[style].Text(number) : SheetNumberText(number);
    }

    QString mPath;
    const std::vector<QString>& mStrings;
    std::vector<NumberFormatter> mFormats;
    int mRowIndex = -1;
    UsedRangeCollector mUsed;
};

} // namespace

SheetTable ReadXlsx(const QString& path) {
    const ZipArchive zip(path);
    const WorkbookInfo info = ActiveSheet(zip, path);
    const std::vector<QString> strings = SharedStrings(zip);
    std::vector<NumberFormatter> formatters;
    for (const NumberFormat& format : CellFormats(zip))
        formatters.emplace_back(format, info.date1904);

    SheetCells cells(path, strings, std::move(formatters));
    zip.ForEachRun(info.sheetPath, "sheetData", 1, false,
                   [&](const pugi::xml_node& run) { cells.AddRows(run); });
    return cells.Table();
}
