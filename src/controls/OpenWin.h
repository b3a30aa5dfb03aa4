// The lookup window over the OpenWin definitions.
#pragma once
#include "qn_export.h"

#include <QString>
#include <QVariant>

class QListWidget;

// Shows the lookup window of OpenWin row xMain/xID (TYPE 'W') with the positional
// parameter values xOpt; true when the user chose, with the chosen rows in xReturn:
// a list of rows, each [count, value 1, value 2, ...] of the return columns. With a
// target list the chosen first values are also added to it. x3Tier: through the
// application server (ShowTierWin).
QN_UI_EXPORT bool ShowOpenWin(const QString &xMain, const QString &xID, const QVariant &xOpt, bool xAutoSearch,
    QListWidget *xList, bool x3Tier, bool xMulti, QVariant &xReturn);
QN_UI_EXPORT bool ShowTierWin(const QString &xMain, const QString &xID, const QVariant &xOpt, QListWidget *xList,
    bool xMulti, QVariant &xReturn);
