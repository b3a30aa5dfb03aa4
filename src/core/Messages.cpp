/*
 * Shows message boxes through plat::messages() and appends error texts to ERROR.TXT in the data
 * folder. ShowErrorBox logs before it shows, so when WriteErrorLog raises, no box follows. The
 * kind letter passed to MessageByKind picks both the icon and the buttons. Glb must be set before
 * logging or asking for the field type; only LangText copes without it and then answers in
 * Chinese.
 */
#include "core/Messages.h"

#include "core/Global.h"
#include "platform/Clock.h"
#include "platform/Codepage.h"
#include "platform/DateTime.h"
#include "platform/DurableFile.h"
#include "platform/Errors.h"
#include "platform/FormatText.h"
#include "platform/MessageService.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

void WriteErrorLog(const QString &message)
{
    const QString folder = Glb->MyDataPath;
    if (!folder.isEmpty() && !QDir().mkpath(folder))
        throw plat::Error(u"無法建立資料夾:"_s + folder);
    // The name is joined with no separator, so MyDataPath has to end in one: "data/" gives
    // "data/ERROR.TXT". An empty path skips mkpath and leaves a bare file name, relative to the
    // current directory.
    const QString file = folder + u"ERROR.TXT"_s;
    const QString line = u" 在: "_s + plat::defaultDateTimeText(plat::now()) + u"==>"_s + message + u"\r\n"_s;
    if (plat::appendLogLine(file, plat::codepage::toAnsi(line)).isEmpty())
        throw plat::Error(u"無法寫入 "_s + file + u": "_s + QString::fromLocal8Bit(std::strerror(errno)));
}

void ShowErrorBox(const QString &message)
{
    plat::messages().setWaitCursor(false);
    WriteErrorLog(message);
    plat::messages().beep();
    plat::MessageRequest request;
    request.type = plat::DialogType::Information;
    request.text = message;
    plat::messages().show(request);
}

int MessageByKind(const QString &kind, const QString &format, const QVariantList &args)
{
    plat::MessageRequest request;
    request.kind = kind;
    // Without arguments the text bypasses plat::format, so format marks in a finished text are
    // shown as they stand.
    request.text = args.isEmpty() ? format : plat::format(format, args);
    if (kind == u"C" || kind == u"W") {
        request.type = plat::DialogType::Warning;
        request.buttons = { plat::mrOk, plat::mrCancel };
    } else if (kind == u"D") {
        request.type = plat::DialogType::Warning;
        request.buttons = { plat::mrYes, plat::mrNo, plat::mrCancel };
    } else if (kind == u"E") {
        request.type = plat::DialogType::Error;
    } else if (kind == u"I") {
        request.type = plat::DialogType::Information;
    } else if (kind == u"Q") {
        request.type = plat::DialogType::Confirmation;
        request.buttons = { plat::mrOk, plat::mrCancel };
    }
    return plat::messages().show(request);
}

QString LangText(const QString &chinese, const QString &english)
{
    if (Glb && Glb->LanguageID == 2 && !english.isEmpty())
        return english;
    return chinese;
}

plat::db::FieldType StringFieldType()
{
    return Glb->IsUnicode ? plat::db::FieldType::WideString : plat::db::FieldType::String;
}
