/*
 * Builds the bytes of a .xls workbook in memory. Each sheet becomes a run of cell records, the
 * texts of all sheets collect in one string list that is written with the global records, and the
 * whole record stream is then wrapped in a compound file with one stream. WorkbookStream must
 * build the sheets before the globals, because the globals carry both that string list and each
 * sheet's byte offset. Every integer goes out little-endian through Put16 and Put32, and every
 * record is its type, its 16-bit data length and its data.
 */
#include "XlsFixture.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

void Put16(QByteArray& out, quint16 v) {
    const quint16 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&le), 2);
}

void Put32(QByteArray& out, quint32 v) {
    const quint32 le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&le), 4);
}

// The double's bit pattern is copied into an integer so that it can be byte-swapped like one; the
// bytes written are the IEEE value in little-endian order.
void PutDouble(QByteArray& out, double v) {
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    const quint64 le = qToLittleEndian(bits);
    out.append(reinterpret_cast<const char*>(&le), 8);
}

void Record(QByteArray& out, quint16 type, const QByteArray& data) {
    Put16(out, type);
    Put16(out, quint16(data.size()));
    out.append(data);
}

// Writes one 16-bit unit per QChar with no terminator, so a character outside the basic plane goes
// out as its two surrogate units.
QByteArray Utf16(const QString& text) {
    QByteArray bytes;
    for (QChar ch : text)
        Put16(bytes, ch.unicode());
    return bytes;
}

QByteArray Bof(quint16 kind) {
    QByteArray d;
    Put16(d, 0x0600); // BIFF8
    Put16(d, kind);
    Put16(d, 0x0DBB);
    Put16(d, 0x07CC);
    Put32(d, 0);
    Put32(d, 6);
    return d;
}

QByteArray Xf(bool style) {
    QByteArray d;
    Put16(d, 0); // font
    Put16(d, 0); // number format "General"
    Put16(d, style ? 0xFFF5 : 0x0001);
    d.append(QByteArray(14, '\0'));
    return d;
}

QByteArray Sheet(const XlsFixtureSheet& sheet, std::vector<QString>& strings) {
    QByteArray out;
    Record(out, 0x0809, Bof(0x0010));
    // rows and cols end one past the largest row and column used: cells at (0,0) and (2,1) give 3
    // rows and 2 columns, and a sheet with no cells gives 0 and 0.
    int rows = 0, cols = 0;
    for (const XlsFixtureCell& c : sheet.cells) {
        rows = std::max(rows, c.row + 1);
        cols = std::max(cols, c.col + 1);
    }
    QByteArray dim;
    Put32(dim, 0);
    Put32(dim, quint32(rows));
    Put16(dim, 0);
    Put16(dim, quint16(cols));
    Put16(dim, 0);
    Record(out, 0x0200, dim);
    for (const XlsFixtureCell& c : sheet.cells) {
        QByteArray d;
        Put16(d, quint16(c.row));
        Put16(d, quint16(c.col));
        Put16(d, 15); // the default cell format
        if (c.value.typeId() == QMetaType::QString) {
            // The index is the string's position in the list for the whole workbook, not just this
            // sheet, because strings is shared by all sheets. If the first sheet has three texts,
            // the second sheet's first text gets index 3. Every text cell adds its own entry, even
            // when its text repeats.
            Put32(d, quint32(strings.size()));
            strings.push_back(c.value.toString());
            Record(out, 0x00FD, d);
        } else {
            PutDouble(d, c.value.toDouble());
            Record(out, 0x0203, d);
        }
    }
    Record(out, 0x000A, {});
    return out;
}

QByteArray WorkbookStream(const std::vector<XlsFixtureSheet>& sheets) {
    std::vector<QString> strings;
    std::vector<QByteArray> sheetStreams;
    for (const XlsFixtureSheet& s : sheets)
        sheetStreams.push_back(Sheet(s, strings));

    QByteArray sst;
    // Both count fields get the list's size, since no entry is shared between cells.
    Put32(sst, quint32(strings.size()));
    Put32(sst, quint32(strings.size()));
    for (const QString& s : strings) {
        // The length counts UTF-16 units; a flag byte and then the units themselves follow it.
        Put16(sst, quint16(s.size()));
        sst.append('\x01'); // UTF-16 characters
        sst.append(Utf16(s));
    }

    // Globals first; their size is needed for the sheets' offsets, which the
    // sheet records carry, so build them twice.
    auto globals = [&](quint32 firstSheetAt) {
        QByteArray g;
        Record(g, 0x0809, Bof(0x0005));
        QByteArray cp;
        Put16(cp, 1200);
        Record(g, 0x0042, cp);
        QByteArray dm;
        Put16(dm, 0);
        Record(g, 0x0022, dm);
        // Indexes 0 to 14 are built with style true and index 15 with style false; the cell
        // records ask for format 15, which is this last one.
        for (int i = 0; i < 16; ++i)
            Record(g, 0x00E0, Xf(i < 15));
        quint32 at = firstSheetAt;
        for (size_t i = 0; i < sheets.size(); ++i) {
            QByteArray bs;
            Put32(bs, at);
            bs.append('\0'); // visible
            bs.append('\0'); // worksheet
            bs.append(char(sheets[i].name.size()));
            bs.append('\x01');
            bs.append(Utf16(sheets[i].name));
            Record(g, 0x0085, bs);
            at += quint32(sheetStreams[i].size());
        }
        Record(g, 0x00FC, sst);
        Record(g, 0x000A, {});
        return g;
    };
    // The offset fields are fixed four-byte values, so the first build, with offset 0, has the
    // same size as the second. The second build then puts each sheet at the globals' size plus the
    // sizes of the sheets before it: 600 bytes of globals and a 100-byte first sheet put the
    // second sheet at 700.
    QByteArray stream = globals(0);
    stream = globals(quint32(stream.size()));
    for (const QByteArray& s : sheetStreams)
        stream.append(s);
    return stream;
}

// A compound file holding one stream "Workbook" in 512-byte sectors: the
// header, one allocation-table sector, one directory sector, the stream.
QByteArray CompoundFile(QByteArray stream) {
    constexpr quint32 kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD;
    const quint32 streamSize =
        quint32(std::max<qsizetype>(stream.size(), 4096)); // beyond the mini-stream limit
    // The stream is padded twice: first to at least 4096 bytes, the size the directory records,
    // and then with zeros to whole sectors. For example, 5000 bytes give streamSize 5000 and (5000
    // + 511) / 512 = 10 sectors, or 5120 bytes.
    stream.resize(streamSize, '\0');
    const quint32 streamSectors = (streamSize + 511) / 512;
    stream.resize(qsizetype(streamSectors) * 512, '\0');
    // The allocation table is one 512-byte sector of 128 four-byte entries, and two of them go to
    // the table itself and the directory.
    Q_ASSERT(streamSectors + 2 <= 128);

    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    Put16(header, 0x003E);
    Put16(header, 0x0003);
    Put16(header, 0xFFFE);
    Put16(header, 9); // 512-byte sectors
    Put16(header, 6); // 64-byte mini sectors
    header.append(QByteArray(6, '\0'));
    Put32(header, 0);    // directory sectors (version 3: 0)
    Put32(header, 1);    // allocation-table sectors
    Put32(header, 1);    // first directory sector
    Put32(header, 0);    // transaction
    Put32(header, 4096); // mini-stream limit
    Put32(header, kEnd); // no mini allocation table
    Put32(header, 0);
    Put32(header, kEnd); // no extra allocation-table index sectors
    Put32(header, 0);
    Put32(header, 0); // the allocation table is sector 0
    // The other 108 table-index slots are free, which brings the header to exactly 512 bytes, one
    // sector.
    for (int i = 1; i < 109; ++i)
        Put32(header, kFree);

    QByteArray fat;
    Put32(fat, kFatSector);
    Put32(fat, kEnd); // directory
    // Sector 0 is the table, sector 1 the directory, and the stream starts at sector 2 with each
    // entry pointing to the next. With 8 stream sectors, sectors 2 to 8 point to 3 to 9 and sector
    // 9 ends the chain.
    for (quint32 i = 0; i < streamSectors; ++i)
        Put32(fat, i + 1 < streamSectors ? 2 + i + 1 : kEnd);
    while (fat.size() < 512)
        Put32(fat, kFree);

    auto entry = [](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e = Utf16(name);
        Put16(e, 0);
        // The name length counts the bytes including the 2-byte terminator, so "Workbook" records
        // 18; an entry without a name records 0.
        const quint16 nameBytes = name.isEmpty() ? 0 : quint16(e.size());
        e.resize(64, '\0');
        Put16(e, nameBytes);
        e.append(char(type));
        e.append('\x01'); // black
        Put32(e, 0xFFFFFFFF);
        Put32(e, 0xFFFFFFFF);
        Put32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0')); // class id, state, times
        Put32(e, start);
        Put32(e, size);
        Put32(e, 0);
        return e;
    };
    // Each entry is 128 bytes, so the root, the Workbook entry and two empty entries fill the one
    // directory sector. The root's child 1 is the Workbook entry, which starts at sector 2 and
    // records streamSize, not the size rounded to sectors.
    QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0);
    dir.append(entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 2, streamSize));
    while (dir.size() < 512)
        dir.append(entry(QString(), 0, 0xFFFFFFFF, 0, 0));

    // The order matches the sector numbers used above: the header, sector 0 the table, sector 1
    // the directory, then the stream from sector 2 on.
    return header + fat + dir + stream;
}

} // namespace

QByteArray MakeXlsWorkbook(const std::vector<XlsFixtureSheet>& sheets) {
    return CompoundFile(WorkbookStream(sheets));
}
