// Every message box, input box and wait cursor of the system goes through this
// service. On screen the widget layer installs dialogs; in dispatcher, command-line
// and test runs the default service records each box and answers it from a
// queue of preset answers or with its default button, so nothing blocks.
#pragma once
#include "qn_export.h"

#include <QList>
#include <QString>
#include <memory>

namespace plat {

// The platform's modal results.
enum ModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7
};

enum class DialogType { Warning, Error, Information, Confirmation, Custom };

struct QN_CORE_EXPORT MessageRequest {
    DialogType type = DialogType::Custom;
    QString text;
    QString caption;
    QList<int> buttons { mrOk }; // ModalResult values, in the order shown; the first is the default
    QString kind; // the kind letter the caller asked for, when any
    // Position of the box's left and top edges; -1 keeps the built position
    // (both -1: centred on the screen).
    int left = -1;
    int top = -1;
    bool memo = false; // the memo window: long text in a scrolling box
    int closeAfterSeconds = 0; // > 0: closes itself with its default answer after a countdown
};

struct QN_CORE_EXPORT RecordedMessage {
    MessageRequest request;
    int answer = mrNone;
};

class QN_CORE_EXPORT MessageService {
public:
    virtual ~MessageService() = default;
    // Shows the box and returns the button pressed (a ModalResult).
    virtual int show(const MessageRequest &request) = 0;
    // Asks for a line of text; false when cancelled.
    virtual bool input(const QString &caption, const QString &prompt, QString &value) = 0;
    // Edits a rich text in the program's text editor, titled after subject;
    // false when cancelled. The default asks as an input box does (headless:
    // recorded with the subject as caption, answered by the preset inputs).
    virtual bool editRichText(const QString &subject, QString &text)
    {
        return input(subject, QString(), text);
    }
    virtual void beep() { }
    virtual void setWaitCursor(bool wait) { (void)wait; }
    // True when boxes and dialogs are shown on screen; the dialogs of the controls
    // ask the service instead (recorded and answered) when it is not.
    virtual bool interactive() const { return false; }
};

// Records every box and answers without blocking.
class QN_CORE_EXPORT HeadlessMessageService : public MessageService {
public:
    int show(const MessageRequest &request) override;
    bool input(const QString &caption, const QString &prompt, QString &value) override;

    // Answers taken in order by the next boxes; when empty, a box gets its first button.
    void presetAnswers(const QList<int> &answers) { m_answers.append(answers); }
    // Texts taken in order by the next input boxes; when empty, input keeps its value.
    void presetInputs(const QList<QString> &inputs) { m_inputs.append(inputs); }
    const QList<RecordedMessage> &recorded() const { return m_recorded; }
    void clear();

private:
    QList<RecordedMessage> m_recorded;
    QList<int> m_answers;
    QList<QString> m_inputs;
};

// A box with the text and an OK button (plain, or with the icon of the type).
QN_CORE_EXPORT void showText(const QString &text, DialogType type = DialogType::Custom);

// The current service (a headless one until the widget layer installs its own).
QN_CORE_EXPORT MessageService &messages();
// Installs a service (nullptr restores a fresh headless one); returns the previous one.
QN_CORE_EXPORT std::shared_ptr<MessageService> installMessageService(std::shared_ptr<MessageService> service);

// Installs a headless service for the lifetime of the object (tests).
class QN_CORE_EXPORT ScopedHeadlessMessages {
public:
    ScopedHeadlessMessages();
    ~ScopedHeadlessMessages();
    ScopedHeadlessMessages(const ScopedHeadlessMessages &) = delete;
    ScopedHeadlessMessages &operator=(const ScopedHeadlessMessages &) = delete;
    HeadlessMessageService *operator->() { return m_service.get(); }
    HeadlessMessageService &service() { return *m_service; }

private:
    std::shared_ptr<HeadlessMessageService> m_service;
    std::shared_ptr<MessageService> m_previous;
};

} // namespace plat
