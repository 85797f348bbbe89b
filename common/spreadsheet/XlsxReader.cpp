#include "XlsxReader.h"

#include "SheetFile.h"
#include "SheetLimits.h"
#include "SharedTextCells.h"
#include "SheetValues.h"
#include "UsedRange.h"

#include <QByteArrayView>
#include <QRegularExpression>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unistd.h>

namespace {

constexpr int kMaxRows = kMaxSheetRows;
constexpr int kMaxCols = kMaxSheetColumns;

// What a part of the workbook may sensibly hold, bounded by what parsing it
// costs, not by its bytes alone: a few megabytes of empty elements cost
// fifteen times their size. The workbook and its relationships list sheets
// and names: a few kilobytes, a few hundred with many names. One element of a streamed part (a row, a shared text) is far
// smaller than its limits; a row of all 16,384 columns, each with a style and
// a text of its own, costs some 6 MB to parse. The spreadsheet program keeps
// at most 64,000 cell styles and some 250 number formats of a workbook's own,
// each at most 255 characters.
constexpr qsizetype kMaxWorkbookPartBytes = qsizetype(8) << 20;
constexpr qint64 kMaxWorkbookPartCost = qint64(8) << 20;
constexpr qsizetype kMaxElementBytes = qsizetype(4) << 20;
constexpr qint64 kMaxElementCost = qint64(8) << 20;
// What one member of the archive may inflate to. The sheet of a list of a
// million rows of 15 columns takes some 500-750 MB; without a bound, a few
// megabytes of compressed blanks keep the window busy for minutes.
constexpr qint64 kMaxInflatedPartBytes = qint64(2) << 30;
// No list of shared texts within that bound holds more texts: each takes at
// least "<si/>". A cell naming a later one names none.
constexpr qint64 kMaxSharedTexts = kMaxInflatedPartBytes / 5;
constexpr size_t kMaxCellStyles = 65536;
constexpr size_t kMaxNumberFormats = 4096;
constexpr qsizetype kMaxFormatCodeChars = 1024;

QString XmlProblem(pugi::xml_parse_status status) {
    switch (status) {
    case pugi::status_out_of_memory:
        return QStringLiteral("메모리 부족");
    case pugi::status_unrecognized_tag:
    case pugi::status_bad_start_element:
        return QStringLiteral("시작 태그 오류");
    case pugi::status_bad_attribute:
        return QStringLiteral("속성 오류");
    case pugi::status_bad_end_element:
        return QStringLiteral("끝 태그 오류");
    case pugi::status_end_element_mismatch:
        return QStringLiteral("시작 태그와 끝 태그가 맞지 않음");
    case pugi::status_bad_comment:
        return QStringLiteral("주석 오류");
    case pugi::status_bad_cdata:
        return QStringLiteral("CDATA 오류");
    case pugi::status_bad_pi:
        return QStringLiteral("처리 명령 오류");
    case pugi::status_bad_doctype:
        return QStringLiteral("문서 형식 선언 오류");
    case pugi::status_bad_pcdata:
        return QStringLiteral("텍스트 오류");
    case pugi::status_no_document_element:
        return QStringLiteral("문서 요소 없음");
    default:
        return QStringLiteral("XML 오류");
    }
}

[[noreturn]] void FailXmlAt(const QString& path, const QString& member, const QString& problem, qint64 offset) {
    RaiseIncorrectXlsFile(
        path, QStringLiteral("%1: XML이 올바르지 않습니다 (%2, %3바이트째)").arg(member, problem).arg(offset));
}

[[noreturn]] void FailXml(const QString& path, const QString& member, const pugi::xml_parse_result& parsed) {
    FailXmlAt(path, member, XmlProblem(parsed.status), qint64(parsed.offset));
}

// libzip's reasons, in the operator's words.
QString ZipProblem(int code) {
    switch (code) {
    case ZIP_ER_NOZIP:
        return QStringLiteral("zip 압축 파일이 아닙니다");
    case ZIP_ER_NOENT:
        return QStringLiteral("파일이 없습니다");
    case ZIP_ER_OPEN:
        return QStringLiteral("파일을 열 수 없습니다");
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return QStringLiteral("파일을 읽을 수 없습니다");
    case ZIP_ER_INCONS:
        return QStringLiteral("zip 압축 파일이 손상되었습니다");
    case ZIP_ER_MEMORY:
        return QStringLiteral("메모리가 부족합니다");
    default:
        return QStringLiteral("zip 압축 파일을 열 수 없습니다 (오류 %1)").arg(code);
    }
}

// The parse of every XML member: a text of blanks only is a cell's whole
// value; blanks between elements are not.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_embed_pcdata;

// Splits an XML text, fed in pieces, into runs of whole child elements of
// container elements, so that a sheet of many rows is parsed a run at a time
// rather than held as one document. It follows only what finding elements
// takes (tags with their quoted attribute values, comments, character data,
// processing instructions); each run is then parsed in full. Several
// containers of one depth are split in one reading, each where it first
// stands; what follows the last of them is not read. The children of one name
// are counted, so that a run that is not needed can be passed over unparsed.
class ChildRunSplitter {
public:
    // container: which of the containers the run is of; counted: how many
    // children of the run bear the name asked for.
    using RunHandler = std::function<void(size_t container, const char* data, size_t size, qint64 counted)>;

    ChildRunSplitter(const QString& path, const QString& member, std::initializer_list<const char*> containers,
                     int containerDepth, const char* countedChild, RunHandler onRun)
        : mPath(path), mMember(member), mContainers(containers.begin(), containers.end()),
          mSeen(containers.size(), false), mContainerDepth(containerDepth),
          mCountedChild(countedChild ? countedChild : ""), mOnRun(std::move(onRun)) {}

    bool Done() const { return mState == State::Done; }

    void Feed(const char* data, size_t size) {
        if (!mStarted && size >= 2 &&
            ((data[0] == '\xFF' && data[1] == '\xFE') || (data[0] == '\xFE' && data[1] == '\xFF')))
            RaiseIncorrectXlsFile(mPath, mMember + QStringLiteral(": 텍스트가 UTF-8이 아닙니다"));
        mStarted = true;
        mBuffer.append(data, qsizetype(size));
        Scan(false);
    }

    void Finish() {
        Scan(true);
        if (mState == State::Inside)
            RaiseIncorrectXlsFile(mPath, mMember + QStringLiteral(": 내용이 중간에 끝납니다"));
    }

private:
    enum class State { Before, Inside, Done };
    // Runs are handed over once they reach this size or this cost to parse,
    // and at the container's end. A run and the element after it then cost
    // at most kRunCost + kMaxElementCost to parse.
    static constexpr qsizetype kRunBytes = 1 << 19;
    static constexpr qint64 kRunCost = qint64(8) << 20;

    // The index just after the markup that starts at at, or -1 when the text
    // read so far ends inside it; a tag's attributes are counted.
    qsizetype MarkupEnd(qsizetype at, bool atEnd, qint64* attributes) const {
        const char* b = mBuffer.constData();
        const qsizetype n = mBuffer.size();
        if (n - at < 9 && !atEnd)
            return -1; // not yet enough to tell the kind
        // The text ends in a NUL of its own past its size.
        if (b[at + 1] == '!' || b[at + 1] == '?')
            return DeclarationEnd(at);
        char quote = 0;
        for (qsizetype i = at + 1; i < n; ++i) {
            const char c = b[i];
            if (quote)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '=')
                ++*attributes;
            else if (c == '>')
                return i + 1;
        }
        return -1;
    }

    // The end of a comment, character data section or processing
    // instruction that starts at at, or -1 when the text read so far ends
    // inside it.
    qsizetype DeclarationEnd(qsizetype at) const {
        auto after = [&](const char* start, const char* close) -> qsizetype {
            const qsizetype found = mBuffer.indexOf(close, at + qsizetype(std::strlen(start)));
            return found < 0 ? -1 : found + qsizetype(std::strlen(close));
        };
        const QByteArrayView rest = QByteArrayView(mBuffer).sliced(at);
        if (rest.startsWith("<!--"))
            return after("<!--", "-->");
        if (rest.startsWith("<![CDATA["))
            return after("<![CDATA[", "]]>");
        if (rest.startsWith("<?"))
            return after("<?", "?>");
        RaiseIncorrectXlsFile(mPath, mMember + QStringLiteral(": 문서 형식 선언(DOCTYPE)은 읽지 않습니다"));
    }

    static bool EndsName(char c) { return c == ' ' || c == '/' || c == '>' || c == '\n' || c == '\r' || c == '\t'; }

    // What the markup from at to end adds to the parse of the element it is
    // in, with the character data before it.
    qint64 NodeCost(qsizetype at, qint64 attributes) const {
        const char* b = mBuffer.constData();
        qint64 cost = at > mPos ? kXmlNodeBytes : 0;
        if (b[at + 1] == '!')
            cost += b[at + 2] == '[' ? kXmlNodeBytes : 0; // comments are not kept
        else if (b[at + 1] != '/' && b[at + 1] != '?')
            cost += kXmlNodeBytes + attributes * kXmlAttributeBytes;
        return cost;
    }

    // A tag from at to end: follows the depth, the container and its children.
    void Tag(qsizetype at, qsizetype end) {
        const char* b = mBuffer.constData();
        const bool closing = b[at + 1] == '/';
        const bool empty = !closing && b[end - 2] == '/';
        qsizetype nameEnd = at + (closing ? 2 : 1);
        qsizetype localStart = nameEnd;
        while (nameEnd < end && !EndsName(b[nameEnd])) {
            if (b[nameEnd] == ':')
                localStart = nameEnd + 1;
            ++nameEnd;
        }
        const QByteArrayView name(b + localStart, nameEnd - localStart);
        if (!closing && mState == State::Inside && mDepth == mContainerDepth + 1 && name == mCountedChild)
            ++mOpenCounted;
        const bool opensContainer = !closing && mState == State::Before && mDepth == mContainerDepth &&
                                    StartContainer(name);
        if (closing) {
            if (mDepth == 0)
                RaiseIncorrectXlsFile(mPath, mMember + QStringLiteral(": 시작 태그 없는 끝 태그가 있습니다"));
            --mDepth;
            if (mState == State::Inside && mDepth == mContainerDepth) {
                mOnRun(mContainer, b + mRunStart, size_t(at - mRunStart), mRunCounted);
                EndContainer();
            } else if (mState == State::Inside && mDepth == mContainerDepth + 1) {
                EndChild(end);
            }
        } else if (empty) {
            if (opensContainer)
                EndContainer();
            else if (mState == State::Inside && mDepth == mContainerDepth + 1)
                EndChild(end);
        } else {
            if (opensContainer) {
                mState = State::Inside;
                mRunStart = mRunEnd = end;
            }
            ++mDepth;
        }
    }

    // Whether the element named so is a container not met before; it becomes
    // the one being split.
    bool StartContainer(QByteArrayView name) {
        for (size_t i = 0; i < mContainers.size(); ++i) {
            if (!mSeen[i] && name == mContainers[i]) {
                mSeen[i] = true;
                mContainer = i;
                return true;
            }
        }
        return false;
    }

    void EndContainer() {
        mRunCost = mOpenCost = 0;
        mRunCounted = mOpenCounted = 0;
        const bool allSeen = std::find(mSeen.begin(), mSeen.end(), false) == mSeen.end();
        mState = allSeen ? State::Done : State::Before;
    }

    void EndChild(qsizetype end) {
        mRunEnd = end;
        mRunCost += mOpenCost;
        mOpenCost = 0;
        mRunCounted += mOpenCounted;
        mOpenCounted = 0;
    }

    // The cost of parsing the children not yet handed over, and of the
    // element read so far after them.
    qint64 RunCost() const { return mRunEnd - mRunStart + mRunCost; }
    qint64 OpenCost() const { return mPos - mRunEnd + mOpenCost; }

    [[noreturn]] void RefuseElement(const QString& reason) const {
        RaiseIncorrectXlsFile(mPath, QStringLiteral("%1: 한 요소가 %2").arg(mMember, reason));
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
            qint64 attributes = 0;
            const qsizetype end = MarkupEnd(at, atEnd, &attributes);
            if (end < 0) {
                if (atEnd)
                    RaiseIncorrectXlsFile(mPath, mMember + QStringLiteral(": 내용이 중간에 끝납니다"));
                mPos = at;
                break;
            }
            if (mState == State::Inside && mDepth > mContainerDepth)
                mOpenCost += NodeCost(at, attributes);
            if (b[at + 1] != '!' && b[at + 1] != '?')
                Tag(at, end);
            mPos = end;
            if (mState != State::Inside)
                continue;
            if (OpenCost() > kMaxElementCost)
                RefuseElement(QStringLiteral("너무 복잡합니다 (읽는 데 %1 넘게 듭니다)")
                                  .arg(ByteSizeText(kMaxElementCost)));
            if (mRunEnd - mRunStart >= kRunBytes || RunCost() >= kRunCost) {
                mOnRun(mContainer, b + mRunStart, size_t(mRunEnd - mRunStart), mRunCounted);
                mRunStart = mRunEnd;
                mRunCost = 0;
                mRunCounted = 0;
            }
        }
        // What is scanned and handed over is not needed again.
        const qsizetype keep = mState == State::Inside ? mRunStart : mPos;
        mBuffer.remove(0, keep);
        // What is left is one run not yet handed over and the element or
        // markup that has not ended yet.
        if (mBuffer.size() > kRunBytes + kMaxElementBytes)
            RefuseElement(QStringLiteral("%1를 넘습니다").arg(ByteSizeText(kMaxElementBytes)));
        mPos -= keep;
        mRunStart = std::max<qsizetype>(mRunStart - keep, 0);
        mRunEnd = std::max<qsizetype>(mRunEnd - keep, 0);
    }

    QString mPath;
    QString mMember;
    std::vector<QByteArrayView> mContainers;
    std::vector<bool> mSeen;
    size_t mContainer = 0; // the one being split
    int mContainerDepth;
    QByteArrayView mCountedChild;
    RunHandler mOnRun;
    QByteArray mBuffer;
    bool mStarted = false;
    qsizetype mPos = 0; // scanned up to here
    int mDepth = 0;     // elements open at mPos
    State mState = State::Before;
    qsizetype mRunStart = 0, mRunEnd = 0; // children not yet handed over
    qint64 mRunCost = 0;                  // their nodes and attributes
    qint64 mOpenCost = 0;                 // those of the element after them
    qint64 mRunCounted = 0, mOpenCounted = 0; // children of the counted name
};

// What parsing the whole text can cost at most: each markup makes at most
// an element and the character data before it, each "=" at most an attribute.
qint64 ParseCostAtMost(const QByteArray& text) {
    return text.size() + 2 * kXmlNodeBytes * text.count('<') + kXmlAttributeBytes * text.count('=');
}

// Which runs of a part need no parse: skip is asked with the number of the
// run's children named countedChild.
struct RunFilter {
    const char* countedChild = nullptr;
    std::function<bool(qint64 counted)> skip;
};

// The file's bytes up to its size when it was opened and checked; an empty
// source for an empty file (the file source would take a length of 0 as "to
// the end"). Null with error set when it cannot be made.
zip_source_t* FileSource(const SheetFile& file, zip_error_t& error) {
    if (file.Size() == 0)
        return zip_source_buffer_create(nullptr, 0, 0, &error);
    const int own = ::fcntl(file.Descriptor(), F_DUPFD_CLOEXEC, 0);
    FILE* stream = own >= 0 ? ::fdopen(own, "rb") : nullptr;
    if (!stream) {
        zip_error_set(&error, ZIP_ER_OPEN, errno);
        if (own >= 0)
            ::close(own);
        return nullptr;
    }
    // The source owns the stream from here on.
    zip_source_t* source = zip_source_filep_create(stream, 0, file.Size(), &error);
    if (!source)
        std::fclose(stream);
    return source;
}

zip_t* OpenZip(const SheetFile& file) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = FileSource(file, error);
    // The archive owns the source once it is open.
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!zip) {
        if (source)
            zip_source_free(source);
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        RaiseIncorrectXlsFile(file.Path(), ZipProblem(code));
    }
    zip_error_fini(&error);
    return zip;
}

class ZipArchive {
public:
    explicit ZipArchive(const SheetFile& file) : mPath(file.Path()), mZip(OpenZip(file)) {}
    ~ZipArchive() { zip_discard(mZip); }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool Has(const QString& name) const { return zip_name_locate(mZip, name.toUtf8().constData(), 0) >= 0; }

    // A small member as an XML document; a missing member raises.
    void LoadXml(const QString& name, pugi::xml_document& doc) const {
        QByteArray data;
        ReadPieces(name, false, [&](const char* piece, size_t size) {
            if (data.size() + qsizetype(size) > kMaxWorkbookPartBytes)
                RaiseIncorrectXlsFile(
                    mPath,
                    QStringLiteral("%1 항목이 %2를 넘습니다").arg(name, ByteSizeText(kMaxWorkbookPartBytes)));
            data.append(piece, qsizetype(size));
            return true;
        });
        if (ParseCostAtMost(data) > kMaxWorkbookPartCost)
            RaiseIncorrectXlsFile(mPath, QStringLiteral("%1 항목은 읽는 데 %2 넘게 듭니다")
                                             .arg(name, ByteSizeText(kMaxWorkbookPartCost)));
        const pugi::xml_parse_result parsed =
            doc.load_buffer(data.constData(), size_t(data.size()), kParseOptions);
        if (!parsed)
            FailXml(mPath, name, parsed);
    }

    // The member's children of the container elements, parsed a run at a
    // time in one reading of the member: onRun gets which container the run
    // is of and a node whose children are the run's elements, and returns
    // false when no more are wanted. A missing member raises unless optional.
    void ForEachRun(const QString& name, std::initializer_list<const char*> containers, int containerDepth,
                    bool optional, const std::function<bool(size_t container, const pugi::xml_node& run)>& onRun,
                    const RunFilter& filter = {}) const {
        bool wanted = true;
        pugi::xml_document doc;
        ChildRunSplitter splitter(mPath, name, containers, containerDepth, filter.countedChild,
                                  [&](size_t container, const char* data, size_t size, qint64 counted) {
                                      if (!wanted || (filter.skip && filter.skip(counted)))
                                          return;
                                      const pugi::xml_parse_result parsed =
                                          doc.load_buffer(data, size, kParseOptions | pugi::parse_fragment,
                                                          pugi::encoding_utf8);
                                      if (!parsed)
                                          FailXml(mPath, name, parsed);
                                      wanted = onRun(container, doc);
                                  });
        const bool found = ReadPieces(name, optional, [&](const char* piece, size_t size) {
            splitter.Feed(piece, size);
            return wanted && !splitter.Done();
        });
        if (found && wanted)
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
            RaiseIncorrectXlsFile(mPath, QStringLiteral("%1 항목이 없습니다").arg(name));
        }
        zip_stat_t declared;
        if (zip_stat(mZip, utf8.constData(), 0, &declared) == 0 && (declared.valid & ZIP_STAT_SIZE) &&
            declared.size > zip_uint64_t(kMaxInflatedPartBytes))
            RefuseInflatedSize(name);
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen(mZip, utf8.constData(), 0),
                                                               zip_fclose);
        if (!file)
            RaiseIncorrectXlsFile(mPath, QStringLiteral("%1 항목을 열 수 없습니다").arg(name));
        char buffer[65536];
        // The size the archive declares is only its word: the member is held
        // to the bound as it inflates.
        qint64 inflated = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
            if (n < 0)
                RaiseIncorrectXlsFile(mPath, QStringLiteral("%1 항목을 읽을 수 없습니다").arg(name));
            if (n == 0)
                return true;
            if (inflated + n > kMaxInflatedPartBytes)
                RefuseInflatedSize(name);
            // XML has no NUL character; the parser would take one for the
            // text's end and lose what follows without a word.
            if (const void* nul = std::memchr(buffer, 0, size_t(n)))
                FailXmlAt(mPath, name, QStringLiteral("NUL 문자"),
                          inflated + (static_cast<const char*>(nul) - buffer));
            inflated += n;
            if (!onPiece(buffer, size_t(n)))
                return true;
        }
    }

    [[noreturn]] void RefuseInflatedSize(const QString& name) const {
        RaiseIncorrectXlsFile(mPath, QStringLiteral("%1 항목의 압축을 풀면 %2를 넘습니다")
                                         .arg(name, ByteSizeText(kMaxInflatedPartBytes)));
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

// The member a relationship of the workbook leads to: its target taken from
// the workbook's folder "xl", or from the package's root when it starts with
// "/", with "." and ".." folded. Empty when it leads out of the package.
std::optional<QString> ResolveTarget(const QString& target) {
    QStringList folders;
    if (!target.startsWith(u'/'))
        folders << QStringLiteral("xl");
    for (const QString& part : target.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            if (folders.isEmpty())
                return std::nullopt;
            folders.removeLast();
        } else if (part != QLatin1String(".")) {
            folders << part;
        }
    }
    return folders.join(u'/');
}

// The number format of each cell style (index into cellXfs), read a run at
// a time in one reading of the part: a part bloated with fonts, fills or
// other styles costs no memory. The styles may name their formats before
// those are listed, so the codes are looked up at the end.
std::vector<NumberFormat> CellFormats(const ZipArchive& zip, const QString& path) {
    const QString styles = QStringLiteral("xl/styles.xml");
    std::map<int, QString> codes;
    std::vector<int> styleFormatIds;
    enum Container : size_t { kNumFmts, kCellXfs };
    zip.ForEachRun(styles, {"numFmts", "cellXfs"}, 1, true, [&](size_t container, const pugi::xml_node& run) {
        if (container == kCellXfs) {
            ForChildren(run, "xf", [&](const pugi::xml_node& xf) {
                if (styleFormatIds.size() >= kMaxCellStyles)
                    RaiseIncorrectXlsFile(
                        path, QStringLiteral("%1: 셀 서식이 %2개를 넘습니다").arg(styles).arg(kMaxCellStyles));
                styleFormatIds.push_back(xf.attribute("numFmtId").as_int());
            });
            return true;
        }
        ForChildren(run, "numFmt", [&](const pugi::xml_node& f) {
            const QString code = Utf8(f.attribute("formatCode").value());
            if (codes.size() >= kMaxNumberFormats || code.size() > kMaxFormatCodeChars)
                RaiseIncorrectXlsFile(path, QStringLiteral("%1: 숫자 서식이 %2개를 넘거나 %3자보다 깁니다")
                               .arg(styles)
                               .arg(kMaxNumberFormats)
                               .arg(kMaxFormatCodeChars));
            codes[f.attribute("numFmtId").as_int()] = code;
        });
        return true;
    });
    std::vector<NumberFormat> formats;
    formats.reserve(styleFormatIds.size());
    for (const int id : styleFormatIds) {
        const auto code = codes.find(id);
        formats.push_back({id, code == codes.end() ? QString() : code->second});
    }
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

// The date system and the relationship of the sheet the workbook opens on.
// The workbook's text is let go before its relationships are read.
std::pair<bool, QString> ActiveSheetId(const ZipArchive& zip, const QString& path) {
    pugi::xml_document workbook;
    zip.LoadXml(QStringLiteral("xl/workbook.xml"), workbook);
    const pugi::xml_node book = workbook.first_child();
    std::vector<QString> sheetIds;
    ForChildren(Child(book, "sheets"), "sheet",
                [&](const pugi::xml_node& s) { sheetIds.push_back(Utf8(RelId(s).value())); });
    if (sheetIds.empty())
        RaiseIncorrectXlsFile(path, QStringLiteral("통합 문서에 시트가 없습니다"));
    size_t active = Child(Child(book, "bookViews"), "workbookView").attribute("activeTab").as_uint();
    if (active >= sheetIds.size())
        active = 0;
    return {Child(book, "workbookPr").attribute("date1904").as_bool(), sheetIds[active]};
}

WorkbookInfo ActiveSheet(const ZipArchive& zip, const QString& path) {
    WorkbookInfo info;
    QString sheetId;
    std::tie(info.date1904, sheetId) = ActiveSheetId(zip, path);
    pugi::xml_document rels;
    zip.LoadXml(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
    ForChildren(rels.first_child(), "Relationship", [&](const pugi::xml_node& rel) {
        if (Utf8(rel.attribute("Id").value()) != sheetId)
            return;
        const QString target = Utf8(rel.attribute("Target").value());
        const std::optional<QString> member = ResolveTarget(target);
        if (!member)
            RaiseIncorrectXlsFile(path,
                                  QStringLiteral("시트의 위치 %1은(는) 통합 문서 밖입니다").arg(target));
        info.sheetPath = *member;
    });
    if (info.sheetPath.isEmpty() || !zip.Has(info.sheetPath))
        RaiseIncorrectXlsFile(path, QStringLiteral("활성 시트가 없습니다"));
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

// The cells of a sheet's rows, read a run of rows at a time, at their sheet
// positions. Rows and cells without a reference follow the one before; the
// limits are checked before the next position is computed. A workbook's
// list of shared texts may hold far more than its sheet uses, so the sheet
// is read first and then only the texts its cells use.
class SheetCells {
public:
    SheetCells(const QString& path, std::vector<NumberFormatter> formats, const SheetBudget& budget)
        : mPath(path), mFormats(std::move(formats)), mUsed(budget, 0), mShared(mUsed) {}

    void AddRows(const pugi::xml_node& parent) {
        ForChildren(parent, "row", [&](const pugi::xml_node& row) { AddRow(row); });
    }

    // Gives the cells that hold shared texts their texts, reading the list
    // only as far as the last text used and keeping only those used.
    void AddSharedTexts(const ZipArchive& zip) {
        if (mShared.Empty() || mUsed.Counting())
            return;
        mShared.EndOfSheet();
        const UsedPlaces& used = mShared.Places();
        std::vector<QString>& texts = mUsedTexts;
        texts.reserve(size_t(used.Count()));
        qint64 textBytes = 0;
        auto heldBytes = [&] {
            return mShared.HeldBytes() + qint64(texts.capacity()) * qint64(sizeof(QString)) + textBytes;
        };
        mUsed.SetOtherBytes(heldBytes());
        qint64 position = 0;
        qint64 next = used.NextFrom(0); // the next place used, not read yet
        // A run of texts none of which is used is only counted.
        const RunFilter unused{"si", [&](qint64 count) {
                                   const bool skip = next >= position + count;
                                   position += skip ? count : 0;
                                   return skip;
                               }};
        zip.ForEachRun(
            QStringLiteral("xl/sharedStrings.xml"), {"sst"}, 0, true,
            [&](size_t, const pugi::xml_node& run) {
                for (pugi::xml_node si = run.first_child(); si && next >= 0; si = si.next_sibling()) {
                    if (!IsNamed(si, "si"))
                        continue;
                    if (position++ == next) {
                        texts.push_back(StringItemText(si));
                        textBytes += TextBytes(texts.back());
                        next = used.NextFrom(position);
                    }
                }
                mUsed.SetOtherBytes(heldBytes());
                return next >= 0 && !mUsed.Counting();
            },
            unused);
        if (mUsed.Counting())
            return;
        if (next >= 0)
            RaiseIncorrectXlsFile(mPath, QStringLiteral("잘못된 공유 문자열 번호 %1").arg(next));
        mShared.Fill(texts);
        // The list keeps holding the texts until the table is taken, so that
        // they stay counted here once, not again by the table for each text
        // that only one cell uses.
        mUsed.SetOtherBytes(heldBytes());
    }

    SheetTable Table() {
        SheetTable table = mUsed.Table();
        mUsedTexts = {};
        return table;
    }

private:
    void AddRow(const pugi::xml_node& rowNode) {
        const pugi::xml_attribute r = rowNode.attribute("r");
        if (r && !ParseRowNumber(r.value(), &mRowIndex))
            RaiseIncorrectXlsFile(mPath, QStringLiteral("잘못된 행 번호 %1").arg(Utf8(r.value())));
        if (!r && mRowIndex + 1 >= kMaxRows)
            RaiseIncorrectXlsFile(mPath, QStringLiteral("시트 밖의 행"));
        if (!r)
            ++mRowIndex;
        int colIndex = -1;
        ForChildren(rowNode, "c", [&](const pugi::xml_node& c) {
            int row = mRowIndex, col = 0;
            const char* ref = c.attribute("r").value();
            if (*ref && !ParseCellRef(ref, &row, &col))
                RaiseIncorrectXlsFile(mPath, QStringLiteral("잘못된 셀 참조 %1").arg(Utf8(ref)));
            if (!*ref && colIndex + 1 >= kMaxCols)
                RaiseIncorrectXlsFile(mPath, QStringLiteral("시트 밖의 셀"));
            if (!*ref)
                col = colIndex + 1;
            colIndex = col;
            // A cell's value is its text element for an inline text, else
            // its value element; a cell without one is formatted but empty.
            const char* type = c.attribute("t").value();
            const pugi::xml_node value = Child(c, std::strcmp(type, "inlineStr") == 0 ? "is" : "v");
            if (!value)
                return;
            if (mUsed.Counting()) {
                mUsed.Count(row, col);
            } else if (std::strcmp(type, "s") == 0) {
                AddShared(row, col, SharedTextIndex(value));
            } else {
                mShared.NoteOtherCell(row, col);
                mUsed.Add(row, col, CellText(c, type, value));
            }
        });
    }

    // What the cell and its text's place cost is counted before it is kept.
    void AddShared(int row, int col, quint32 index) {
        const qint64 bytes = mShared.HeldBytesWith(index);
        if (bytes != mSharedBytes) {
            mSharedBytes = bytes;
            mUsed.SetOtherBytes(bytes);
        }
        if (mUsed.Counting())
            mUsed.Count(row, col);
        else
            mShared.Add(row, col, index);
    }

    // The place in the list of shared texts that a shared text cell's value
    // names.
    quint32 SharedTextIndex(const pugi::xml_node& v) const {
        const char* raw = v.text().get();
        size_t index = 0;
        if (!ParseIndex(raw, &index) || index >= size_t(kMaxSharedTexts))
            RaiseIncorrectXlsFile(mPath, QStringLiteral("잘못된 공유 문자열 번호 %1").arg(Utf8(raw)));
        return quint32(index);
    }

    // The text of a cell of that type that holds no shared text, from its
    // value element.
    QString CellText(const pugi::xml_node& c, const char* type, const pugi::xml_node& value) const {
        if (std::strcmp(type, "inlineStr") == 0)
            return StringItemText(value);
        const char* raw = value.text().get();
        if (std::strcmp(type, "b") == 0)
            return std::strcmp(raw, "1") == 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (std::strcmp(type, "str") == 0)
            return UnescapedCellText(ElementText(value));
        if (std::strcmp(type, "e") == 0 || std::strcmp(type, "d") == 0)
            return Utf8(raw);
        double number = 0;
        if (!ParseDouble(raw, &number))
            RaiseIncorrectXlsFile(mPath, QStringLiteral("잘못된 숫자 %1").arg(Utf8(raw)));
        const size_t style = c.attribute("s").as_uint();
        return style < mFormats.size() ? mFormats[style].Text(number) : SheetNumberText(number);
    }

    QString mPath;
    std::vector<NumberFormatter> mFormats;
    int mRowIndex = -1;
    UsedRangeBuilder mUsed;
    SharedTextCells mShared;
    // The shared texts the cells use, in the order of their places.
    std::vector<QString> mUsedTexts;
    qint64 mSharedBytes = 0;
};

} // namespace

SheetTable ReadXlsx(const SheetFile& file) {
    const QString& path = file.Path();
    const ZipArchive zip(file);
    const WorkbookInfo info = ActiveSheet(zip, path);
    const SheetBudget budget(path, file.Size());
    std::vector<NumberFormatter> formatters;
    for (const NumberFormat& format : CellFormats(zip, path))
        formatters.emplace_back(format, info.date1904);

    SheetCells cells(path, std::move(formatters), budget);
    zip.ForEachRun(info.sheetPath, {"sheetData"}, 1, false, [&](size_t, const pugi::xml_node& run) {
        cells.AddRows(run);
        return true;
    });
    cells.AddSharedTexts(zip);
    return cells.Table();
}

SheetTable ReadXlsx(const QString& path) {
    return ReadXlsx(SheetFile(path));
}
