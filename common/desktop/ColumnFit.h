#pragma once
// Columns of a table view fitted to the texts of all its rows, where Qt's own
// fit looks at about the first thousand. Measuring every cell exactly would
// cost too much on a large grid, so each cell's width is estimated from the
// advances of its characters (learnt once per character), and only the few
// cells of a column that come out widest are measured exactly, the way the
// view draws them.
//
//   TColumnFit fit(view);
//   for each row, for each column: fit.Offer(row, col, text, hasCheckBox);
//   fit.Apply();
#include <QFontMetricsF>
#include <QStringView>

#include <vector>

class QTableView;

class TColumnFit {
public:
    explicit TColumnFit(QTableView& view);

    // A cell of the view's model (model rows); a cell with a check box is
    // drawn wider than its text.
    void Offer(int row, int col, QStringView text, bool hasCheckBox = false) {
        Column& column = m_columns[size_t(col)];
        if (column.hidden)
            return;
        const float width = estimate(text) + (hasCheckBox ? m_checkBoxWidth : 0.0f);
        if (column.widest.size() == kCandidates && width <= column.narrowestCandidate)
            return;
        takeCandidate(column, row, width);
    }
    // Sets every shown column to the widest of its header and its candidates.
    void Apply();

private:
    // An estimate misses the drawn width only by kerning and shaping, a pixel
    // or two: the widest few estimates hold the widest cell.
    static constexpr size_t kCandidates = 8;
    struct Candidate {
        int row;
        float width;
    };
    struct Column {
        bool hidden = false;
        std::vector<Candidate> widest;
        float narrowestCandidate = 0;
    };

    float estimate(QStringView text) {
        float width = 0;
        for (QChar c : text) {
            if (c.isSurrogate())
                return exactTextWidth(text);
            float& advance = m_advances[c.unicode()];
            if (advance < 0)
                advance = characterAdvance(c);
            width += advance;
        }
        return width;
    }
    float characterAdvance(QChar c) const { return float(m_metrics.horizontalAdvance(c)); }
    float exactTextWidth(QStringView text) const { return float(m_metrics.horizontalAdvance(text.toString())); }
    static void takeCandidate(Column& column, int row, float width);

    QTableView& m_view;
    QFontMetricsF m_metrics;
    std::vector<Column> m_columns;
    std::vector<float> m_advances; // by UTF-16 unit; negative: not learnt yet
    float m_checkBoxWidth;
};
