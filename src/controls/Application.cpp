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
    try {
        // Before the global context exists there is no error log to write.
        if (!Glb)
            throw plat::Error(u"no error log yet"_s);
        ShowErrorBox(text);
    } catch (...) {
        // The log could not be written: the box still tells the user, and the reason
        // goes to standard error, as nothing else is left to take it.
        const QString reason = plat::currentErrorText();
        std::fputs(QString(u"vazedadazoV2: "_s + reason + u'\n').toLocal8Bit().constData(), stderr);
        plat::MessageRequest request;
        request.type = plat::DialogType::Information;
        request.text = text;
        plat::messages().show(request);
    }
}

#include "moc_Application.cpp"
