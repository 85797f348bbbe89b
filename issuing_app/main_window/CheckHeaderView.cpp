/*
 * A horizontal header that paints a check box in its grid's check column, showing the state of row
 * 0's box, and turns a left click there into checkAllClicked instead of the usual header press.
 * The grid is found by casting the model, so the box appears only when the model is a TStringGrid
 * that has a check box in row 0. setModel links the grid's headerCheckChanged signal to a viewport
 * repaint, so the drawn box follows the state.
 */
#include "CheckHeaderView.h"

#include "WorkGrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

CheckHeaderView::CheckHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
}

void CheckHeaderView::setModel(QAbstractItemModel* model) {
    QHeaderView::setModel(model);
    if (auto* g = grid())
        connect(g, &TStringGrid::headerCheckChanged, viewport(), qOverload<>(&QWidget::update));
}

TStringGrid* CheckHeaderView::grid() const {
    return qobject_cast<TStringGrid*>(model());
}

QRect CheckHeaderView::checkBoxRect(const QRect& sectionRect) const {
    QStyleOptionButton option;
    const QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    // Centres the style's indicator size on the section's centre point.
    return QRect(sectionRect.center() - QPoint(box.width() / 2, box.height() / 2), box.size());
}

void CheckHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    painter->save();
    // save and restore keep any painter state the base painting changes from reaching the box.
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    const TStringGrid* g = grid();
    if (!g || logicalIndex != g->CheckColumn() || !g->HasCheckBox(0))
        return;
    QStyleOptionButton option;
    option.rect = checkBoxRect(rect);
    option.state = QStyle::State_Enabled | (g->IsChecked(0) ? QStyle::State_On : QStyle::State_Off);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, painter, this);
}

void CheckHeaderView::mousePressEvent(QMouseEvent* event) {
    const TStringGrid* g = grid();
    const int section = logicalIndexAt(event->position().toPoint());
    if (g && event->button() == Qt::LeftButton && section == g->CheckColumn() && g->HasCheckBox(0)) {
        emit checkAllClicked();
        return;
    }
    QHeaderView::mousePressEvent(event);
}
