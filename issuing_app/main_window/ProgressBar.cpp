#include "ProgressBar.h"

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, m_max);
    setValue(0);
}

void TProgressBar::SetMax(int max) {
    m_max = max;
    const int position = std::min(Position(), std::max(max, 0));
    // Qt reads an empty range as "busy"; one step that is never reached is still.
    setRange(0, max > 0 ? max : 1);
    setValue(position);
}

void TProgressBar::SetPosition(int position) {
    if (position <= m_max)
        setValue(position);
}
