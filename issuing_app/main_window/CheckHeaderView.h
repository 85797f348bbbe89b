#pragma once
// Horizontal header of a TStringGrid that draws the header row's check box in
// the grid's check column and reports a click on it (the check-all action).
#include <QHeaderView>

class TStringGrid;

class CheckHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit CheckHeaderView(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;

signals:
    void checkAllClicked();

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TStringGrid* grid() const;
    QRect checkBoxRect(const QRect& sectionRect) const;
};
