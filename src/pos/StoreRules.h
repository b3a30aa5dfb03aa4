// The rules of the store master (POSMC) without widgets: the defaults of a new
// store, the online-shop check, the lookups of the coded fields, the masked
// secrets and the terminals' call condition.
#pragma once
#include "qn_export.h"

#include "core/DbTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QN_CORE_EXPORT StoreRules {
public:
    // The defaults of a new store.
    static void Defaults(TDataSet &xMaster);
    // " 不可空白" after the caption of MC006 for an online shop without customer ("" when it may be saved).
    static QString OnlineShopRefusal(const TDataSet &xMaster);

    // A coded field's check: name, type, the parameter values around the field's
    // value, and the column that takes the looked-up name ("" for none).
    struct FieldCheck {
        QString field, checkName, checkType;
        QString before, after; // a fixed value before or after the field's value
        QString nameInto;
        QVariantList Values(const QString &xValue) const;
    };
    static const QList<FieldCheck> &FieldChecks();

    // The columns entered and shown masked.
    static const QStringList &SecretFields();
    // Hides the secrets from every listing and upper-cases the manager password as it is entered.
    static void BindSecrets(TDataSet &xMaster);

    // The customers that see the panel of forecast, banks, merchant and franchise.
    static bool ShowsOxarPanel(const QString &xCustomID);
    // The condition the terminal program opens with.
    static QString TerminalCondition(const QString &xStore);

    static const QString kRequired;
};
