// Random events over every registered form on the demo installation: tool-bar
// actions, buttons, keys and their shortcuts, clicks, double and right clicks into
// inputs, grid cells and tab pages, the wheel, odd text pasted (long, quoted, with a
// NUL, full-width), a form closed mid-run, every box and dialog answered at random.
// An exception that leaves an action fails the run, as does a crash or an event that
// takes more than 10 s; each names the form, the seed and the steps that led there.
// Fixed seeds make a failure repeatable.
//
// CI runs a few events per form; scripts/random-events runs the long version
// (QN_RANDOM_EVENTS events per form, QN_RANDOM_SEEDS seeds, QN_RANDOM_FORMS a
// pattern of the forms' class names; QN_RANDOM_TRACE prints every step).
#include "forms/LayoutFaults.h"

#include "controls/Application.h"
#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "forms/FormRegistry.h"
#include "forms/frmBase.h"
#include "forms/frmSingle.h"
#include "support/DemoInstallation.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <signal.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// What leaves the machine or stops it is never pressed: mail, upload, send, print, and
// the shutdown form's buttons.
const QRegularExpression kLeavesTheMachine(
    u"郵件|mail|上傳|upload|傳送|送出|發送|寄送|send|列印|print|預覽|preview|關機|shutdown|重新啟動|登出"_s,
    QRegularExpression::CaseInsensitiveOption);
const QStringList kFormsNotPressed { u"TfrmShutdown"_s };

// Text a user pastes: a long run, quotes, percent signs, a NUL, a character outside the
// basic plane, full-width digits and dates, a range written as one text.
const QStringList &oddTexts()
{
    static const QStringList texts { QString(10000, u'9'), QString(10000, u'x') + u"'\"%"_s,
        u"O'Brien \"quoted\" '; --"_s, u"100% _%_ [%]"_s, QString(QChar(0)) + u"a"_s,
        u"b"_s + QString(QChar(0)), u"𠀋𠀋"_s, u"１２３４５６７８"_s, u"２０２６／１２／１６"_s,
        u"20261216"_s, u"2026/12/16～2026/12/15"_s, u"20261301"_s, u"-1"_s, u"../.."_s, u"a/b\\c"_s };
    return texts;
}

// The trail of the run so far, kept where a signal handler can write it out.
struct Trail {
    char text[16384] = {};
    void set(const QString &xTrail)
    {
        const QByteArray bytes = xTrail.toUtf8();
        const size_t size = std::min(sizeof(text) - 1, size_t(bytes.size()));
        std::memcpy(text, bytes.constData() + (bytes.size() - qsizetype(size)), size);
        text[size] = '\0';
    }
};
Trail g_trail;
std::atomic<int> g_steps { 0 };

void writeTrail(int)
{
    const char head[] = "\nrandom events: the run died at\n";
    (void)!write(2, head, sizeof(head) - 1);
    (void)!write(2, g_trail.text, std::strlen(g_trail.text));
    (void)!write(2, "\n", 1);
}

void diedWithTrail(int signal)
{
    writeTrail(signal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The handler runs on a stack of its own: a run that died of a deep recursion still says where.
void catchDeaths(struct sigaction *xSaved)
{
    static char handlerStack[256 * 1024];
    stack_t alternate {};
    alternate.ss_sp = handlerStack;
    alternate.ss_size = sizeof(handlerStack);
    sigaltstack(&alternate, nullptr);
    struct sigaction died { };
    died.sa_handler = diedWithTrail;
    died.sa_flags = SA_ONSTACK;
    sigemptyset(&died.sa_mask);
    sigaction(SIGSEGV, &died, &xSaved[0]);
    sigaction(SIGABRT, &died, &xSaved[1]);
    sigaction(SIGBUS, &died, &xSaved[2]);
}

// Every box answered with one of its buttons, every input box OK or cancelled, at random;
// an input taken either as it stands or as a row's number (a lookup window's row picked).
class RandomAnswers : public plat::HeadlessMessageService {
public:
    QRandomGenerator *random = nullptr;
    bool input(const QString &caption, const QString &prompt, QString &value) override
    {
        if (random && random->bounded(2) == 0)
            presetInputs({ QString::number(random->bounded(1, 4)) });
        return HeadlessMessageService::input(caption, prompt, value);
    }
    int show(const plat::MessageRequest &request) override
    {
        if (random && !request.buttons.isEmpty())
            presetAnswers({ request.buttons.at(int(random->bounded(int(request.buttons.size())))) });
        return HeadlessMessageService::show(request);
    }
};

class RandomEventsTest : public DemoProgramTest {
protected:
    // Told of each event before it is sent, so that a hang or a crash names it.
    std::function<void(const QString &)> announce = [](const QString &) {};

    QList<QWidget *> visibleOf(QWidget *xForm, const QList<QWidget *> &xWidgets)
    {
        QList<QWidget *> list;
        for (QWidget *w : xWidgets)
            if (w->isVisible() && w->isEnabled() && w->window() == xForm->window())
                list << w;
        return list;
    }

    QWidget *focusIn(QWidget *xForm)
    {
        QWidget *focus = QApplication::focusWidget();
        return focus && focus->window() == xForm->window() ? focus : xForm;
    }

    // One event at random; its description for the trail.
    QString step(QWidget *xForm, QRandomGenerator &xRandom, bool xPress)
    {
        const int kind = int(xRandom.bounded(100));
        if (kind < 1 && xPress && xRandom.bounded(4) == 0) {
            announce(u"close the form"_s);
            xForm->close();
            return u"close the form"_s;
        }
        if (kind < 16 && xPress) {
            QList<QAction *> actions;
            for (QAction *action : xForm->findChildren<QAction *>())
                if (action->isEnabled() && action->isVisible() && !action->isSeparator() && !action->menu()
                    && !action->associatedObjects().isEmpty()
                    && !kLeavesTheMachine.match(action->text() + u' ' + action->objectName()).hasMatch())
                    actions << action;
            if (!actions.isEmpty()) {
                QAction *action = actions.at(int(xRandom.bounded(int(actions.size()))));
                announce(u"action "_s + action->objectName());
                // As the user does: a click on its tool-bar button, else (a menu's item) the
                // action itself, under the program's handler as its event would be.
                QWidget *button = nullptr;
                for (QObject *shown : action->associatedObjects())
                    if (auto *tool = qobject_cast<QToolButton *>(shown); tool && tool->isVisible())
                        button = tool;
                if (button) {
                    QTest::mouseClick(button, Qt::LeftButton);
                } else {
                    try {
                        action->trigger();
                    } catch (...) {
                        TztApplication::HandleException();
                    }
                }
                return u"action "_s + action->objectName() + u" \""_s + action->text() + u'"';
            }
        }
        if (kind < 24 && xPress) {
            QList<QWidget *> buttons;
            for (QAbstractButton *button : xForm->findChildren<QAbstractButton *>())
                if ((qobject_cast<QPushButton *>(button) || qobject_cast<QToolButton *>(button))
                    && !kLeavesTheMachine.match(button->text() + u' ' + button->objectName()).hasMatch())
                    buttons << button;
            buttons = visibleOf(xForm, buttons);
            if (!buttons.isEmpty()) {
                auto *button
                    = static_cast<QAbstractButton *>(buttons.at(int(xRandom.bounded(int(buttons.size())))));
                announce(u"button "_s + button->objectName() + u" \""_s + button->text() + u'"');
                QTest::mouseClick(button, Qt::LeftButton);
                return u"button "_s + button->objectName() + u" \""_s + button->text() + u'"';
            }
        }
        if (kind < 46) {
            QList<QWidget *> inputs;
            for (QWidget *w : xForm->findChildren<QWidget *>())
                if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
                    || qobject_cast<QCheckBox *>(w) || qobject_cast<QPlainTextEdit *>(w))
                    inputs << w;
            inputs = visibleOf(xForm, inputs);
            if (!inputs.isEmpty()) {
                QWidget *input = inputs.at(int(xRandom.bounded(int(inputs.size()))));
                QWidget *target = input;
                if (auto *plain = qobject_cast<QPlainTextEdit *>(input))
                    target = plain->viewport();
                const QPoint at(4, target->height() / 2);
                // A click, a double or a right click; often odd text pasted in at once.
                const int how = int(xRandom.bounded(6));
                QString done = (how == 0          ? u"double click "_s
                                       : how == 1 ? u"right click "_s
                                                  : u"click "_s)
                    + input->objectName();
                announce(done);
                if (how == 0)
                    QTest::mouseDClick(target, Qt::LeftButton, {}, at);
                else
                    QTest::mouseClick(target, how == 1 ? Qt::RightButton : Qt::LeftButton, {}, at);
                if (kind >= 36) {
                    const int which = int(xRandom.bounded(int(oddTexts().size())));
                    QApplication::clipboard()->setText(oddTexts().at(which));
                    announce(done + u", paste odd text "_s + QString::number(which));
                    QTest::keyClick(focusIn(xForm), Qt::Key_V, Qt::ControlModifier);
                    done += u", paste odd text "_s + QString::number(which);
                }
                return done;
            }
        }
        if (kind < 58) {
            QList<QWidget *> grids;
            for (TztDBGrid *grid : xForm->findChildren<TztDBGrid *>())
                if (grid->datasetModel()->rowCount() > 0 && grid->datasetModel()->columnCount() > 0)
                    grids << grid;
            grids = visibleOf(xForm, grids);
            if (!grids.isEmpty()) {
                auto *grid = static_cast<TztDBGrid *>(grids.at(int(xRandom.bounded(int(grids.size())))));
                DatasetModel *model = grid->datasetModel();
                const QModelIndex cell = model->index(int(xRandom.bounded(int(model->rowCount()))),
                    int(xRandom.bounded(int(model->columnCount()))));
                grid->scrollTo(cell);
                const QPoint at = grid->visualRect(cell).center();
                announce(u"cell "_s + grid->objectName());
                if (xRandom.bounded(4) == 0)
                    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
                else
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                QString done = u"cell "_s + grid->objectName() + u' ' + QString::number(cell.row()) + u','
                    + QString::number(cell.column());
                // A cell clicked is often typed into or picked for at once.
                static const QList<std::pair<Qt::Key, const char *>> cellKeys { { Qt::Key_F2, "F2" },
                    { Qt::Key_F3, "F3" }, { Qt::Key_A, "A" }, { Qt::Key_1, "1" } };
                if (xRandom.bounded(2) == 0) {
                    const auto &[key, name] = cellKeys.at(int(xRandom.bounded(int(cellKeys.size()))));
                    QWidget *focus = QApplication::focusWidget();
                    QTest::keyClick(focus && focus->window() == xForm->window() ? focus : grid, key);
                    done += u", key "_s + QString::fromLatin1(name);
                }
                return done;
            }
        }
        if (kind < 62) {
            QList<QWidget *> bars;
            for (QTabBar *bar : xForm->findChildren<QTabBar *>())
                if (bar->count() > 1)
                    bars << bar;
            bars = visibleOf(xForm, bars);
            if (!bars.isEmpty()) {
                auto *bar = static_cast<QTabBar *>(bars.at(int(xRandom.bounded(int(bars.size())))));
                const int tab = int(xRandom.bounded(int(bar->count())));
                announce(u"tab "_s + bar->tabText(tab));
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
                return u"tab "_s + bar->tabText(tab);
            }
        }
        if (kind < 66) {
            QList<QWidget *> wheeled;
            for (QWidget *w : xForm->findChildren<QWidget *>())
                if (qobject_cast<QComboBox *>(w) || qobject_cast<TztDBGrid *>(w)
                    || qobject_cast<QAbstractScrollArea *>(w) || qobject_cast<QTabBar *>(w))
                    wheeled << w;
            wheeled = visibleOf(xForm, wheeled);
            if (!wheeled.isEmpty()) {
                QWidget *target = wheeled.at(int(xRandom.bounded(int(wheeled.size()))));
                if (auto *area = qobject_cast<QAbstractScrollArea *>(target))
                    target = area->viewport();
                const int delta = xRandom.bounded(2) == 0 ? 120 : -120;
                const QString done = u"wheel "_s + (delta > 0 ? u"up on "_s : u"down on "_s)
                    + (target->objectName().isEmpty() ? target->parentWidget()->objectName()
                                                      : target->objectName());
                announce(done);
                const QPointF at(target->width() / 2.0, target->height() / 2.0);
                QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(target, &wheel);
                return done;
            }
        }
        struct Key {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char *name;
        };
        static const QList<Key> keys { { Qt::Key_Tab, {}, "Tab" },
            { Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab" }, { Qt::Key_Return, {}, "Enter" },
            { Qt::Key_Escape, {}, "Esc" }, { Qt::Key_F2, {}, "F2" }, { Qt::Key_F3, {}, "F3" },
            { Qt::Key_F10, {}, "F10" }, { Qt::Key_Up, {}, "Up" }, { Qt::Key_Down, {}, "Down" },
            { Qt::Key_Left, {}, "Left" }, { Qt::Key_Right, {}, "Right" }, { Qt::Key_Home, {}, "Home" },
            { Qt::Key_End, {}, "End" }, { Qt::Key_PageUp, {}, "PgUp" }, { Qt::Key_PageDown, {}, "PgDn" },
            { Qt::Key_Backspace, {}, "Backspace" }, { Qt::Key_Insert, {}, "Insert" },
            { Qt::Key_C, Qt::ControlModifier, "Ctrl+C" }, { Qt::Key_V, Qt::ControlModifier, "Ctrl+V" },
            { Qt::Key_X, Qt::ControlModifier, "Ctrl+X" }, { Qt::Key_Z, Qt::ControlModifier, "Ctrl+Z" },
            { Qt::Key_A, Qt::ControlModifier, "Ctrl+A" }, { Qt::Key_A, {}, "A" }, { Qt::Key_Q, {}, "Q" },
            { Qt::Key_Z, {}, "Z" }, { Qt::Key_0, {}, "0" }, { Qt::Key_1, {}, "1" }, { Qt::Key_5, {}, "5" },
            { Qt::Key_9, {}, "9" }, { Qt::Key_Period, {}, "." } };
        const Key &key = keys.at(int(xRandom.bounded(int(keys.size()))));
        // F10 and Esc save and give up the entry: they count as pressing.
        if (!xPress && (key.key == Qt::Key_F10 || key.key == Qt::Key_Escape))
            return QString();
        announce(u"key "_s + QString::fromLatin1(key.name));
        QTest::keyClick(focusIn(xForm), key.key, key.modifiers);
        return u"key "_s + QString::fromLatin1(key.name);
    }
};

TEST_F(RandomEventsTest, NoActionOfAnyFormEndsInAnExceptionOrACrash)
{
    const auto setting = [](const char *xName, int xDefault) {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue(xName, &ok);
        return ok && value > 0 ? value : xDefault;
    };
    const int events = setting("QN_RANDOM_EVENTS", 100);
    const int seeds = setting("QN_RANDOM_SEEDS", 1);
    const QRegularExpression only(qEnvironmentVariable("QN_RANDOM_FORMS", u".*"_s));
    const bool trace = qEnvironmentVariableIsSet("QN_RANDOM_TRACE"); // every step on standard error

    // What a form writes to a folder typed at random stays in a folder of the run's own.
    QTemporaryDir workFolder;
    ASSERT_TRUE(workFolder.isValid());
    const QString startFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(workFolder.path()));
    const auto restoreFolder = qScopeGuard([startFolder] { QDir::setCurrent(startFolder); });
    addTaxVouchers(dm->ADOConnection1);
    QRandomGenerator random;
    auto answers = std::make_shared<RandomAnswers>();
    answers->random = &random;
    const std::shared_ptr<plat::MessageService> previous = plat::installMessageService(answers);
    // A dialog shown on its own, not through the message service, is answered at random too;
    // file and folder pickers are Qt's own dialogs here, which the answers reach.
    const bool native = !QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    const auto restoreNative
        = qScopeGuard([native] { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, !native); });
    QTimer answerDialogs;
    // The answer comes as an event of its own: an answer that shows another dialog (a folder
    // that does not exist) leaves this timer free to answer that one too.
    QObject::connect(&answerDialogs, &QTimer::timeout, [&random] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            QMetaObject::invokeMethod(popup, &QWidget::close, Qt::QueuedConnection);
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            QMetaObject::invokeMethod(
                dialog, random.bounded(2) == 0 ? &QDialog::reject : &QDialog::accept, Qt::QueuedConnection);
        else if (modal)
            QMetaObject::invokeMethod(modal, &QWidget::close, Qt::QueuedConnection);
    });
    answerDialogs.start(20);

    QString where; // the form and seed being run
    QStringList steps;
    QString pending; // the event being sent
    QStringList faults;
    const auto savedHandler = TztApplication::OnException;
    TztApplication::OnException = [&](const QString &xText, bool xSilent) {
        faults << where + u": "_s + (xSilent ? u"the silent abort"_s : xText) + u" left the action "_s
                + pending + u", after:\n    "_s + steps.join(u"\n    "_s);
    };
    struct sigaction savedDeaths[3];
    catchDeaths(savedDeaths);
    // A run that stops moving is named and ended.
    std::atomic<bool> done { false };
    std::thread watchdog([&done] {
        int last = -1;
        for (int still = 0; !done; std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
            const int now = g_steps.load();
            still = now == last ? still + 1 : 0;
            last = now;
            if (still > 100) { // ten seconds
                const char text[] = "\nrandom events: an event did not end within 10 s";
                (void)!write(2, text, sizeof(text) - 1);
                writeTrail(0);
                std::_Exit(3);
            }
        }
    });
    const auto restore = qScopeGuard([&] {
        done = true;
        watchdog.join();
        sigaction(SIGSEGV, &savedDeaths[0], nullptr);
        sigaction(SIGABRT, &savedDeaths[1], nullptr);
        sigaction(SIGBUS, &savedDeaths[2], nullptr);
        TztApplication::OnException = savedHandler;
        answerDialogs.stop();
        plat::installMessageService(previous);
    });

    int forms = 0, sent = 0;
    for (const QString &registered : FormRegistry::classNames()) {
        for (int seed = 1; seed <= seeds; ++seed) {
            std::unique_ptr<TfrmBase> form(FormRegistry::construct(registered, nullptr));
            const QString className = QString::fromLatin1(form->metaObject()->className());
            if (!only.match(className).hasMatch())
                break;
            where = className + u" seed "_s + QString::number(seed);
            steps = { u"open"_s };
            g_trail.set(where + u": open"_s);
            random.seed(quint32(qHash(className) ^ quint32(seed)));
            form->setAttribute(Qt::WA_DeleteOnClose, false);
            ++g_steps;
            form->FormCreate();
            if (form->Tag == -1)
                break; // the layout sweep names a form that does not open
            // A maintenance form starts as a user starts: everything queried, the first record's
            // data page shown.
            if (auto *single = qobject_cast<TfrmSingle *>(form.get())) {
                if (single->qryMaster.active() && single->qryMaster.isEmpty())
                    single->DoDirectQuery(single->QueryBaseWhere());
                if (single->qryMaster.active())
                    single->qryMaster.first();
                single->PageControl1->setCurrentWidget(single->tsData);
            }
            form->show();
            QApplication::setActiveWindow(form.get());
            layout::settle();
            if (seed == 1)
                ++forms;
            const bool press = !kFormsNotPressed.contains(className);
            announce = [&](const QString &xNext) {
                pending = xNext;
                ++g_steps; // the watchdog times each event from its start
                g_trail.set(where + u":\n    "_s + steps.join(u"\n    "_s) + u"\n    then: "_s + xNext);
            };
            for (int i = 0; i < events && form->isVisible(); ++i) {
                const QString done = step(form.get(), random, press);
                if (done.isEmpty())
                    continue;
                steps << done;
                if (trace)
                    std::fprintf(stderr, "%s: %s\n", qPrintable(where), qPrintable(done));
                g_trail.set(where + u":\n    "_s + steps.join(u"\n    "_s));
                layout::settle();
                ++g_steps;
                ++sent;
            }
            form->hide();
            form.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            answers->clear();
        }
    }
    std::printf("random events: %d forms, %d events\n", forms, sent);
    EXPECT_EQ(faults, QStringList());
    if (only.pattern() == u".*") {
        EXPECT_GT(forms, 60);
        EXPECT_GT(sent, forms * events / 2);
    }
}

} // namespace
} // namespace qntest
