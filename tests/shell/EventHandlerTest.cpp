// An exception that leaves an event ends that action, never the program: the
// silent abort quietly, any other error in one box and in the error log; the
// form goes on as the action left it.
#include "forms/LayoutFaults.h"

#include "controls/Application.h"
#include "controls/EditControls.h"
#include "forms/FormRegistry.h"
#include "forms/frmSingle.h"
#include "platform/Errors.h"
#include "support/DemoInstallation.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

class EventHandlerTest : public DemoProgramTest { };

// Throws from its key events: Ctrl+K a database error, Ctrl+J the silent abort.
class ThrowingKeys : public QObject {
public:
    explicit ThrowingKeys(plat::db::Connection &xDb) : m_db(xDb) { }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_K)
                m_db.execute(u"UPDATE NO_SUCH_TABLE SET X=1"_s);
            if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_J)
                throw plat::Abort();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    plat::db::Connection &m_db;
};

TEST_F(EventHandlerTest, AnExceptionLeavingAButtonOrAKeyEndsItsActionNotTheProgram)
{
    QStringList escaped;
    const auto restore
        = qScopeGuard([saved = TztApplication::OnException] { TztApplication::OnException = saved; });
    TztApplication::OnException = [&escaped](const QString &xText, bool xSilent) {
        escaped << (xSilent ? u"abort"_s : u"error"_s);
        (void)xText;
    };
    ASSERT_NE(qobject_cast<TztApplication *>(qApp), nullptr);
    std::unique_ptr<TfrmBase> base(FormRegistry::construct(u"TfrmCMSKI01"_s, nullptr));
    auto *f = qobject_cast<TfrmSingle *>(base.get());
    ASSERT_NE(f, nullptr);
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->FormCreate();
    f->show();
    QApplication::setActiveWindow(f);
    layout::settle();
    ASSERT_TRUE(f->qryMaster.active() && !f->qryMaster.isEmpty());
    TztDBEdit *name = nullptr;
    for (TztDBEdit *edit : f->findChildren<TztDBEdit *>())
        if (edit->DataField() == u"KB004")
            name = edit;
    ASSERT_NE(name, nullptr);
    f->btnEdit->trigger();
    ASSERT_EQ(f->MyState, TfrmSingle::msEdit);
    layout::reveal(name);
    layout::typeOver(name, u"Store Renamed"_s);

    // A button whose action fails, and one whose action gives up silently.
    auto *failing = new QPushButton(u"fails"_s, f->tsData);
    auto *givingUp = new QPushButton(u"gives up"_s, f->tsData);
    f->dataLayout()->addWidget(failing);
    f->dataLayout()->addWidget(givingUp);
    QObject::connect(failing, &QPushButton::clicked, f,
        [this] { dm->ADOConnection1.execute(u"UPDATE NO_SUCH_TABLE SET X=1"_s); });
    QObject::connect(givingUp, &QPushButton::clicked, f, [] { throw plat::Abort(); });
    ThrowingKeys keys(dm->ADOConnection1);
    name->installEventFilter(&keys);
    layout::settle();

    const QString log = Glb->MyDataPath + u"ERROR.TXT"_s;
    QFile::remove(log);
    messages->clear();
    QTest::mouseClick(givingUp, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(texts(), QStringList());
    QTest::mouseClick(failing, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_K, Qt::ControlModifier);
    layout::settle();
    EXPECT_EQ(escaped, (QStringList { u"abort"_s, u"abort"_s, u"error"_s, u"error"_s }));
    // One box for each error, with the database's own words, and each in the error log.
    const QStringList shown = texts();
    ASSERT_EQ(shown.size(), 2) << shown.join(u'|').toStdString();
    for (const QString &text : shown)
        EXPECT_TRUE(text.contains(u"NO_SUCH_TABLE"_s)) << text.toStdString();
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(logFile.readAll().count("NO_SUCH_TABLE"), 2);

    // The form goes on as the actions left it: still editing, the typed name kept, and saved by 確定.
    EXPECT_EQ(f->MyState, TfrmSingle::msEdit);
    EXPECT_EQ(name->text(), u"Store Renamed"_s);
    name->removeEventFilter(&keys);
    messages->clear();
    f->btnOk->trigger();
    EXPECT_EQ(f->MyState, TfrmSingle::msBrowse) << texts().join(u'|').toStdString();
    const QString key = f->qryMaster.fieldByName(u"KB001"_s).asString();
    EXPECT_EQ(dm->ADOConnection1.select(u"SELECT KB004 FROM CMSKB WHERE KB001='"_s + key + u"'"_s)
                  .rows.value(0)
                  .value(0)
                  .toString(),
        u"Store Renamed"_s);
    f->hide();
}

} // namespace
} // namespace qntest
