/*
 * Holds the work grid's texts and tick boxes and presents them to Qt views as a table model.
 * TGridCells keeps each row as one packed block of UTF-16 halves: the end offset of every column,
 * then all the column texts back to back; a row whose texts are all empty holds no block at all.
 * TStringGrid wraps it in grid coordinates, where row 0 is the header that headerData shows and
 * grid row r is the model's row r - 1, and keeps one box state per row beside the texts. Each
 * change to texts or boxes goes out through Qt's model signals, except between BeginUpdate and
 * EndUpdate, whose outermost pair resets the model once instead.
 */
#include "WorkGrid.h"

#include "Errors.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>

// Asks textOf for each column twice, once to size the block and once to copy, so textOf must give
// the same texts both times; it may read the row's old block, which lives until the caller assigns
// the result. Example: texts "AB", "", "C" give the ends 2, 2, 3, each stored as a low and a high
// 16-bit half, followed by the text "ABC".
template <typename TextOf> TGridCells::Block TGridCells::pack(int colCount, TextOf textOf) const {
    qsizetype chars = 0;
    for (int col = 0; col < colCount; ++col)
        chars += textOf(col).size();
    // No characters at all: the row needs no block, and textIn reads a null block as empty cells.
    if (chars == 0)
        return nullptr;
    // The ends are 32-bit: a row of 4 billion characters would not fit in
    // memory as texts either.
    if (chars > qsizetype(std::numeric_limits<quint32>::max()))
        throw EAppError(QStringLiteral("목록의 한 행에 글자가 너무 많습니다(%1자).").arg(chars));
    const size_t endHalves = size_t(colCount) * kHalvesPerEnd;
    Block block(new char16_t[endHalves + size_t(chars)]);
    char16_t* text = block.get() + endHalves;
    quint32 end = 0;
    for (int col = 0; col < colCount; ++col) {
        const QStringView cell = textOf(col);
        std::copy_n(cell.utf16(), cell.size(), text + end);
        end += quint32(cell.size());
        block[size_t(col) * kHalvesPerEnd] = char16_t(end & 0xFFFF);
        block[size_t(col) * kHalvesPerEnd + 1] = char16_t(end >> 16);
    }
    return block;
}

// Joins the low half and the high half of column col's end offset into one 32-bit value.
quint32 TGridCells::endIn(const char16_t* block, int col) {
    const char16_t* halves = block + size_t(col) * kHalvesPerEnd;
    return quint32(halves[0]) | quint32(halves[1]) << 16;
}

QStringView TGridCells::textIn(const char16_t* block, int colCount, int col) {
    if (!block)
        return {};
    // A column's text starts where the one before it ends; with ends 2, 2, 3, column 1 is the
    // empty span 2..2 and column 2 is the span 2..3, "C".
    const quint32 begin = col == 0 ? 0 : endIn(block, col - 1);
    const char16_t* text = block + size_t(colCount) * kHalvesPerEnd;
    return QStringView(text + begin, qsizetype(endIn(block, col) - begin));
}

// New rows start as null blocks, that is, as rows of empty cells.
void TGridCells::SetRowCount(int rowCount) {
    m_rows.resize(size_t(std::max(rowCount, 0)));
}

void TGridCells::SetColCount(int colCount) {
    // Built apart, so that running out of memory leaves every row as it was.
    const int kept = std::min(m_colCount, colCount);
    // A row of empty cells holds no block and needs none after.
    std::vector<Block> resized(m_rows.size());
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (m_rows[row])
            resized[row] = pack(colCount, [&](int col) {
                // Columns beyond the old count come in empty; columns beyond the new count are
                // dropped.
                return col < kept ? textIn(m_rows[row].get(), m_colCount, col) : QStringView();
            });
    m_rows.swap(resized);
    m_colCount = colCount;
}

// No range check here: the caller must pass a row below the row count and a column below
// m_colCount.
QStringView TGridCells::at(int col, int row) const {
    return textIn(m_rows[size_t(row)].get(), m_colCount, col);
}

void TGridCells::set(int col, int row, QStringView text) {
    // An unchanged text is not repacked.
    if (at(col, row) == text)
        return;
    Block& block = m_rows[size_t(row)];
    // The lambda reads the old block; block is only overwritten once pack has built the new one.
    block = pack(m_colCount, [&](int c) { return c == col ? text : textIn(block.get(), m_colCount, c); });
}

void TGridCells::setRow(int row, std::span<const QStringView> texts) {
    Block& block = m_rows[size_t(row)];
    const auto given = qsizetype(texts.size());
    // Columns past the given texts keep their old text; the caller has already cut texts to the
    // column count.
    block = pack(m_colCount,
                 [&](int c) { return c < given ? texts[size_t(c)] : textIn(block.get(), m_colCount, c); });
}

void TGridCells::clearFrom(int row, int fromCol) {
    Block& block = m_rows[size_t(row)];
    // A row that is already empty stays without a block; otherwise the columns from fromCol on
    // become empty.
    if (block)
        block = pack(m_colCount,
                     [&](int c) { return c < fromCol ? textIn(block.get(), m_colCount, c) : QStringView(); });
}

// ---------------------------------------------------------------------------

TStringGrid::TStringGrid(int colCount, int rowCount, QObject* parent)
    : QAbstractTableModel(parent), m_cells(std::max(colCount, 1)) {
    // The cells start with no rows, so this first count sends no signal (the RowCount() > 0 test)
    // and gives every row the box state None.
    SetRowCount(rowCount);
}

int TStringGrid::rowCount(const QModelIndex& parent) const {
    // The header row is not a model row.
    return parent.isValid() ? 0 : std::max(m_cells.RowCount() - 1, 0);
}

int TStringGrid::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_cells.ColCount();
}

bool TStringGrid::validCell(int col, int row) const {
    return col >= 0 && col < m_cells.ColCount() && row >= 0 && row < m_cells.RowCount();
}

void TStringGrid::SetRowCount(int newCount) {
    // The header row always stays, which CheckedCount relies on when it skips the first element of
    // m_boxes.
    newCount = std::max(newCount, 1);
    if (newCount == m_cells.RowCount())
        return;
    const bool signal = m_updateDepth == 0 && m_cells.RowCount() > 0;
    const int oldCount = m_cells.RowCount();
    // Model rows are grid rows minus one: growing from 3 to 5 grid rows inserts model rows 2 to 3.
    if (signal && newCount > oldCount)
        beginInsertRows({}, oldCount - 1, newCount - 2);
    if (signal && newCount < oldCount)
        beginRemoveRows({}, newCount - 1, oldCount - 2);
    m_cells.SetRowCount(newCount);
    // New rows get no box, even when a check column is set.
    m_boxes.resize(size_t(newCount), Box::None);
    if (signal && newCount > oldCount)
        endInsertRows();
    if (signal && newCount < oldCount)
        endRemoveRows();
}

void TStringGrid::SetColCount(int newCount) {
    newCount = std::max(newCount, 1);
    if (newCount == m_cells.ColCount())
        return;
    const bool signal = m_updateDepth == 0;
    const int oldCount = m_cells.ColCount();
    if (signal && newCount > oldCount)
        beginInsertColumns({}, oldCount, newCount - 1);
    if (signal && newCount < oldCount)
        beginRemoveColumns({}, newCount, oldCount - 1);
    m_cells.SetColCount(newCount);
    // The check column is gone, so every box goes with it, the header's too.
    if (m_checkCol >= newCount) {
        m_checkCol = -1;
        std::fill(m_boxes.begin(), m_boxes.end(), Box::None);
    }
    if (signal && newCount > oldCount)
        endInsertColumns();
    if (signal && newCount < oldCount)
        endRemoveColumns();
}

void TStringGrid::AddRow() {
    SetRowCount(m_cells.RowCount() + 1);
}

QString TStringGrid::Cells(int col, int row) const {
    return CellText(col, row).toString();
}

QStringView TStringGrid::CellText(int col, int row) const {
    return validCell(col, row) ? m_cells.at(col, row) : QStringView();
}

bool TStringGrid::RowIsEmpty(int row) const {
    // Rows outside the grid count as empty.
    return row < 0 || row >= m_cells.RowCount() || m_cells.rowIsEmpty(row);
}

void TStringGrid::SetCells(int col, int row, const QString& text) {
    if (!validCell(col, row))
        return;
    m_cells.set(col, row, text);
    cellsChanged(row, col, col);
}

void TStringGrid::SetRowCells(int row, std::span<const QStringView> texts) {
    if (row < 0 || row >= m_cells.RowCount() || texts.empty())
        return;
    // Texts beyond the column count are dropped; fewer texts leave the remaining columns as they
    // were.
    texts = texts.first(std::min(texts.size(), size_t(m_cells.ColCount())));
    m_cells.setRow(row, texts);
    cellsChanged(row, 0, int(texts.size()) - 1);
}

void TStringGrid::ClearDataCells(int fromCol) {
    // Ticks are cleared only when the check column lies among the cleared columns; the boxes stay,
    // switched off, and the header row is never cleared.
    const bool boxesToo = m_checkCol >= std::max(fromCol, 0);
    for (int row = 1; row < m_cells.RowCount(); ++row) {
        m_cells.clearFrom(row, std::max(fromCol, 0));
        if (boxesToo && m_boxes[size_t(row)] == Box::On)
            m_boxes[size_t(row)] = Box::Off;
    }
    rowsChanged(1, m_cells.RowCount() - 1);
}

void TStringGrid::AddCheckBoxColumn(int col) {
    m_checkCol = col;
    // Every row gets an unticked box, the header included; rows added later get none until
    // AddCheckBox.
    std::fill(m_boxes.begin(), m_boxes.end(), Box::Off);
    rowsChanged(1, m_cells.RowCount() - 1);
    emit headerCheckChanged(false);
}

bool TStringGrid::HasCheckBox(int row) const {
    return row >= 0 && row < m_cells.RowCount() && m_boxes[size_t(row)] != Box::None;
}

void TStringGrid::AddCheckBox(int row, bool ticked) {
    if (row < 0 || row >= m_cells.RowCount())
        return;
    m_boxes[size_t(row)] = ticked ? Box::On : Box::Off;
    // The header's box has no model cell, so its change goes out as headerCheckChanged.
    if (row == 0)
        emit headerCheckChanged(ticked);
    else
        cellsChanged(row, m_checkCol, m_checkCol);
}

bool TStringGrid::IsChecked(int row) const {
    return row >= 0 && row < m_cells.RowCount() && m_boxes[size_t(row)] == Box::On;
}

void TStringGrid::SetChecked(int row, bool ticked) {
    // Only a row that already has a box is changed.
    if (HasCheckBox(row))
        AddCheckBox(row, ticked);
}

void TStringGrid::SetAllChecked(bool ticked) {
    // The header's box is left as it is, and no headerCheckChanged is sent.
    for (int row = 1; row < m_cells.RowCount(); ++row)
        if (m_boxes[size_t(row)] != Box::None)
            m_boxes[size_t(row)] = ticked ? Box::On : Box::Off;
    rowsChanged(1, m_cells.RowCount() - 1);
}

int TStringGrid::CheckedCount() const {
    return int(std::count(m_boxes.begin() + 1, m_boxes.end(), Box::On));
}

void TStringGrid::BeginUpdate() {
    // Nested calls count up; only the outermost pair resets the model, and cell signals are held
    // back until then.
    if (m_updateDepth++ == 0)
        beginResetModel();
}

void TStringGrid::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored.
    if (m_updateDepth > 0 && --m_updateDepth == 0)
        endResetModel();
}

void TStringGrid::cellsChanged(int row, int fromCol, int toCol) {
    if (m_updateDepth > 0 || row < 0 || fromCol < 0)
        return;
    if (row == 0) {
        emit headerDataChanged(Qt::Horizontal, fromCol, toCol);
        return;
    }
    // A change that touches rowColorColumn is widened to the whole row, so the view asks every
    // cell of it for its data again, BackgroundRole from colorFor included.
    if (fromCol <= rowColorColumn && rowColorColumn <= toCol) {
        fromCol = 0;
        toCol = ColCount() - 1;
    }
    emit dataChanged(index(row - 1, fromCol), index(row - 1, toCol));
}

void TStringGrid::rowsChanged(int fromRow, int toRow) {
    if (m_updateDepth > 0 || fromRow < 1 || toRow < fromRow)
        return;
    emit dataChanged(index(fromRow - 1, 0), index(toRow - 1, m_cells.ColCount() - 1));
}

QVariant TStringGrid::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int row = index.row() + 1;
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_cells.at(col, row).toString();
    case Qt::CheckStateRole:
        if (col == m_checkCol && HasCheckBox(row))
            return IsChecked(row) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return alignmentFor ? QVariant(int(alignmentFor(row, col))) : QVariant();
    case Qt::BackgroundRole:
        return colorFor ? QVariant(colorFor(row, col)) : QVariant();
    default:
        return {};
    }
}

bool TStringGrid::setData(const QModelIndex& index, const QVariant& value, int role) {
    // While the operator lock is on, neither ticks nor edits from a view are taken.
    if (!index.isValid() || m_operatorLocked)
        return false;
    const int row = index.row() + 1;
    const int col = index.column();
    if (role == Qt::CheckStateRole && col == m_checkCol && HasCheckBox(row)) {
        SetChecked(row, value.value<Qt::CheckState>() == Qt::Checked);
        return true;
    }
    // Whether a cell is editable is left to flags; setData writes to any column it is given.
    if (role == Qt::EditRole) {
        SetCells(col, row, value.toString());
        return true;
    }
    return false;
}

Qt::ItemFlags TStringGrid::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_operatorLocked)
        return f;
    const int col = index.column();
    // A check-column cell with a box can be ticked but not edited.
    if (col == m_checkCol && HasCheckBox(index.row() + 1))
        return f | Qt::ItemIsUserCheckable;
    if (!(isFixedColumn && isFixedColumn(col)))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TStringGrid::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the column headers come from row 0; row headers are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_cells.ColCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_cells.at(section, 0).toString();
    if (role == Qt::TextAlignmentRole && alignmentFor)
        return QVariant(int(alignmentFor(0, section)));
    return {};
}
