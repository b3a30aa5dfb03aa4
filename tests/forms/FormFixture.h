// Shared pieces of the form tests: a condition control, a batch job over a
// small source table, a stand-in main window, and the data module fixture.
#pragma once
#include "data/DataModuleFixture.h"

#include "core/CallWork.h"
#include "forms/MainFormDispatch.h"
#include "forms/frmBatch.h"
#include "platform/Errors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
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
        if (m_kind == u"TztComboBox")
            m_index = v.toInt() - 1;
        else if (m_kind == u"TztCheckBox")
            m_checked = v == u"Y";
        else if (m_kind == u"TZTRange") {
            const qsizetype at = v.indexOf(u"～"_s);
            m_from = at < 0 ? v : v.left(at);
            m_to = at < 0 ? QString() : v.mid(at + 1);
        } else if (m_kind == u"TztMultiSelect")
            m_chosen = v.isEmpty() ? QStringList() : v.split(u',');
        else
            setText(v);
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

// A job over JOBSRC that copies each row's ID into JOBDONE; the row failOn fails
// after its insert, so its insert must be rolled back.
class TfrmJOBT01 : public TfrmBatch {
    Q_OBJECT
public:
    TfrmJOBT01(QWidget *parent, TdmBase *xDm) : TfrmBatch(parent, xDm)
    {
        sp01 = new TestCondition(ts01, u"sp01"_s, u"TZTRange"_s, u"代號"_s);
        conditionLayout()->addWidget(sp01);
        setWindowTitle(u"測試批次(JOBT01)"_s);
        IsReBuildSQL = false;
    }
    void MakeMainSQL() override
    {
        TfrmBatch::MakeMainSQL();
        calls << u"MakeMainSQL"_s;
        if (freeRoute) {
            FHaveMainSQL = false;
            return;
        }
        if (noSql)
            return;
        qryMain.setSQL(u"SELECT ID FROM $$JOBSRC WHERE ID>=:A AND ID<=:B ORDER BY ID"_s);
        qryMain.paramByName(u"A"_s).setAsString(sp01->valueA().isEmpty() ? u" "_s : sp01->valueA());
        qryMain.paramByName(u"B"_s).setAsString(sp01->valueB().isEmpty() ? u"ZZZ"_s : sp01->valueB());
    }
    void OnBatchEnter() override
    {
        TfrmBatch::OnBatchEnter();
        calls << u"OnBatchEnter"_s;
    }
    void OnBatchExit() override { calls << u"OnBatchExit"_s; }
    bool BeforeOneBatch() override
    {
        calls << u"Before "_s + id();
        return TfrmBatch::BeforeOneBatch() && id() != skip;
    }
    void DoOneBatch() override
    {
        calls << u"Do "_s + id();
        JustDoSQL(&qryTemp, u"INSERT INTO JOBDONE (ID) VALUES (:ID)"_s, QVariantList { id() }, 0, true);
        if (id() == failOn)
            throw plat::Error(u"boom "_s + id());
        if (id() == stopAt)
            RequestStop();
    }
    void AfterOneBatch() override { calls << u"After "_s + id(); }
    void FreeBatch() override
    {
        calls << u"FreeBatch"_s;
        JustDoSQL(&qryTemp, u"INSERT INTO JOBDONE (ID) VALUES ('FREE')"_s, QVariantList {}, 0, true);
        if (throwInFree)
            throw plat::Error(u"free failed"_s);
    }
    QString id() const { return qryMain.fieldByName(u"ID"_s).asString(); }

    TestCondition *sp01 = nullptr;
    QStringList calls;
    QString failOn, skip, stopAt;
    bool freeRoute = false, noSql = false, throwInFree = false;
};

// The main window's dispatch for the tests: opens JOBT01, shown on screen or run
// through its first showing without a screen.
class StandInMain : public QObject, public MainFormDispatch {
public:
    explicit StandInMain(TdmBase *xDm) : dm(xDm) { }
    bool MyShowChild(const QString &xCaption, bool) override
    {
        captions << xCaption;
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
};

class FormFixture : public DataModuleFixture {
protected:
    QStringList systemTables() const override
    {
        return DataModuleFixture::systemTables() + QStringList { u"ADMMB"_s, u"SYSKA"_s };
    }
    QStringList companyTables() const override
    {
        return DataModuleFixture::companyTables() + QStringList { u"ADMMG"_s };
    }
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        glb.glb.IniFile = root.path() + u"/install/BIN/VAZEDADAZOV2.INI"_s;
        dm->FUserID = u"U1"_s;
        dm->ADOConnection1.execute(u"CREATE TABLE JOBSRC (ID varchar(10) NOT NULL PRIMARY KEY)"_s);
        dm->ADOConnection1.execute(u"CREATE TABLE JOBDONE (ID varchar(10) NOT NULL PRIMARY KEY)"_s);
        for (const QString &id : { u"A"_s, u"B"_s, u"C"_s })
            dm->ADOConnection1.execute(u"INSERT INTO JOBSRC (ID) VALUES ('"_s + id + u"')"_s);
        ClearCallWork(CallWork);
        CallWork->isCallOtherWork = false;
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm->MyMainForm = nullptr;
        DataModuleFixture::TearDown();
    }
    // The values of one column of a statement's rows.
    QStringList column(const QString &sql)
    {
        QStringList values;
        EXPECT_TRUE(dm->JustDoSQL(&dm->Query1, sql, QVariantList {}, 0, false, false)) << sql.toStdString();
        for (dm->Query1.first(); !dm->Query1.eof(); dm->Query1.next())
            values << dm->Query1.field(0)->asString();
        dm->Query1.close();
        return values;
    }
    std::unique_ptr<TfrmJOBT01> job()
    {
        auto form = std::unique_ptr<TfrmJOBT01>(CreateForm<TfrmJOBT01>(nullptr, dm.get()));
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        return form;
    }
    QStringList resultLines(const TfrmBase &form) { return form.resultText().split(u'\n'); }
};

} // namespace qntest
