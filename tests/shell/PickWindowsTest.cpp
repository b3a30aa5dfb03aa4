// Every pick of every maintenance form on the demo installation: after 修改 (or
// 新增 where the form offers no 修改) each lookup button and each grid column's
// F2/F3 is pressed. The pickers run headless (the message service is not
// interactive): a lookup window runs its statement and hands its columns and
// rows to the service as its prompt, which the walk records and cancels.
#include "forms/LayoutFaults.h"

#include "controls/DBGrid.h"
#include "controls/DatasetModel.h"
#include "controls/ZtControls.h"
#include "forms/FormRegistry.h"
#include "forms/frmSingle.h"
#include "platform/MessageService.h"
#include "support/DemoInstallation.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace qntest {
namespace {

// Records the boxes as the headless service does; while picking, records each
// input prompt and cancels it.
class PickRecorder : public plat::HeadlessMessageService {
public:
    struct Prompt {
        QString caption, text;
    };
    bool picking = false;
    QList<Prompt> prompts;

    bool input(const QString &caption, const QString &prompt, QString &value) override
    {
        if (!picking)
            return HeadlessMessageService::input(caption, prompt, value);
        prompts.append({ caption, prompt });
        return false;
    }
    void reset()
    {
        clear();
        prompts.clear();
    }
};

// The picks whose window filters out every demo row of its table, by what the record holds.
const QSet<QString> kFilteredOutOnTheDemo {
    // the demo's slips are confirmed, so the walk inserts one: it has no invoice month
    // (the invoice tracks of that month) and no customer (its invoice data) yet
    u"TfrmCOPPI80 edTG014"_s,
    u"TfrmCOPPI80 edTG015"_s,
};

class PickWindowsTest : public DemoProgramTest {
protected:
    // The rows of the table a window reads (its first FROM) in the database its macro names.
    qint64 windowTableRows(const QString &window)
    {
        if (const auto cached = tableRows.constFind(window); cached != tableRows.cend())
            return *cached;
        qint64 count = 0;
        try {
            const QString sql
                = dm->SysConnection
                      .select(u"SELECT SQLSelect FROM OpenWin WHERE TYPE='W' AND MainTable='"_s
                          + window.section(u'-', 0, 0) + u"' AND ITEM='"_s + window.section(u'-', 1) + u"'"_s)
                      .rows.value(0)
                      .value(0)
                      .toString();
            static const QRegularExpression from(
                u"\\bFROM\\s+(\\$\\$|##|@@)?(\\w+)"_s, QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch table = from.match(sql);
            plat::db::Connection &db = table.captured(1) == u"##" || table.captured(1) == u"@@"
                ? dm->SysConnection
                : dm->ADOConnection1;
            count = db.select(u"SELECT COUNT(*) FROM "_s + table.captured(2))
                        .rows.value(0)
                        .value(0)
                        .toLongLong();
        } catch (const std::exception &) {
            count = 0; // no such table: nothing to list
        }
        tableRows.insert(window, count);
        return count;
    }

    QHash<QString, qint64> tableRows;
    // What the last press showed, judged: one fault line each, none when it is sound.
    QStringList judgePress(const QString &where, const QString &pick, bool mustPick)
    {
        QStringList faults;
        for (const plat::RecordedMessage &box : recorder->recorded())
            faults << where + u": says \""_s + box.request.text + u'"';
        if (mustPick && recorder->prompts.isEmpty() && recorder->recorded().isEmpty())
            faults << where + u": the pick button opens nothing"_s;
        for (const PickRecorder::Prompt &prompt : std::as_const(recorder->prompts)) {
            if (prompt.caption != u"開窗查詢") {
                opened.insert(pick, prompt.caption); // the calendar, the phrases, the address dialog
                continue;
            }
            const QStringList lines = prompt.text.split(u"\r\n"_s);
            const QString window = lines.value(0).section(u' ', 1, 1);
            const qsizetype columns = lines.value(1).split(u'\t').size() - 1;
            const qsizetype rows = lines.size() - 2;
            opened.insert(pick, window);
            listed.insert(pick, rows);
            if (columns <= 0)
                faults << where + u": window "_s + window + u" has no columns"_s;
            else if (rows <= 0 && windowTableRows(window) > 0 && !kFilteredOutOnTheDemo.contains(pick))
                faults << where + u": window "_s + window + u" lists none of its table's "_s
                        + QString::number(windowTableRows(window)) + u" rows"_s;
        }
        return faults;
    }

    // Presses every pick of the form, which is editing or inserting.
    QStringList walkPicks(TfrmSingle &form, const QString &name)
    {
        QStringList faults;
        for (TztEditBase *edit : form.findChildren<TztEditBase *>()) {
            if (!edit->hasLookupButton())
                continue;
            const QString where = name + u' ' + edit->objectName();
            buttons.insert(where);
            layout::reveal(edit);
            layout::settle();
            if (edit->isReadOnly())
                readOnly.insert(where);
            if (!edit->isVisible() || edit->isReadOnly())
                continue;
            recorder->reset();
            recorder->picking = true;
            edit->lookupAction()->trigger();
            layout::settle();
            recorder->picking = false;
            faults += judgePress(where, where, true);
            ++pressed;
        }
        for (TztDBGrid *grid : form.findChildren<TztDBGrid *>()) {
            DatasetModel *model = grid->datasetModel();
            if (!grid->OnAOpenWinClick || model->rowCount() == 0)
                continue;
            layout::reveal(grid);
            layout::settle();
            for (int column = 0; column < model->columnCount(); ++column) {
                if (grid->isColumnHidden(column) || !model->fieldOf(column))
                    continue;
                for (const Qt::Key key : { Qt::Key_F2, Qt::Key_F3 }) {
                    grid->setCurrentIndex(model->index(0, column));
                    const QString pick
                        = name + u' ' + grid->objectName() + u'.' + model->fieldOf(column)->fieldName();
                    const QString where = pick + (key == Qt::Key_F2 ? u" F2"_s : u" F3"_s);
                    recorder->reset();
                    recorder->picking = true;
                    QTest::keyClick(grid, key);
                    layout::settle();
                    recorder->picking = false;
                    faults += judgePress(where, pick, false);
                    if (!recorder->prompts.isEmpty())
                        ++pressed;
                }
            }
        }
        return faults;
    }

    std::shared_ptr<PickRecorder> recorder = std::make_shared<PickRecorder>();
    // By "form control": its lookup window "MAIN-ITEM", or the dialog's caption; the rows a window listed.
    QHash<QString, QString> opened;
    QHash<QString, qsizetype> listed;
    QSet<QString> buttons, readOnly; // the edits with a pick button; those read-only as walked
    int pressed = 0;
};

TEST_F(PickWindowsTest, EveryPickOfEveryMaintenanceFormOpensWithItsRows)
{
    const std::shared_ptr<plat::MessageService> previous = plat::installMessageService(recorder);
    const auto restore = qScopeGuard([&] { plat::installMessageService(previous); });
    // A dialog that a pick shows on its own, not through the message service, is closed and named.
    QStringList modal;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            modal << dialog->windowTitle();
            dialog->close();
        }
    });
    closer.start(50);

    QStringList faults, walked;
    for (const QString &registered : FormRegistry::classNames()) {
        std::unique_ptr<TfrmBase> form(FormRegistry::construct(registered, nullptr));
        auto *single = qobject_cast<TfrmSingle *>(form.get());
        if (!single)
            continue;
        const QString className = QString::fromLatin1(form->metaObject()->className());
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        recorder->reset();
        form->FormCreate();
        if (form->Tag == -1) {
            faults << className + u": does not open"_s;
            continue;
        }
        form->show();
        layout::settle();
        if (single->btnQuery && single->btnQuery->isEnabled() && single->qryMaster.active()
            && single->qryMaster.isEmpty())
            single->btnQuery->trigger(); // every row: the query's fields left empty
        // A record that 修改 takes, with lines in the grids that have picks, when the demo data has one.
        const auto unfit = [&form, single] {
            int count
                = single->btnEdit && single->btnEdit->isVisible() && single->btnEdit->isEnabled() ? 0 : 100;
            for (const TztDBGrid *grid : form->findChildren<TztDBGrid *>())
                count += grid->OnAOpenWinClick && grid->datasetModel()->rowCount() == 0 ? 1 : 0;
            return count;
        };
        if (single->qryMaster.active() && unfit() > 0) {
            int least = unfit(), best = 0, at = 0;
            for (single->qryMaster.first(); !single->qryMaster.eof(); single->qryMaster.next(), ++at)
                if (const int count = unfit(); count < least)
                    std::tie(least, best) = std::pair { count, at };
            single->qryMaster.first();
            for (int i = 0; i < best; ++i)
                single->qryMaster.next();
        }
        // 修改, else 新增; a form that offers neither is walked as it browses.
        for (QAction *open : { single->btnEdit, single->btnInsert })
            if (single->MyState == TfrmSingle::msBrowse && open && open->isVisible() && open->isEnabled())
                open->trigger();
        layout::settle();
        walked << className + (single->MyState == TfrmSingle::msBrowse ? u"(browsing)"_s : QString());
        faults += walkPicks(*single, className);
        if (single->MyState != TfrmSingle::msBrowse)
            single->btnCancel->trigger();
        layout::settle();
        form->hide();
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    closer.stop();
    EXPECT_EQ(faults, QStringList());
    EXPECT_EQ(modal, QStringList()) << "picks show their windows through the message service";
    // What the Parts give the picks mended here.
    const QList<std::pair<QString, QString>> parts {
        { u"TfrmPOSPI24 MC005"_s, u"CMSMR-W01"_s }, // of kind "3", as its check
        { u"TfrmPOSPI24 MC038"_s, u"CMSMQ-W02"_s }, // of kind "23", as its check
        { u"TfrmPOSPI24 MC039"_s, u"CMSMQ-W02"_s }, // of kind "24", as its check
        { u"TfrmCMSPI14 MA007"_s, u"地址輸入法"_s },
        { u"TfrmCMSPI14 MA008"_s, u"地址輸入法"_s },
        { u"TfrmCMSPI14 MA011"_s, u"地址輸入法"_s },
        { u"TfrmCMSPI14 MA012"_s, u"地址輸入法"_s },
        { u"TfrmTAXPI86 edTA005"_s, u"CMSMK-W01"_s },
        { u"TfrmTAXPI86 edTA006"_s, u"CMSMB-W01"_s },
        { u"TfrmTAXPI86 edTA009"_s, u"CMSMF-W01"_s },
        { u"TfrmCOPPI01 edMA058"_s, QString() }, // no pick button
        { u"TfrmCOPPI01 edMA062"_s, QString() },
        { u"TfrmCMSPI14 MA002"_s, u"PHRASE-W01"_s },
        { u"TfrmCMSPI14 MA009"_s, u"PHRASE-W01"_s },
        { u"TfrmCOPPI01 edMA016"_s, u"CMSMK-W01"_s },
        { u"TfrmCOPPI01 edMA085"_s, u"CMSMK-W01"_s },
    };
    for (const auto &[pick, window] : parts) {
        if (window.isEmpty()) {
            EXPECT_FALSE(buttons.contains(pick)) << pick.toStdString() << " shows a pick button";
        } else if (!readOnly.contains(pick)) { // a form walked as it browses may keep its fields read-only
            EXPECT_EQ(opened.value(pick), window) << pick.toStdString();
        }
    }
    // The demo's phrases, salesmen and customer classifications are listed.
    for (const QString &pick : { u"TfrmCMSPI14 MA002"_s, u"TfrmCMSPI14 MA009"_s, u"TfrmCOPPI01 edMA016"_s,
             u"TfrmCOPPI01 edMA085"_s, u"TfrmCOPPI01 edMA017"_s, u"TfrmCOPPI01 edMA019"_s,
             u"TfrmCOPPI01 edMA076"_s, u"TfrmCOPPI01 edMA077"_s, u"TfrmCOPPI01 edMA078"_s })
        EXPECT_GT(listed.value(pick), 0) << pick.toStdString();
    EXPECT_GT(walked.size(), 30);
    EXPECT_GT(pressed, 100);
}

} // namespace
} // namespace qntest
