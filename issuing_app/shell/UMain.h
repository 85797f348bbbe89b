#pragma once
// Stand-in for the main window until the real one is built: an empty window
// with the program's caption, so the program start can run.
#include <QMainWindow>

class TFMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFMain(QWidget* parent = nullptr);
};

extern TFMain* FMain;
