#pragma once
// A settings file in the Windows profile format ("[SECTION]" lines, then
// "KEY=value" lines), read whole at construction and written back whole.
//
// Section and key names match without regard to case. A write replaces the
// one line of its key, appends a missing key to its section or a missing
// section to the end of the file, and leaves every other line byte for byte
// as it was, line ends included. The text is in code page 949, except that a
// file starting with the UTF-16 LE byte-order mark is read and written as
// UTF-16 LE.
#include <QByteArray>
#include <QList>
#include <QString>

class IniFile {
public:
    // Values are cut to this many characters when read.
    static constexpr int kMaxValueLength = 2047;
    // Far beyond any real settings file (every key of the programs at its
    // longest value holds about 70 KB); a larger one is not read.
    static constexpr qint64 kMaxFileBytes = qint64(1) << 20;

    // Reads fileName now; a missing or unreadable file reads as empty. So does
    // anything but a regular file (a device, a FIFO, a folder) and a file of
    // more than kMaxFileBytes, which readRefusal() then explains.
    explicit IniFile(const QString& fileName);

    const QString& fileName() const { return mFileName; }
    // Why the file was left unread, for the operator; empty when it was read
    // or is simply missing or unreadable.
    const QString& readRefusal() const { return mReadRefusal; }

    // The value of key in section, without blanks around it or one pair of
    // quotes enclosing it; defaultValue when the key is missing.
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    // The value as a signed 32-bit decimal number; defaultValue when the key
    // is missing, empty or anything but a whole decimal number.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;

    // The value is written so that readString gives it back: one enclosed in
    // quotes gets a further pair. A section, key or value holding CR, LF or
    // NUL, or in a code page 949 file a character that the code page lacks,
    // throws EAppError naming the key (never the value) and changes nothing.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);

    // Replaces the file through a temporary file and a rename, mode 0600. A
    // read-only file, a missing folder, a file that was not read or any other
    // failure throws EAppError("Unable to write to " + file name) and leaves
    // the old file whole.
    void save() const;

private:
    enum class Encoding { CodePage949, Utf16LE };

    struct Line {
        QByteArray content; // the line's bytes in the file's encoding, without its end
        QString text;       // the same, decoded
        QString ending;     // "\r\n", "\n" or "" (last line without an end)
    };

    struct KeyPosition {
        qsizetype sectionLine = -1; // -1: no such section
        qsizetype keyLine = -1;     // -1: no such key in it
        qsizetype lastFilledLine = -1;
    };

    void read();
    void refuseToRead(const QString& reason);
    void requireStorable(const QString& section, const QString& key, const QString& value) const;
    bool holds(const QString& text) const;
    void parse(const QByteArray& bytes);
    KeyPosition find(const QString& section, const QString& key) const;
    QByteArray encode(const QString& text) const;
    Line makeLine(const QString& text) const;
    void terminateLastLine();
    QByteArray serialize() const;

    QString mFileName;
    Encoding mEncoding = Encoding::CodePage949;
    bool mUnreadable = false; // the file exists but was not read
    QString mReadRefusal;
    QList<Line> mLines;
};
