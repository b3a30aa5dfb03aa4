// TztApplication: the program's application object. Every event it dispatches
// runs under one handler: a silent abort ends that action with no message; any
// other exception is shown with its text and written to the error log, and the
// program goes on with its data as the failed action left them.
#pragma once
#include "qn_export.h"

#include <QApplication>
#include <functional>

class QN_UI_EXPORT TztApplication : public QApplication {
    Q_OBJECT
public:
    TztApplication(int &argc, char **argv);
    ~TztApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows and logs the exception being handled (call it inside a catch block);
    // a silent abort shows nothing.
    static void HandleException();
    // Told of every exception that left an event before it is shown: its text, and
    // whether it was the silent abort. Unset, nobody is told.
    static std::function<void(const QString &xText, bool xSilent)> OnException;
};
