#pragma once
// A progress bar addressed the way the windows address it: Max and Position.
// A maximum of 0 means there is nothing to show: the bar stays empty and
// still, where Qt would draw its busy animation for ever.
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
