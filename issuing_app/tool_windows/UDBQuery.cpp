/*
 * Runs an operator-typed query and shows its records in a grid. The memo's text is split into
 * lines and checked for "select" on the first line and "from" on some line. It is then joined with
 * CRLF and opened on the data module's shared AD_Qry, and each record fills one grid row. Cell and
 * SetCell treat grid row 0 as the table's header and grid row r as table row r - 1, and column 0
 * holds the record number and cannot be edited. Once opened, the query is closed on every exit
 * from the click handler.
 */
#include "UDBQuery.h"

#include "AppDialogs.h"
#include "ColumnFit.h"
#include "UDM.h"
#include "WorkWindowLook.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QVBoxLayout>

// Set by ShowDBQueryWindow just before the modal loop and reset to null when that window is
// deleted.
TFDBQuery* FDBQuery = nullptr;

namespace {

// The grid at design: its columns and rows, the header row included.
constexpr int kDesignColumns = 5;
constexpr int kDesignRows = 10;

} // namespace

// Splitting on '\n' leaves one empty piece after a final break, and only that one is dropped. For
// example "a\nb\n" gives ["a", "b"] and "a\n\n" gives ["a", ""]. A leading break keeps its empty
// first line, so "\nselect ..." then fails the select check.
QStringList MemoLines(const QString& text) {
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Both checks are substring tests on the lowercased lines, so "selection" passes the first one.
// The "from" scan includes the first line, so a single line can pass both.
QString QueryTextProblem(const QStringList& lines) {
    if (lines.isEmpty())
        return QStringLiteral("쿼리문을 입력하세요!!!");
    if (!lines.first().toLower().contains(QLatin1String("select")))
        return QStringLiteral("쿼리문이 잘못 되었습니다.(select)");
    for (const QString& line : lines)
        if (line.toLower().contains(QLatin1String("from")))
            return {};
    return QStringLiteral("쿼리문이 잘못 되었습니다.(from)");
}

TFDBQuery::TFDBQuery(QWidget* parent) : TFormDialog(parent) {
    setObjectName(QStringLiteral("FDBQuery"));
    setWindowTitle(QStringLiteral("DB쿼리"));
    resize(878, 659);
    QWidget* client = rfid::ui::MakeWorkClient(this);

    QueryExecute = new QPushButton(QStringLiteral("쿼리실행"), client);
    QueryExecute->setObjectName(QStringLiteral("QueryExecute"));
    QueryDelete = new QPushButton(QStringLiteral("쿼리클리어"), client);
    QueryDelete->setObjectName(QStringLiteral("QueryDelete"));
    // With autoDefault off, neither button becomes the dialog's default when it takes focus, so
    // Enter typed in the memo neither runs nor clears the query.
    for (QPushButton* b : {QueryExecute, QueryDelete})
        b->setAutoDefault(false);
    // The handlers run inside RunGuarded with this window as the parent; the tests see a failing
    // query end as an error box instead of escaping the click.
    connect(QueryExecute, &QPushButton::clicked, this,
            [this] { rfid::ui::RunGuarded([this] { QueryExecuteClick(); }, this); });
    connect(QueryDelete, &QPushButton::clicked, this,
            [this] { rfid::ui::RunGuarded([this] { QueryDeleteClick(); }, this); });

    QueryCmdMemo = new QPlainTextEdit(QStringLiteral("select * from slfanrfiddept"), client);
    QueryCmdMemo->setObjectName(QStringLiteral("QueryCmdMemo"));
    QueryCmdMemo->setFixedHeight(170);

    QResultAdvStringGrid = new QTableWidget(client);
    QResultAdvStringGrid->setObjectName(QStringLiteral("QResultAdvStringGrid"));
    QResultAdvStringGrid->verticalHeader()->hide();
    // The same row height is used by the tests, which locate rows with rowAt at multiples of it.
    QResultAdvStringGrid->verticalHeader()->setDefaultSectionSize(rfid::ui::kGridRowHeight);
    QResultAdvStringGrid->horizontalHeader()->setHighlightSections(false);
    QResultAdvStringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QResultAdvStringGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QResultAdvStringGrid->setWordWrap(false);
    // The empty grid the window shows until the first query.
    SetGridSize(kDesignColumns, kDesignRows);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(QueryExecute);
    buttons->addWidget(QueryDelete);
    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->addWidget(client);
    auto* layout = new QVBoxLayout(client);
    layout->addLayout(buttons);
    layout->addWidget(QueryCmdMemo);
    layout->addWidget(QResultAdvStringGrid, 1);
}

// Grid row r > 0 is the table's row r - 1; row 0 is its header.
QString TFDBQuery::Cell(int col, int row) const {
    const QTableWidgetItem* item = row == 0 ? QResultAdvStringGrid->horizontalHeaderItem(col)
                                            : QResultAdvStringGrid->item(row - 1, col);
    return item ? item->text() : QString();
}

int TFDBQuery::ColCount() const {
    return QResultAdvStringGrid->columnCount();
}

int TFDBQuery::RowCount() const {
    // The header counts as a row. For example, the design grid's 9 table rows give 10. With no
    // columns the result is 0.
    return ColCount() > 0 ? QResultAdvStringGrid->rowCount() + 1 : 0;
}

void TFDBQuery::SetCell(int col, int row, const QString& text) {
    // Each call creates a new item; setItem and setHorizontalHeaderItem delete any item already in
    // that place.
    auto* item = new QTableWidgetItem(text);
    if (row == 0) {
        QResultAdvStringGrid->setHorizontalHeaderItem(col, item);
        return;
    }
    if (col == 0)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    QResultAdvStringGrid->setItem(row - 1, col, item);
}

// New cells get their items so the fixed column cannot be edited, and the
// header its own empty texts rather than Qt's column numbers.
void TFDBQuery::SetGridSize(int cols, int rows) {
    QTableWidget* g = QResultAdvStringGrid;
    // clear() removes every item and header item but keeps the counts, so the counts are set
    // again. The table gets rows - 1 rows because row 0 is the header. SetGridSize(5, 10) makes 5
    // columns and 9 table rows and fills 50 cells, 5 of them header items.
    g->clear();
    g->setColumnCount(cols);
    g->setRowCount(rows - 1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            SetCell(c, r, QString());
}

void TFDBQuery::FitColumnsToContents() {
    QTableWidget* g = QResultAdvStringGrid;
    TColumnFit fit(*g);
    // Only table cells are offered, through item(r, c); the header's field names are not passed to
    // the fit here.
    for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c)
            if (const QTableWidgetItem* item = g->item(r, c))
                fit.Offer(r, c, item->text());
    fit.Apply();
}

void TFDBQuery::QueryExecuteClick() {
    const QStringList lines = MemoLines(QueryCmdMemo->toPlainText());
    const QString problem = QueryTextProblem(lines);
    if (!problem.isEmpty()) {
        rfid::ui::ShowMessage(problem, this);
        return;
    }
    TADQuery& q = DM->AD_Qry;
    // The query object is shared through DM, so it is closed before its text is replaced.
    q.Close();
    // Lines are joined with CRLF; the tests expect exactly this text to be sent.
    q.SQL.SetText(lines.join(QStringLiteral("\r\n")));
    q.Open();
    // The guard is created only after Open returns. If Open fails, nothing has touched the grid
    // yet, so the previous result stays on screen.
    const auto close = qScopeGuard([&q] { q.Close(); });
    // An empty result shows a notice and also leaves the last result in the grid.
    if (q.RecordCount() == 0) {
        rfid::ui::ShowMessage(QStringLiteral("조회된 내역이 없습니다."), this);
        return;
    }

    // The records are read while the grid fills: one wait cursor and one
    // repaint for the whole result, also when reading a record fails.
    const TADBusyScope busy(DM->AD_Con);
    QResultAdvStringGrid->setUpdatesEnabled(false);
    const auto repaint = qScopeGuard([this] { QResultAdvStringGrid->setUpdatesEnabled(true); });
    const int fields = q.FieldCount();
    // The grid needs fields + 1 columns and a header plus one table row for the first record. For
    // example, 3 fields give 4 columns.
    SetGridSize(fields + 1, 2);
    for (int i = 0; i < fields; ++i)
        SetCell(i + 1, 0, q.FieldName(i));
    // Record n goes to grid row n. From the second record on, the table grows to n rows, and the
    // new row first gets empty items so that its column 0 is read-only. Three records end with 3
    // table rows, so RowCount gives 4.
    for (int n = 1; !q.Eof(); q.Next(), ++n) {
        if (n > 1) {
            QResultAdvStringGrid->setRowCount(n);
            for (int c = 0; c <= fields; ++c)
                SetCell(c, n, QString());
        }
        SetCell(0, n, QString::number(n));
        for (int i = 0; i < fields; ++i)
            SetCell(i + 1, n, q.AsString(i));
    }
    FitColumnsToContents();
}

void TFDBQuery::QueryDeleteClick() {
    // Only the memo is cleared; the grid keeps the last result.
    QueryCmdMemo->clear();
}

void ShowDBQueryWindow(QWidget* parent) {
    auto* form = new TFDBQuery(parent);
    FDBQuery = form;
    // The guard resets FDBQuery and deletes the window when exec returns or throws, so the global
    // never points at a freed window.
    const auto free = qScopeGuard([form] {
        FDBQuery = nullptr;
        delete form;
    });
    form->exec();
}
