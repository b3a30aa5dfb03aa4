// The program's main window.
#pragma once
#include "qn_export.h"

#include <QMainWindow>

class QN_UI_EXPORT MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};
