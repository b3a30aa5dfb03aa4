// Menu texts (personal menus, the menus of DRVSC, the ERP menu file): one node
// per line, each leading tab or blank one level deeper; the first line is the root.
#pragma once
#include "qn_export.h"

#include <QList>
#include <QString>

struct QN_UI_EXPORT MenuNode {
    QString text;
    QList<MenuNode> children;
};

// The tree of the first line. Lines without indentation after the first start
// trees of their own, which are not kept; a line is at most one level deeper
// than the one before it. Empty lines are skipped. No root: an empty node.
QN_UI_EXPORT MenuNode ParseMenuText(const QString &text);
