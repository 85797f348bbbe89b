/*
 * Gives the work grid its layout and fills its rows from the register search. setUpWorkGrid writes
 * the header row, makes sure column 1 holds the boxes and installs the alignment, colour and
 * fixed-column rules on the grid. RegisterFields looks up each field's position once, read then
 * copies the query's current record into a RegisterRecord, and RegisterRowWriter::put turns that
 * record into row texts. The writer's date cache lives as long as the writer, so a date repeated
 * across rows is formatted only once.
 */
#include "WorkGridLayout.h"

#include "DbAccess.h"
#include "UCommon.h"
#include "WorkGrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

QStringList workGridHeaders() {
    // Column 1 has no header text because the header row's check box takes that cell.
    return {QStringLiteral("순번"),         QString(),
            QStringLiteral("TAG ID"),       QStringLiteral("구입일련번호"),
            QStringLiteral("물품분류번호"), QStringLiteral("물품명"),
            QStringLiteral("규격명"),       QStringLiteral("취득일자"),
            QStringLiteral("취득금액"),     QStringLiteral("발행"),
            QStringLiteral("구입일자"),     QStringLiteral("부서명"),
            QStringLiteral("보관장소"),     QStringLiteral("처리여부"),
            QStringLiteral("최종반영일시")};
}

Qt::Alignment SG_ListAlignment(int row, int col) {
    if (row == 0)
        return Qt::AlignCenter;
    // Column 0's header is row 0 and handled above; every other row centres all cells except the
    // text columns, which go left, and the amount, which goes right.
    switch (col) {
    case WorkGridCol::CatName:
    case WorkGridCol::SizName:
    case WorkGridCol::DeptName:
    case WorkGridCol::DepoPlace:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case WorkGridCol::ChgAmt:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignCenter;
    }
}

QColor SG_ListRowColor(const QString& processedMark) {
    // Only the exact text "O" turns a row yellow; an empty or any other mark gives white.
    return processedMark == QLatin1String("O") ? QColor(255, 255, 0) : QColor(Qt::white);
}

void setUpWorkGrid(TStringGrid& grid) {
    // A grid that already has its header box only gets that box unticked; otherwise
    // AddCheckBoxColumn puts an unticked box into every row, the header row included.
    if (grid.CheckColumn() == WorkGridCol::Check && grid.HasCheckBox(0))
        grid.SetChecked(0, false);
    else
        grid.AddCheckBoxColumn(WorkGridCol::Check);
    const QStringList headers = workGridHeaders();
    // The views point into headers, which stays alive until SetRowCells has copied the texts.
    const std::vector<QStringView> texts(headers.cbegin(), headers.cend());
    grid.SetRowCells(0, texts);
    grid.alignmentFor = SG_ListAlignment;
    // The lambda keeps a pointer to the grid that holds it, so it cannot outlive that grid; each
    // call reads the Processed cell of the row being coloured.
    const TStringGrid* g = &grid;
    grid.colorFor = [g](int row, int) { return SG_ListRowColor(g->Cells(WorkGridCol::Processed, row)); };
    grid.rowColorColumn = WorkGridCol::Processed;
    grid.isFixedColumn = [](int col) { return col == WorkGridCol::SeqNo; };
}

QString formatAmount(double amount) {
    // Rounds half away from zero, so 1234.5 becomes 1235 and is written as "1,235". Negating
    // through unsigned arithmetic also covers the most negative qint64. The longest result is 20
    // digits, 6 commas and a sign, 27 characters, which fits the 32-slot buffer.
    const qint64 whole = std::llround(amount);
    // Built from the end: digits, a separator after every third, the sign.
    quint64 rest = whole < 0 ? 0 - quint64(whole) : quint64(whole);
    char16_t text[32];
    char16_t* start = std::end(text);
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0)
            *--start = u',';
        *--start = char16_t(u'0' + rest % 10);
        rest /= 10;
        ++digits;
    } while (rest != 0);
    if (whole < 0)
        *--start = u'-';
    return QString(reinterpret_cast<const QChar*>(start), std::end(text) - start);
}

QString formatUpdateDate(const QString& d) {
    // Characters 1-4, 5-6, ... 13-14, each followed by its separator; a piece
    // beyond the text's end is empty. Built in one allocation.
    struct Piece {
        qsizetype from, length;
        char16_t after;
    };
    static constexpr Piece pieces[] = {{0, 4, u'-'}, {4, 2, u'-'}, {6, 2, u' '},
                                       {8, 2, u':'}, {10, 2, u':'}, {12, 2, 0}};
    auto available = [&d](const Piece& p) { return std::clamp<qsizetype>(d.size() - p.from, 0, p.length); };
    qsizetype size = 0;
    // All five separators are always counted, so a 14-character text needs 19 characters and an
    // empty text gives "-- ::".
    for (const Piece& p : pieces)
        size += available(p) + (p.after ? 1 : 0);
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (const Piece& p : pieces) {
        out = std::copy_n(d.constData() + p.from, available(p), out);
        if (p.after)
            *out++ = QChar(p.after);
    }
    return text;
}

// --- reading and writing register rows ---------------------------------------------

namespace {

// How many distinct dates a row writer remembers: plenty for the days of a
// register, and a bound when a column holds no repeats at all.
constexpr qsizetype kMaxRemembered = 1 << 16;

} // namespace

// Each lookup happens once per query, so reading a record afterwards is by position only.
RegisterFields::RegisterFields(const TADQuery& q)
    : m_purcSno(q.FieldIndex(QStringLiteral("purc_sno"))),
      m_catNo(q.FieldIndex(QStringLiteral("atcl_cat_no"))),
      m_catNm(q.FieldIndex(QStringLiteral("atcl_cat_nm"))),
      m_sizNo(q.FieldIndex(QStringLiteral("atcl_siz_no"))),
      m_sizNm(q.FieldIndex(QStringLiteral("atcl_siz_nm"))),
      m_purcYmd(q.FieldIndex(QStringLiteral("purc_ymd"))),
      m_chgAmt(q.FieldIndex(QStringLiteral("chg_amt"))),
      m_tagProc(q.FieldIndex(QStringLiteral("tag_proc"))),
      m_tagId(q.FieldIndex(QStringLiteral("tag_id"))),
      m_depoPlc(q.FieldIndex(QStringLiteral("depo_plc"))),
      m_chgYmd(q.FieldIndex(QStringLiteral("chg_ymd"))),
      m_deptNm(q.FieldIndex(QStringLiteral("dept_nm"))),
      m_updateDate(q.FieldIndex(QStringLiteral("update_date"))) {}

void RegisterFields::read(const TADQuery& q, RegisterRecord& r) const {
    // The only value that can fail to convert comes first.
    r.chgAmt = q.AsFloat(m_chgAmt);
    r.purcSno = q.AsString(m_purcSno);
    r.atclCatNo = q.AsString(m_catNo);
    r.atclCatNm = q.AsString(m_catNm);
    r.atclSizNo = q.AsString(m_sizNo);
    r.atclSizNm = q.AsString(m_sizNm);
    r.purcYmd = q.AsString(m_purcYmd);
    r.tagProc = q.AsString(m_tagProc);
    r.tagId = q.AsString(m_tagId);
    r.depoPlc = q.AsString(m_depoPlc);
    r.chgYmd = q.AsString(m_chgYmd);
    r.deptNm = q.AsString(m_deptNm);
    r.updateDate = q.AsString(m_updateDate);
}

QString RegisterRowWriter::formattedYmd(const QString& text) {
    // FormatYmdStr looks at the first eight characters only.
    const QString key = text.size() <= 8 ? text : text.left(8);
    const auto known = m_dates.constFind(key);
    if (known != m_dates.cend())
        return *known;
    const QString formatted = FormatYmdStr(key, QString());
    // Once the cache is full, a new date is still formatted but no longer stored; the entries
    // already kept go on serving.
    if (m_dates.size() < kMaxRemembered)
        m_dates.insert(key, formatted);
    return formatted;
}

void RegisterRowWriter::put(TStringGrid& grid, int row, const RegisterRecord& r) {
    using namespace WorkGridCol;
    // m_code is reused on every row, and texts[CatSizNo] views it, so it must not change before
    // SetRowCells has copied the row.
    m_code.resize(0);
    m_code.append(r.atclCatNo).append(u'-').append(r.atclSizNo);
    // Row 0 is the header, so the first data row is numbered "1".
    const QString seqNo = QString::number(row);
    const QString chgYmd = formattedYmd(r.chgYmd);
    const QString chgAmt = formatAmount(r.chgAmt);
    const QString purcYmd = formattedYmd(r.purcYmd);
    const QString updateDate = formatUpdateDate(r.updateDate);

    // Slots left unset stay empty views: Check gets no text, and Processed is emptied, which makes
    // the row white again.
    std::array<QStringView, Count> texts;
    texts[SeqNo] = seqNo;
    texts[TagId] = r.tagId;
    texts[PurcSno] = r.purcSno;
    texts[CatSizNo] = m_code;
    texts[CatName] = r.atclCatNm;
    texts[SizName] = r.atclSizNm;
    texts[ChgYmd] = chgYmd;
    texts[ChgAmt] = chgAmt;
    // Any non-empty tag_proc counts as issued.
    texts[Issued] = r.tagProc.isEmpty() ? QStringView() : QStringView(u"O");
    texts[PurcYmd] = purcYmd;
    texts[DeptName] = r.deptNm;
    texts[DepoPlace] = r.depoPlc;
    texts[UpdateDate] = updateDate;
    grid.SetRowCells(row, texts);
    grid.AddCheckBox(row, false);
}
