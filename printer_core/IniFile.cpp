#include "IniFile.h"

#include "CodePage.h"
#include "Errors.h"
#include "FdIo.h"
#include "UCommon.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kUtf16LeMark("\xFF\xFE", 2);

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString trimBlanks(QStringView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    while (last > first && isBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first).toString();
}

// "[NAME]" (blanks around and inside the brackets allowed): NAME.
std::optional<QString> sectionNameOf(const QString& text) {
    const QString trimmed = trimBlanks(text);
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    return trimBlanks(QStringView(trimmed).mid(1, close < 0 ? -1 : close - 1));
}

// "KEY=value": KEY, without the blanks around it.
std::optional<QString> keyNameOf(const QString& text) {
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    return trimBlanks(QStringView(text).left(equals));
}

// The profile functions take off one pair of quotes that encloses a value.
bool isEnclosedInQuotes(const QString& value) {
    return value.size() >= 2 && value.front() == value.back() &&
           (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''));
}

QString valueOf(const QString& text) {
    QString value = trimBlanks(QStringView(text).mid(text.indexOf(QLatin1Char('=')) + 1));
    if (isEnclosedInQuotes(value))
        value = value.mid(1, value.size() - 2);
    return value;
}

// A value that is itself enclosed in quotes gets one more pair, which the
// reader takes off again, so that it reads back as it was written.
QString storedValue(const QString& value) {
    return isEnclosedInQuotes(value) ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

// A line break would start a line of its own in the file, which reads back as
// further keys or sections; a NUL ends the text wherever the file is read.
bool fitsOnOneLine(const QString& text) {
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) &&
           !text.contains(QChar(u'\0'));
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Writable as the target system sees it: a file without any write permission
// bit is read-only even for the administrator.
bool isWritableFile(const QFileInfo& info) {
    const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return info.isWritable() && (info.permissions() & writeBits);
}

QString utf16LeToString(const QByteArray& bytes) {
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    return text;
}

QByteArray stringToUtf16Le(const QString& text) {
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + 2 * i);
    return bytes;
}

// Splits after every LF; a piece's CR before its LF belongs to its end.
template <typename Text> QList<std::pair<Text, QString>> splitLines(const Text& all) {
    QList<std::pair<Text, QString>> lines;
    qsizetype start = 0;
    while (start < all.size()) {
        const qsizetype lf = all.indexOf('\n', start);
        if (lf < 0) {
            lines.append({all.mid(start), QString()});
            break;
        }
        const bool crlf = lf > start && all.at(lf - 1) == '\r';
        const qsizetype contentEnd = crlf ? lf - 1 : lf;
        lines.append(
            {all.mid(start, contentEnd - start), crlf ? QStringLiteral("\r\n") : QStringLiteral("\n")});
        start = lf + 1;
    }
    return lines;
}

// What a file that is not a regular file is, in the operator's words.
QString kindOfFile(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("폴더");
    if (S_ISFIFO(mode))
        return QStringLiteral("FIFO(파이프)");
    if (S_ISSOCK(mode))
        return QStringLiteral("소켓");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("장치");
    return QStringLiteral("특수 파일");
}

// Reads up to limit bytes; nothing when a read fails.
std::optional<QByteArray> readAtMost(int fd, qint64 limit) {
    QByteArray bytes;
    char chunk[64 * 1024];
    while (bytes.size() < limit) {
        const ssize_t got = ::read(fd, chunk, size_t(std::min<qint64>(sizeof chunk, limit - bytes.size())));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        bytes.append(chunk, got);
    }
    return bytes;
}

} // namespace

IniFile::IniFile(const QString& fileName) : mFileName(fileName) {
    read();
}

void IniFile::read() {
    // Non-blocking, so that a FIFO opens without waiting for a writer.
    const fdio::FileHandle file(::open(QFile::encodeName(mFileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen()) {
        mUnreadable = errno != ENOENT && errno != ENOTDIR;
        return;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        mUnreadable = true;
        return;
    }
    if (!S_ISREG(info.st_mode))
        return refuseToRead(QStringLiteral("일반 파일이 아닌 %1입니다").arg(kindOfFile(info.st_mode)));
    const auto tooLarge = [this] {
        refuseToRead(QStringLiteral("설정 파일이 가질 수 있는 %1바이트보다 큽니다").arg(kMaxFileBytes));
    };
    if (info.st_size > kMaxFileBytes)
        return tooLarge();
    // One byte more than allowed tells a file that grew meanwhile.
    const std::optional<QByteArray> bytes = readAtMost(file.get(), kMaxFileBytes + 1);
    if (!bytes) {
        mUnreadable = true;
        return;
    }
    if (bytes->size() > kMaxFileBytes)
        return tooLarge();
    parse(*bytes);
}

void IniFile::refuseToRead(const QString& reason) {
    mUnreadable = true;
    mReadRefusal = QStringLiteral("설정 파일 %1을(를) 읽지 않았습니다: %2. 파일이 없을 때처럼 모든 설정에 기본값을 "
                                  "씁니다.")
                       .arg(mFileName, reason);
}

void IniFile::parse(const QByteArray& bytes) {
    if (bytes.startsWith(kUtf16LeMark)) {
        mEncoding = Encoding::Utf16LE;
        const QByteArray body = bytes.mid(kUtf16LeMark.size());
        for (const auto& [text, ending] : splitLines(utf16LeToString(body)))
            mLines.append(Line{stringToUtf16Le(text), text, ending});
        return;
    }
    for (const auto& [content, ending] : splitLines(bytes))
        mLines.append(Line{content, cp949::decode(content), ending});
}

IniFile::KeyPosition IniFile::find(const QString& section, const QString& key) const {
    KeyPosition position;
    for (qsizetype i = 0; i < mLines.size(); ++i) {
        const QString& text = mLines[i].text;
        if (const auto name = sectionNameOf(text)) {
            if (position.sectionLine >= 0)
                break; // the first section of that name is the one
            if (sameName(*name, section))
                position.sectionLine = position.lastFilledLine = i;
            continue;
        }
        if (position.sectionLine < 0)
            continue;
        if (!trimBlanks(text).isEmpty())
            position.lastFilledLine = i;
        const auto name = keyNameOf(text);
        if (name && sameName(*name, key)) {
            position.keyLine = i;
            break;
        }
    }
    return position;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    const KeyPosition position = find(section, key);
    if (position.keyLine < 0)
        return defaultValue;
    return valueOf(mLines[position.keyLine].text).left(kMaxValueLength);
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    return StrToIntDef(readString(section, key, QString()), defaultValue);
}

QByteArray IniFile::encode(const QString& text) const {
    return mEncoding == Encoding::Utf16LE ? stringToUtf16Le(text) : cp949::encode(text);
}

IniFile::Line IniFile::makeLine(const QString& text) const {
    return Line{encode(text), text, QStringLiteral("\r\n")};
}

void IniFile::terminateLastLine() {
    if (!mLines.isEmpty() && mLines.last().ending.isEmpty())
        mLines.last().ending = QStringLiteral("\r\n");
}

// Whether the file's encoding holds every character of text, so that it
// reads back as it was written.
bool IniFile::holds(const QString& text) const {
    return mEncoding == Encoding::Utf16LE || cp949::decode(cp949::encode(text)) == text;
}

void IniFile::requireStorable(const QString& section, const QString& key, const QString& value) const {
    // The value is never quoted: it may be the database password.
    const auto refuse = [&](const QString& what, const QString& problem) {
        throw EAppError(QStringLiteral("%1에 쓸 수 없습니다: [%2] %3에 %4")
                            .arg(mFileName, section, what, problem));
    };
    const QString lineBreak = QStringLiteral("줄바꿈(CR, LF) 또는 NUL 문자가 있습니다.");
    const QString foreign = QStringLiteral("코드 페이지 949(한국어)에 없는 문자가 있습니다. 그 문자는 "
                                           "저장하면 '?'로 바뀌므로 빼고 다시 입력하십시오.");
    const std::pair<QString, QString> parts[] = {{section, QStringLiteral("섹션 이름")},
                                                 {key, QStringLiteral("키 이름 ") + key},
                                                 {value, key + QStringLiteral(" 값")}};
    for (const auto& [text, what] : parts) {
        if (!fitsOnOneLine(text))
            refuse(what, lineBreak);
        if (!holds(text))
            refuse(what, foreign);
    }
}

void IniFile::writeString(const QString& section, const QString& key, const QString& rawValue) {
    requireStorable(section, key, rawValue);
    const QString value = storedValue(rawValue);
    const KeyPosition position = find(section, key);
    if (position.keyLine >= 0) {
        Line& line = mLines[position.keyLine];
        // The key keeps the spelling the file gave it.
        const QString text = *keyNameOf(line.text) + QLatin1Char('=') + value;
        line.text = text;
        line.content = encode(text);
        return;
    }
    const QString keyLine = key + QLatin1Char('=') + value;
    if (position.sectionLine >= 0) {
        Line& lastFilled = mLines[position.lastFilledLine];
        if (lastFilled.ending.isEmpty())
            lastFilled.ending = QStringLiteral("\r\n");
        mLines.insert(position.lastFilledLine + 1, makeLine(keyLine));
        return;
    }
    terminateLastLine();
    mLines.append(makeLine(QLatin1Char('[') + section + QLatin1Char(']')));
    mLines.append(makeLine(keyLine));
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

QByteArray IniFile::serialize() const {
    QByteArray bytes;
    if (mEncoding == Encoding::Utf16LE)
        bytes += kUtf16LeMark;
    for (const Line& line : mLines)
        bytes += line.content + encode(line.ending);
    return bytes;
}

void IniFile::save() const {
    const auto fail = [this] { throw EAppError(QStringLiteral("Unable to write to ") + mFileName); };
    // A file that could not be read would lose its other lines.
    if (mUnreadable)
        fail();
    const QFileInfo info(mFileName);
    if (info.exists() && !isWritableFile(info))
        fail();

    QSaveFile out(mFileName);
    if (!out.open(QIODevice::WriteOnly))
        fail();
    // The file holds the database password: owner only, before any byte is in.
    if (!out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail();
    const QByteArray bytes = serialize();
    if (out.write(bytes) != bytes.size() || !out.commit())
        fail();
}
