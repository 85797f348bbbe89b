/*
 * Builds a captioned group of radio buttons laid out row by row. Each button sits in an exclusive
 * QButtonGroup with its item index as its id, so checkedId serves directly as ItemIndex.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TRadioGroup::TRadioGroup(const QString& objectName, const QString& caption, const QStringList& items,
                         int columns, QWidget* parent)
    : QGroupBox(caption, parent), m_buttons(new QButtonGroup(this)) {
    setObjectName(objectName);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, caption.isEmpty() ? 2 : 4, 6, 2);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(2);
    // A column count below 1 becomes 1, which keeps the division below away from zero; with 5
    // items in 2 columns, item 4 lands at row 2, column 0.
    columns = std::max(columns, 1);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        button->setObjectName(objectName + QStringLiteral("_") + QString::number(i));
        m_buttons->addButton(button, i);
        grid->addWidget(button, i / columns, i % columns);
    }
    // idToggled fires both for the button switched off and the one switched on; only the latter is
    // forwarded.
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            emit itemIndexChanged(id);
    });
}

int TRadioGroup::ItemIndex() const {
    return m_buttons->checkedId();
}

int TRadioGroup::ItemCount() const {
    return int(m_buttons->buttons().size());
}

// An index with no button, such as -1, leaves every button unchecked.
void TRadioGroup::SetItemIndex(int index) {
    if (auto* button = m_buttons->button(index)) {
        button->setChecked(true);
        return;
    }
    // No item: every button off, which an exclusive group does not allow directly.
    if (auto* checked = m_buttons->checkedButton()) {
        m_buttons->setExclusive(false);
        checked->setChecked(false);
        m_buttons->setExclusive(true);
    }
}
