#pragma once
// A progress bar addressed the way the windows address it: Max and Position.
// A new maximum below the position brings the position down to it, so a
// maximum of 0 shows 0 of 0: the bar stays empty and still, where Qt would
// draw its busy animation for ever.
#include <QProgressBar>

#include <algorithm>

class TProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TProgressBar(QWidget* parent = nullptr);

    int Max() const { return m_max; }
    void SetMax(int max);
    // Positions outside 0..Max are not taken, as Qt's own bar does.
    int Position() const { return std::max(value(), 0); }
    void SetPosition(int position);

private:
    int m_max = 100;
};
