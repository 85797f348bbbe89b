#include "WorkGridLayout.h"

#include "UCommon.h"
#include "WorkGrid.h"

#include <QLocale>

#include <cmath>

QStringList workGridHeaders() {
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
    return processedMark == QLatin1String("O") ? QColor(255, 255, 0) : QColor(Qt::white);
}

void setUpWorkGrid(TStringGrid& grid) {
    if (grid.CheckColumn() == WorkGridCol::Check && grid.HasCheckBox(0))
        grid.SetChecked(0, false);
    else
        grid.AddCheckBoxColumn(WorkGridCol::Check);
    const QStringList headers = workGridHeaders();
    for (int col = 0; col < headers.size(); ++col)
        grid.SetCells(col, 0, headers[col]);
    grid.alignmentFor = SG_ListAlignment;
    const TStringGrid* g = &grid;
    grid.colorFor = [g](int row, int) { return SG_ListRowColor(g->Cells(WorkGridCol::Processed, row)); };
    grid.isFixedColumn = [](int col) { return col == WorkGridCol::SeqNo; };
}

QString formatAmount(double amount) {
    static const QLocale grouped = [] {
        QLocale l = QLocale::c();
        l.setNumberOptions({});
        return l;
    }();
    return grouped.toString(qint64(std::llround(amount)));
}

QString formatUpdateDate(const QString& d) {
    return d.mid(0, 4) + u'-' + d.mid(4, 2) + u'-' + d.mid(6, 2) + u' ' + d.mid(8, 2) + u':' + d.mid(10, 2) +
           u':' + d.mid(12, 2);
}

void putRegisterRow(TStringGrid& grid, int row, const RegisterRecord& r) {
    using namespace WorkGridCol;
    grid.SetCells(SeqNo, row, QString::number(row));
    grid.AddCheckBox(row, false);
    grid.SetCells(TagId, row, r.tagId);
    grid.SetCells(PurcSno, row, r.purcSno);
    grid.SetCells(CatSizNo, row, r.atclCatNo + u'-' + r.atclSizNo);
    grid.SetCells(CatName, row, r.atclCatNm);
    grid.SetCells(SizName, row, r.atclSizNm);
    grid.SetCells(ChgYmd, row, FormatYmdStr(r.chgYmd, QString()));
    grid.SetCells(ChgAmt, row, formatAmount(r.chgAmt));
    grid.SetCells(Issued, row, r.tagProc.isEmpty() ? QString() : QStringLiteral("O"));
    grid.SetCells(PurcYmd, row, FormatYmdStr(r.purcYmd, QString()));
    grid.SetCells(DeptName, row, r.deptNm);
    grid.SetCells(DepoPlace, row, r.depoPlc);
    grid.SetCells(Processed, row, QString());
    grid.SetCells(UpdateDate, row, formatUpdateDate(r.updateDate));
}
