#include "controls/Application.h"

#include "core/Global.h"
#include "core/Messages.h"
#include "platform/Errors.h"
#include "platform/MessageService.h"

#include <QEvent>
#include <cstdio>

using namespace Qt::StringLiterals;

std::function<void(const QString &, bool)> TztApplication::OnException;

TztApplication::TztApplication(int &argc, char **argv) : QApplication(argc, argv) { }

TztApplication::~TztApplication() = default;

bool TztApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
        return false;
    }
}

void TztApplication::HandleException()
{
    bool silent = false;
    QString text;
    try {
        throw;
    } catch (const plat::Abort &) {
        silent = true;
    } catch (...) {
        text = plat::currentErrorText();
    }
    if (OnException)
        OnException(text, silent);
    if (silent)
        return;
    if (text.isEmpty())
        text = u"Unexpected error"_s;
    // The box and its line in the error log; without a log to write (before the global
    // context exists, or the log failing) the box still tells the user, and the reason
    // goes to standard error, as nothing else is left to take it.
    QString noLog = u"no error log yet"_s;
    if (Glb) {
        try {
            ShowErrorBox(text);
            return;
        } catch (...) {
            noLog = plat::currentErrorText();
        }
    }
    std::fputs(QString(u"vazedadazoV2: "_s + noLog + u'\n').toLocal8Bit().constData(), stderr);
    plat::MessageRequest request;
    request.type = plat::DialogType::Information;
    request.text = text;
    plat::messages().show(request);
}

#include "moc_Application.cpp"
