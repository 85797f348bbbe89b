#include "WorkGridView.h"

#include "ColumnFit.h"
#include "WorkGrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int kSelectionFrameWidth = 2;

// Draws a selected cell of a coloured row in its own colour, with the
// selection as a line along the top and bottom of the row.
class RowColorDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!(option.state & QStyle::State_Selected) || !isColored(option, index)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem unselected(option);
        unselected.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, unselected, index);

        const QColor frame = option.palette.color(QPalette::Highlight).darker(200);
        const QRect r = option.rect;
        painter->fillRect(QRect(r.left(), r.top(), r.width(), kSelectionFrameWidth), frame);
        painter->fillRect(
            QRect(r.left(), r.bottom() - kSelectionFrameWidth + 1, r.width(), kSelectionFrameWidth), frame);
    }

private:
    static bool isColored(const QStyleOptionViewItem& option, const QModelIndex& index) {
        const QVariant background = index.data(Qt::BackgroundRole);
        return background.canConvert<QColor>() &&
               background.value<QColor>() != option.palette.color(QPalette::Base);
    }
};

} // namespace

TWorkGridView::TWorkGridView(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new RowColorDelegate(this));
}

void TWorkGridView::FitColumnsToContents(const TStringGrid& grid) {
    TColumnFit fit(*this);
    const int checkColumn = grid.CheckColumn();
    // Grid row r is the model's row r - 1; row 0 is the header.
    // A row without texts or a box is narrower than any other: a tall sheet
    // of few texts costs what they do.
    for (int row = 1; row < grid.RowCount(); ++row) {
        if (grid.RowIsEmpty(row) && !grid.HasCheckBox(row))
            continue;
        for (int col = 0; col < grid.ColCount(); ++col)
            fit.Offer(row - 1, col, grid.CellText(col, row), col == checkColumn && grid.HasCheckBox(row));
    }
    fit.Apply();
}

void TWorkGridView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                const QList<int>& roles) {
    QTableView::dataChanged(topLeft, bottomRight, roles);
    // Runs and edits change one row at a time; a search or load ends with the
    // grid's own auto-size.
    if (!topLeft.isValid() || topLeft.row() != bottomRight.row())
        return;
    for (int col = topLeft.column(); col <= bottomRight.column(); ++col)
        widenToFit(topLeft.siblingAtColumn(col));
}

void TWorkGridView::widenToFit(const QModelIndex& index) {
    const int col = index.column();
    if (isColumnHidden(col))
        return;
    const int needed = sizeHintForIndex(index).width() + (showGrid() ? 1 : 0);
    if (needed > columnWidth(col))
        setColumnWidth(col, needed);
}
