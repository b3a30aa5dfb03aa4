// Driving dialogs in GUI tests: the on-screen message service for one test, and
// an action run on a dialog once it is shown.
#pragma once

#include "controls/WidgetServices.h"
#include "platform/MessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace qntest {

// Boxes are recorded as headless, but the program counts as on screen.
class OnScreenMessages : public plat::HeadlessMessageService {
public:
    bool interactive() const override { return true; }
};

class ScopedDialogService {
public:
    ScopedDialogService() : m_previous(plat::installMessageService(std::make_shared<DialogMessageService>()))
    {
    }
    ~ScopedDialogService() { plat::installMessageService(m_previous); }

private:
    std::shared_ptr<plat::MessageService> m_previous;
};

// Real message boxes answered with their default button as they come, their texts kept.
class BoxAnswerer {
public:
    BoxAnswerer()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w);
                    box && box->isVisible() && box->isActiveWindow()) {
                    texts << box->text();
                    box->accept();
                }
        });
        m_timer.start();
    }
    QStringList texts;

private:
    QTimer m_timer;
};

// Runs action on the first top-level widget of type T once it is shown.
template<typename T> void whenShown(std::function<void(T *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *found = dynamic_cast<T *>(w); found && found->isVisible()) {
                timer->stop();
                timer->deleteLater();
                action(found);
                return;
            }
    });
    timer->start();
}

} // namespace qntest
