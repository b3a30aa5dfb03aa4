// Shared pieces of the form tests: a condition control, a batch job over a
// small source table, a stand-in main window, and the data module fixture.
#pragma once
#include "jobs/JobFixture.h"

#include "controls/MessageForms.h"
#include "core/CallWork.h"
#include "core/JobOptions.h"
#include "forms/MainFormDispatch.h"
#include "forms/frmBatch.h"
#include "platform/Errors.h"
#include "support/OnScreenDialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qntest {

// A condition control of any kind, its values held as the option XML writes them.
class TestCondition : public QLineEdit, public ConditionControl {
public:
    TestCondition(QWidget *parent, const QString &name, const QString &kind, const QString &caption)
        : QLineEdit(parent), m_kind(kind), m_caption(caption)
    {
        setObjectName(name);
    }
    QString className() const override { return m_kind; }
    QString componentName() const override { return objectName(); }
    int tag() const override { return m_tag; }
    QString caption() const override { return m_caption; }
    void setCaption(const QString &c) override { m_caption = c; }
    QString text() const override { return QLineEdit::text(); }
    int itemIndex() const override { return m_index; }
    bool checked() const override { return m_checked; }
    QString addWhere(QString &xWhere, const QString &, const QString &) override { return xWhere; }
    QString value() const override { return QLineEdit::text(); }
    QString valueA() const override { return m_from; }
    QString valueB() const override { return m_to; }
    QStringList chosenValues() const override { return m_chosen; }
    bool setOptionValue(const QString &v) override
    {
        switch (JobOptions::kindOf(m_kind)) {
        case OptionKind::ComboBox:
            return JobOptions::comboIndex(v, m_index);
        case OptionKind::CheckBox:
            m_checked = JobOptions::isChecked(v);
            break;
        case OptionKind::Range:
            std::tie(m_from, m_to) = JobOptions::rangeParts(v);
            break;
        case OptionKind::MultiSelect:
            m_chosen = JobOptions::listValues(v);
            break;
        default:
            setText(v);
        }
        return true;
    }
    void setRequired(bool xRequired) override { required = xRequired; }

    void setRange(const QString &from, const QString &to) { m_from = from, m_to = to; }
    bool required = false;
    int m_tag = 0;
    int m_index = -1;
    bool m_checked = false;

private:
    QString m_kind, m_caption, m_from, m_to;
    QStringList m_chosen;
};

// The form of the test job JOBT01 (over JOBSRC): one range condition sp01.
class TfrmJOBT01 : public TfrmBatch {
    Q_OBJECT
public:
    TfrmJOBT01(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
    {
        sp01 = new TestCondition(ts01, u"sp01"_s, u"TZTRange"_s, QString());
        conditionLayout()->addWidget(sp01);
        SetJob(std::make_unique<JOBT01Job>(dm));
    }
    JOBT01Job &test() const { return *static_cast<JOBT01Job *>(Job()); }

    TestCondition *sp01 = nullptr;
};

// The main window's dispatch for the tests: opens JOBT01, shown on screen or run
// through its first showing without a screen.
class StandInMain : public QObject, public MainFormDispatch {
public:
    explicit StandInMain(TdmBase *xDm) : dm(xDm) { }
    bool MyShowChild(const QString &xCaption, bool) override
    {
        captions << xCaption;
        calls << CallWork->action + u'|' + CallWork->sqlWhere;
        if (!xCaption.contains(u"(JOBT01)"_s))
            return false;
        TfrmJOBT01 *form = CreateForm<TfrmJOBT01>(nullptr, dm);
        if (form->Tag == -1) {
            form->close();
        } else if (onScreen) {
            form->show();
        } else {
            form->FormShow();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    }
    TdmBase *dm;
    bool onScreen = false;
    QStringList captions;
    QStringList calls; // the call record's action and condition at each open
};

// The user's date kind and separator for one test, set back at its end.
class ScopedDateKind {
public:
    ScopedDateKind(int kind, const QString &symbol = QStringLiteral("/"))
        : m_kind(Glb->DateKind), m_symbol(Glb->DateSymbol)
    {
        set(kind, symbol);
    }
    ~ScopedDateKind() { set(m_kind, m_symbol); }
    ScopedDateKind(const ScopedDateKind &) = delete;
    ScopedDateKind &operator=(const ScopedDateKind &) = delete;
    static void set(int kind, const QString &symbol = QStringLiteral("/"))
    {
        Glb->DateKind = kind;
        Glb->DateSymbol = symbol;
    }

private:
    int m_kind;
    QString m_symbol;
};

class FormFixture : public JobFixture {
protected:
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm->MyMainForm = nullptr;
        JobFixture::TearDown();
    }
    std::unique_ptr<TfrmJOBT01> job()
    {
        auto form = std::unique_ptr<TfrmJOBT01>(CreateForm<TfrmJOBT01>(nullptr, dm.get()));
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        return form;
    }
    QStringList resultLines(const TfrmBase &form) { return form.resultText().split(u'\n'); }
    // A form that frees itself on close, closed by code (a program timer, a logout)
    // while a box it asked waits on screen: it stays while its code runs on, and
    // closes once the box is answered.
    static void expectClosesOnceItsBoxIsAnswered(TfrmBase *xForm)
    {
        const ScopedDialogService service;
        const QPointer<TfrmBase> form(xForm);
        form->setAttribute(Qt::WA_DeleteOnClose, true);
        form->show();
        bool freedUnderTheBox = true;
        whenShown<TMessageForm>([&](TMessageForm *box) {
            form->close();
            // The box's own loop runs on a while before it is answered.
            QTimer::singleShot(100, box, [&, box] {
                freedUnderTheBox = form.isNull();
                box->Buttons.first()->click();
            });
        });
        form->ShowMessage(QStringLiteral("x"));
        EXPECT_FALSE(freedUnderTheBox);
        ASSERT_FALSE(form.isNull()) << "freed while the code that asked runs on";
        EXPECT_TRUE(form->isVisible());
        QElapsedTimer waited;
        waited.start();
        while (form && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(form.isNull()) << "not closed once the box was answered";
    }
};

} // namespace qntest
