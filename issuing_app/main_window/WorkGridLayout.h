#pragma once
// The layout of the work grid SG_List that the search, the runs and the
// spreadsheet operations share: its columns, header texts, per-cell alignment
// and colour, and how one register record becomes the texts of one row.
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

class TADQuery;
class TStringGrid;

namespace WorkGridCol {
enum : int {
    SeqNo = 0,      // row number
    Check = 1,      // check box
    TagId = 2,      // TAG ID without the tag header
    PurcSno = 3,    // purchase serial
    CatSizNo = 4,   // classification - size number
    CatName = 5,    // article name
    SizName = 6,    // size name
    ChgYmd = 7,     // acquisition date
    ChgAmt = 8,     // acquisition amount
    Issued = 9,     // issued mark "O"
    PurcYmd = 10,   // purchase date
    DeptName = 11,  // department name
    DepoPlace = 12, // storage place
    Processed = 13, // hidden processed mark "O"
    UpdateDate = 14 // last change time
};
constexpr int Count = 15;
} // namespace WorkGridCol

// Header texts of columns 0 to 14.
QStringList workGridHeaders();

Qt::Alignment SG_ListAlignment(int row, int col);
// Yellow for every cell of a row processed in this run of the program.
QColor SG_ListRowColor(const QString& processedMark);

// Sets up an empty work grid: header texts, check boxes in column 1 from the
// header down, and the alignment and colour rules.
void setUpWorkGrid(TStringGrid& grid);

// One record of the register search, its values read as texts except the
// amount, which is read as a number (0 when empty).
struct RegisterRecord {
    QString purcSno;
    QString atclCatNo;
    QString atclCatNm;
    QString atclSizNo;
    QString atclSizNm;
    QString purcYmd;
    double chgAmt = 0;
    QString tagProc;
    QString tagId;
    QString depoPlc;
    QString chgYmd;
    QString deptNm;
    QString updateDate;
};

// Where the register search's fields stand in an open query, looked up once,
// so that the records are then read by position.
class RegisterFields {
public:
    // Raises the data layer's error when the query lacks one of the fields.
    explicit RegisterFields(const TADQuery& query);
    // The query's current record; a value that cannot be converted raises
    // before the record is changed.
    void read(const TADQuery& query, RegisterRecord& record) const;

private:
    int m_purcSno, m_catNo, m_catNm, m_sizNo, m_sizNm, m_purcYmd, m_chgAmt, m_tagProc, m_tagId, m_depoPlc,
        m_chgYmd, m_deptNm, m_updateDate;
};

// Writes register records into the work grid, one row at a time; each
// distinct date is formatted once.
class RegisterRowWriter {
public:
    // Writes record into row: the row number, an unticked box, columns 2 to
    // 14 as the layout says (column 13 emptied).
    void put(TStringGrid& grid, int row, const RegisterRecord& record);

private:
    QString formattedYmd(const QString& text);

    QHash<QString, QString> m_dates;
    QString m_code; // scratch for the classification code
};

// "#,##0": thousands separators, no decimals.
QString formatAmount(double amount);
// A 14-digit time text as YYYY-MM-DD hh:mm:ss; shorter texts keep the separators.
QString formatUpdateDate(const QString& digits);
