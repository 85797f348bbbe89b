#pragma once
// The view of a work grid as the operator must see it during a run: a row
// coloured by the grid's colour rule keeps its colour when it is selected (the
// selection is drawn as a frame around the row instead), and a cell changed in
// one row widens its column when its text no longer fits, so a TAG ID written
// during a run is read whole before the run's final auto-size.
#include <QTableView>

class TStringGrid;

class TWorkGridView : public QTableView {
    Q_OBJECT
public:
    explicit TWorkGridView(QWidget* parent = nullptr);

    // The auto-size: every shown column as wide as the widest of its header
    // and its cells in all rows of grid, the view's model.
    void FitColumnsToContents(const TStringGrid& grid);

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    void widenToFit(const QModelIndex& index);
};
