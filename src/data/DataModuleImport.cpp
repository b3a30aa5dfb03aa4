// Data import and export.
#include "data/dmBase.h"

#include "core/Global.h"
#include "core/RestReturn.h"
#include "core/TextUtils.h"
#include "platform/Clock.h"
#include "platform/Errors.h"

#include <QTime>

using namespace Qt::StringLiterals;

namespace {

// The time since start as "hh:mm:ss".
QString elapsedSince(const QDateTime &start)
{
    return QTime(0, 0).addMSecs(int(start.msecsTo(plat::now()))).toString(u"hh:mm:ss"_s);
}

QString QuotedStr(const QString &text)
{
    return u'\'' + QString(text).replace(u"'"_s, u"''"_s) + u'\'';
}

bool isNumeric(plat::db::FieldType type)
{
    using plat::db::FieldType;
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return true;
    default:
        return false;
    }
}

// Every source field that the target has with the same type, value and null alike.
void copyFields(const TDataSet &source, TDataSet &target)
{
    for (plat::db::Field *field : source.fields()) {
        plat::db::Field *to = target.findField(field->fieldName());
        if (to && to->dataType() == field->dataType())
            to->setValue(field->value());
    }
}

// The table the target writes to: its update table, else the name the caller gives.
QString targetTable(const TDataSet &target, const QString &xTable)
{
    return target.updateTable.isEmpty() ? xTable : target.updateTable;
}

} // namespace

bool TdmBase::DoImportTable(TADOConnection *BatchConnect, TDataSet *tblSource, TDataSet *tblMaster,
    const QString &xTable, const QString &xTableName, QStringList &xResult, bool xChkRollback, bool xOnlyAdd)
{
    SQLSelect.clear();
    CursorWait();
    bool result = false;
    try {
        const QStringList keys = BatchConnect->primaryKey(targetTable(*tblMaster, xTable));
        // Without a primary key no row could be found again: refuse the import.
        if (keys.isEmpty())
            throw plat::Error(xTable + u" has no primary key"_s);
        const QString keyFields = keys.join(u';');
        if (xChkRollback)
            BatchConnect->beginTrans();
        const QDateTime start = plat::now();
        int count = 0, added = 0;
        for (tblSource->first(); !tblSource->eof(); tblSource->next()) {
            ++count;
            if (!tblMaster->locate(keyFields, tblSource->fieldValues(keyFields))) {
                tblMaster->append();
                copyFields(*tblSource, *tblMaster);
                tblMaster->post();
                ++added;
            } else if (!xOnlyAdd) {
                tblMaster->edit();
                copyFields(*tblSource, *tblMaster);
                tblMaster->post();
            }
        }
        if (xChkRollback)
            BatchConnect->commitTrans();
        xResult.append(xTable + u' ' + xTableName + u"來源筆數:"_s + QString::number(count) + u"  新增筆數:"_s
            + QString::number(added) + u" 耗時:"_s + elapsedSince(start));
        result = true;
    } catch (const std::exception &e) {
        if (tblMaster->state() == plat::db::DataSetState::Edit || tblMaster->state() == plat::db::DataSetState::Insert)
            tblMaster->cancel();
        if (xChkRollback) {
            if (BatchConnect->inTransaction())
                BatchConnect->rollbackTrans();
            xResult.append(xTable + u' ' + xTableName + u"匯入失敗.(Rollback)"_s + plat::errorText(e));
        } else {
            xResult.append(xTable + u' ' + xTableName + u"匯入失敗.部份匯入."_s + plat::errorText(e));
        }
    }
    CursorDefault();
    return result;
}

bool TdmBase::DoImportTableInsert(TADOConnection *, TDataSet *tblSource, TDataSet *tblMaster,
    const QString &xTable, const QString &, QStringList &xResult, bool, bool)
{
    if (tblMaster->fieldCount() != tblSource->fieldCount()) {
        xResult.append(u"XXX 來源與目的欄位數不一樣.停止匯入."_s);
        return false;
    }
    QStringList columns, params;
    for (plat::db::Field *field : tblSource->fields())
        if (tblMaster->findField(field->fieldName())) {
            columns.append(field->fieldName());
            params.append(u':' + field->fieldName());
        }
    const QString sql = u"INSERT "_s + targetTable(*tblMaster, xTable) + u'(' + columns.join(u',') + u") VALUES("_s
        + params.join(u',') + u')';
    Insert1.close();
    Insert1.setSQL(sql);
    const QDateTime start = plat::now();
    CursorWait();
    int imported = 0, failed = 0;
    auto summary = [&] {
        xResult.append(u"    "_s + xTable + u" 耗時:"_s + elapsedSince(start) + u"匯入成功:"_s
            + QString::number(imported) + u"匯入失敗:"_s + QString::number(failed));
    };
    try {
        for (tblSource->first(); !tblSource->eof(); tblSource->next()) {
            QVariantList values;
            for (plat::db::Field *field : tblSource->fields())
                values.append(field->value());
            if (RunSQL(&Insert1, values, 0, true)) {
                ++imported;
            } else {
                ++failed;
                xResult.append(sql);
            }
        }
    } catch (...) {
        summary();
        CursorDefault();
        throw;
    }
    summary();
    CursorDefault();
    return true;
}

bool TdmBase::DoADOImportGP(
    const QString &xTable, TDataSet *tblSource, TDataSet *qryMaster, TADOQuery *MyInsert, QStringList &meResult)
{
    if (!tblSource->active()) {
        ShowMessage(u"來源資料未開啟"_s);
        return true;
    }
    if (!qryMaster->active()) {
        ShowMessage(u"目的資料(qryMaster頁的資料)未開啟"_s);
        return true;
    }
    if (tblSource->fieldCount() != qryMaster->fieldCount()
        && MessageDlg(u"來源與目的欄位數不一樣.是否匯入?"_s, plat::DialogType::Confirmation,
               { plat::mrOk, plat::mrCancel }, 0)
            != plat::mrOk)
        return true;
    int imported = 0, failed = 0;
    bool result = true;
    const QDateTime start = plat::now();
    CursorWait();
    meResult.clear();
    auto summary = [&] {
        ShowMessage(u"耗時:"_s + elapsedSince(start) + u"匯入成功:"_s + QString::number(imported) + u"匯入失敗:"_s
            + QString::number(failed));
        CursorDefault();
    };
    try {
        for (tblSource->first(); !tblSource->eof(); tblSource->next()) {
            QStringList columns, values;
            for (plat::db::Field *field : tblSource->fields()) {
                if (field->readOnly || field->fieldKind() != plat::db::FieldKind::Data)
                    continue;
                if (!qryMaster->active()) {
                    qryMaster->open();
                    meResult.append(u"目的TABLE未active"_s);
                }
                plat::db::Field *to = qryMaster->findField(field->fieldName());
                if (!to)
                    continue;
                QString value = field->asString();
                if (field->isNull() && isNumeric(to->dataType()))
                    value = u"0"_s;
                columns.append(to->fieldName());
                values.append(QuotedStr(value));
            }
            const QString sql = u"INSERT "_s + xTable + u'(' + columns.join(u',') + u") VALUES("_s
                + values.join(u',') + u')';
            try {
                PrepareSQL(MyInsert, sql, false);
            } catch (...) {
                ++failed;
                meResult.append(sql);
                continue;
            }
            result = RunSQL(MyInsert, QVariant(), 0, false);
            if (result) {
                ++imported;
            } else {
                ++failed;
                meResult.append(Glb->runSqlError);
            }
        }
    } catch (...) {
        summary();
        throw;
    }
    summary();
    return result;
}

bool TdmBase::DoDataSet2Flex(TDataSet *, TFlexCelImport *, const QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::DoDataSet2Flex"_s);
}

bool TdmBase::query2Excel(const QString &, const QString &, const QVariant &, const QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::query2Excel"_s);
}

bool TdmBase::Flexcel_OpenCSV(
    TFlexCelImport *, const QString &, QChar, const QList<TColumnImportType> &, const QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::Flexcel_OpenCSV"_s);
}

void TdmBase::DoExcelReport(const QString &, const QString &, QObject *, bool, bool, bool)
{
    plat::notBuiltYet(u"TdmBase::DoExcelReport"_s);
}

bool TdmBase::Query2JSON(const QString &xSQL, QString &xContent)
{
    xContent = u"[]"_s;
    try {
        PrepareSQL(&Query1, xSQL, true);
        RunSQL(&Query1, QVariant(), 0, true);
        if (Query1.active() && !Query1.isEmpty())
            xContent = DataSetToJson(&Query1);
        return true;
    } catch (...) {
        return false;
    }
}
