#pragma once
// A string grid addressed the way the windows address it: Cells(col, row)
// with row 0 the header and RowCount including it, an optional check box per
// row in one column, and updates bracketed by BeginUpdate/EndUpdate so the
// view repaints once. To Qt it is a table model of the data rows only; the
// header row is served as the horizontal header.
#include <QAbstractTableModel>
#include <QColor>

#include <functional>
#include <memory>
#include <span>
#include <vector>

// The texts of a grid's cells, one allocation per row: where each cell's text
// ends, then the characters of all of them; a row of empty cells holds none.
// A large register search then costs a pointer and one block per row rather
// than a string per cell, which halves its memory and the fresh pages the
// first search touches. Writing a whole row at once builds its block once.
class TGridCells {
public:
    explicit TGridCells(int colCount) : m_colCount(colCount) {}

    int ColCount() const { return m_colCount; }
    int RowCount() const { return int(m_rows.size()); }
    // New rows come empty; the texts of dropped rows are released.
    void SetRowCount(int rowCount);
    // Keeps the texts of the columns that stay.
    void SetColCount(int colCount);
    // Valid until the row is next changed.
    QStringView at(int col, int row) const;
    bool rowIsEmpty(int row) const { return !m_rows[size_t(row)]; }
    void set(int col, int row, QStringView text);
    // Columns 0 to texts.size()-1 take the texts; the others keep theirs.
    void setRow(int row, std::span<const QStringView> texts);
    // Empties the columns from fromCol on.
    void clearFrom(int row, int fromCol);

private:
    // [end of each cell's text][the characters of all cells], all of one
    // type: an end is 32 bits, kept as two 16-bit halves, low half first.
    using Block = std::unique_ptr<char16_t[]>;
    static constexpr size_t kHalvesPerEnd = 2;
    // The text of each column as textOf(col) says, packed into one block.
    template <typename TextOf> Block pack(int colCount, TextOf textOf) const;
    static quint32 endIn(const char16_t* block, int col);
    static QStringView textIn(const char16_t* block, int colCount, int col);

    int m_colCount;
    std::vector<Block> m_rows;
};

class TStringGrid : public QAbstractTableModel {
    Q_OBJECT
public:
    TStringGrid(int colCount, int rowCount, QObject* parent = nullptr);

    int ColCount() const { return m_cells.ColCount(); }
    int RowCount() const { return m_cells.RowCount(); }
    // Rows beyond the new count are dropped; new rows come empty, without a box.
    void SetRowCount(int rowCount);
    void AddRow();
    // Columns beyond the new count are dropped; new columns come empty.
    void SetColCount(int colCount);

    QString Cells(int col, int row) const;
    // The same text without a copy, valid until the row is next changed.
    QStringView CellText(int col, int row) const;
    // No cell of the row holds a text.
    bool RowIsEmpty(int row) const;
    void SetCells(int col, int row, const QString& text);
    // Sets columns 0 to texts.size()-1 of row in one go; the others stay.
    void SetRowCells(int row, std::span<const QStringView> texts);
    // Empties columns fromCol..ColCount-1 of every row below the header; when
    // that takes in the check column, its boxes stay but are unticked.
    void ClearDataCells(int fromCol);

    // Check boxes live in one column, chosen by AddCheckBoxColumn.
    int CheckColumn() const { return m_checkCol; }
    // Puts an unticked box into col of every row, the header row included;
    // existing boxes are unticked.
    void AddCheckBoxColumn(int col);
    bool HasCheckBox(int row) const;
    void AddCheckBox(int row, bool ticked);
    bool IsChecked(int row) const;
    // A row without a box stays as it is.
    void SetChecked(int row, bool ticked);
    // Ticks or unticks every data row that has a box; the header's box is left.
    void SetAllChecked(bool ticked);
    int CheckedCount() const;

    // Changes inside an update reach the view once, at the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    // While locked the operator can neither edit cells nor tick boxes; the
    // program's own calls still work.
    void SetOperatorLocked(bool locked) { m_operatorLocked = locked; }
    bool OperatorLocked() const { return m_operatorLocked; }

    // Asked per cell, with grid coordinates (row 0 is the header).
    std::function<Qt::Alignment(int row, int col)> alignmentFor;
    std::function<QColor(int row, int col)> colorFor;
    // The column whose text decides the colour of its row (-1: none); a change
    // of it reaches the view as a change of the whole row.
    int rowColorColumn = -1;
    // Columns the operator cannot edit (the fixed column, for one).
    std::function<bool(int col)> isFixedColumn;

    // QAbstractTableModel: the data rows 1..RowCount-1 as Qt rows 0..
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The header row's box changed (ticked by a program call or the check-all click).
    void headerCheckChanged(bool ticked);

private:
    enum class Box : unsigned char { None, Off, On };
    bool validCell(int col, int row) const;
    void cellsChanged(int row, int fromCol, int toCol);
    void rowsChanged(int fromRow, int toRow);

    int m_checkCol = -1;
    int m_updateDepth = 0;
    bool m_operatorLocked = false;
    TGridCells m_cells;
    std::vector<Box> m_boxes;
};

// An update of a grid for the length of a scope: the update ends however the
// scope is left, so an error while filling never leaves the view frozen.
class TGridUpdate {
public:
    explicit TGridUpdate(TStringGrid& grid) : m_grid(grid) { m_grid.BeginUpdate(); }
    ~TGridUpdate() { m_grid.EndUpdate(); }
    TGridUpdate(const TGridUpdate&) = delete;
    TGridUpdate& operator=(const TGridUpdate&) = delete;

private:
    TStringGrid& m_grid;
};
