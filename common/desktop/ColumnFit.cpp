/*
 * Keeps, for each shown column, up to kCandidates rows with the largest estimated widths while
 * cells are offered, and measures only those rows exactly in Apply. The constructor fixes the
 * column count and hidden flags from the model as it is then, so every column offered must lie
 * within that count.
 */
#include "ColumnFit.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>

// m_advances holds one slot per UTF-16 unit, all starting at -1 as not learnt; check box room is
// the indicator width plus its label spacing.
TColumnFit::TColumnFit(QTableView& view)
    : m_view(view), m_metrics(view.font()), m_advances(0x10000, -1.0f),
      m_checkBoxWidth(float(view.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &view) +
                            view.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &view))) {
    const int columns = view.model() ? view.model()->columnCount() : 0;
    m_columns.resize(size_t(std::max(columns, 0)));
    for (int col = 0; col < columns; ++col)
        m_columns[size_t(col)].hidden = view.isColumnHidden(col);
}

// Offer passes only widths above narrowestCandidate once the list is full, so a full list swaps
// out its narrowest; narrowestCandidate is set only when the list holds kCandidates entries.
void TColumnFit::takeCandidate(Column& column, int row, float width) {
    std::vector<Candidate>& widest = column.widest;
    const auto narrowest = [&widest] {
        return std::min_element(widest.begin(), widest.end(),
                                [](const Candidate& a, const Candidate& b) { return a.width < b.width; });
    };
    // Among equal estimates the first rows stay.
    if (widest.size() == kCandidates)
        *narrowest() = {row, width};
    else
        widest.push_back({row, width});
    if (widest.size() == kCandidates)
        column.narrowestCandidate = narrowest()->width;
}

void TColumnFit::Apply() {
    const QAbstractItemModel* model = m_view.model();
    QHeaderView* header = m_view.horizontalHeader();
    const int gridLine = m_view.showGrid() ? 1 : 0;
    for (int col = 0; col < int(m_columns.size()); ++col) {
        const Column& column = m_columns[size_t(col)];
        if (column.hidden)
            continue;
        // The header's size hint is the floor, or 0 with the header hidden; each candidate adds
        // one pixel for a grid line, and the result is clamped to the header's section limits.
        int width = header->isHidden() ? 0 : header->sectionSizeHint(col);
        for (const Candidate& candidate : column.widest)
            width = std::max(width, m_view.sizeHintForIndex(model->index(candidate.row, col)).width() + gridLine);
        m_view.setColumnWidth(col, std::clamp(width, header->minimumSectionSize(), header->maximumSectionSize()));
    }
}
