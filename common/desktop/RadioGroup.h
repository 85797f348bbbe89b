#pragma once
// A framed group of radio buttons addressed by item index, like the windows'
// radio groups: ItemIndex is -1 while nothing is chosen, and every change of
// the choice, by the operator or the program, is reported once.
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& objectName, const QString& caption, const QStringList& items, int columns,
                QWidget* parent = nullptr);

    int ItemIndex() const;
    void SetItemIndex(int index);
    int ItemCount() const;

signals:
    void itemIndexChanged(int index);

private:
    QButtonGroup* m_buttons;
};
