// The on-screen implementations of the message and UI services.
#pragma once
#include "platform/MessageService.h"
#include "platform/Process.h"
#include "platform/UiServices.h"
#include "qn_export.h"

class QWidget;

class QN_UI_EXPORT DialogMessageService : public plat::MessageService {
public:
    int show(const plat::MessageRequest &request) override;
    bool input(const QString &caption, const QString &prompt, QString &value) override;
    // The rich-text editor "文書編輯--" + subject; the text is kept as RTF.
    bool editRichText(const QString &subject, QString &text) override;
    void beep() override;
    void setWaitCursor(bool wait) override;
    bool interactive() const override { return true; }

private:
    bool m_waiting = false;
};

class QN_UI_EXPORT WidgetUiServices : public plat::UiServices {
public:
    bool loadStyle(const QString &file) override;
    bool saveScreenshot(QObject *window, const QString &file, int quality) override;
    QString chooseOpenFile(const QString &caption, const QString &folder, const QString &filter) override;
    QString chooseSaveFile(const QString &caption, const QString &file, const QString &filter) override;
    bool previewWorkbook(const QString &file) override; // XlsReport.cpp
};

// Documents and addresses open through the desktop's services; executables,
// waiting, properties and the keyboard as the default shell does.
class QN_UI_EXPORT DesktopShellService : public plat::XdgShellService {
public:
    bool open(const QString &target, const QStringList &arguments, QString &error) override;
};

// While a box, input box or text editor of the message service waits for its
// answer, a window must not go away under it (the code that asked is still
// running in it): such a window asks to be closed once the last box is answered.
QN_UI_EXPORT bool MessageBoxOpen();
QN_UI_EXPORT void CloseAfterMessageBox(QWidget *xWindow);

// Installs the on-screen services; called by the program entry when it has a screen.
QN_UI_EXPORT void InstallWidgetServices();
// Qt's own texts (the print dialogs, the standard buttons, the input checks) in the
// installation's language (LanguageID 1 Traditional, 3 Simplified Chinese; English else),
// from Qt's translations folder; false when they are not installed there.
QN_UI_EXPORT bool InstallQtTranslations(int xLanguageID);
