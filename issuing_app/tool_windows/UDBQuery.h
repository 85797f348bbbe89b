#pragma once
// The free query window: runs a SELECT typed by the operator on the data
// module's shared query and shows the rows in a grid.
#include "FormDialog.h"

#include <QString>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// The memo's lines as the memo holds them: none for an empty memo, and a
// final line break starts no new line.
QStringList MemoLines(const QString& text);

// The message of the first check the statement fails, or an empty text: a
// line at all, "select" in the first line, "from" in some line (any case).
QString QueryTextProblem(const QStringList& lines);

class TFDBQuery : public TFormDialog {
    Q_OBJECT
public:
    explicit TFDBQuery(QWidget* parent = nullptr);

    QPushButton* QueryExecute;
    QPushButton* QueryDelete;
    QPlainTextEdit* QueryCmdMemo;
    // Row 0 holds the field names and column 0 the row numbers; both are
    // fixed (not editable). Row 0 is shown as the grid's header, as in the
    // main window's grid; before the first query the grid shows 5 empty
    // columns and 10 rows.
    QTableWidget* QResultAdvStringGrid;

    void QueryExecuteClick();
    void QueryDeleteClick();

    // The grid's text at (col, row); an empty text for an empty cell.
    QString Cell(int col, int row) const;
    // Counted as the grid counts them: rows with the header row.
    int ColCount() const;
    int RowCount() const;

private:
    void SetCell(int col, int row, const QString& text);
    void SetGridSize(int cols, int rows);
    void FitColumnsToContents();
};

// The window while it is shown.
extern TFDBQuery* FDBQuery;

// Opens the window modal from the main window and frees it when it closes.
void ShowDBQueryWindow(QWidget* parent);
