#include "ProgressBar.h"

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, m_max);
    setValue(0);
}

void TProgressBar::SetMax(int max) {
    m_max = max;
    // Qt reads an empty range as "busy"; one step that is never reached is still.
    setRange(0, max > 0 ? max : 1);
}

void TProgressBar::SetPosition(int position) {
    if (position <= m_max)
        setValue(position);
}
