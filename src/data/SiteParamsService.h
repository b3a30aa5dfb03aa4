// Site parameters (CMSKB), the common parameters (CMSMA) and document types
// (CMSMQ). Every statement runs on a query of its own on the company connection.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QString>
#include <functional>

class DataContext;

class QN_CORE_EXPORT SiteParamsService {
public:
    // What the data module does for the topic.
    struct Hooks {
        // The audit columns of a row being added or edited (TdmBase.DefaultManagerField).
        std::function<void(TDataSet *)> defaultManagerField;
        // Creates a missing company table (TdmBase.isCheckAndCreateTable).
        std::function<void(const QString &)> createTable;
        // The message box (TdmBase.ShowMessage).
        std::function<void(const QString &)> showMessage;
    };

    SiteParamsService(const DataContext &context, Hooks hooks);

    // The statement of getCMSMQ.
    static const QString CMSMQSelect;

    QString DoGetCMSKB(const QString &xID, const QString &xValue, const QString &xType, const QString &xPS);
    bool DoSetCMSKB(const QString &xID, const QString &xValue, const QString &xType, const QString &xPS);
    void GetAllCMSKB();
    bool GetCMSMA();
    QString getCMSMQ(const QString &xFieldName, const QString &xMQ001);

private:
    const DataContext &FContext;
    Hooks FHooks;
};
