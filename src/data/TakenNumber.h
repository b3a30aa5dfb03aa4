// A new document's number is drawn when its type or date is entered; another
// user may save a document under that number first. The save then draws the
// next number inside its own transaction and keeps the document under it.
#pragma once
#include "qn_export.h"

#include "core/DbTypes.h"

#include <QString>

class TdmBase;

// Whether a row of xTable holds the header's key (xKeys, "TG001,TG002"); false
// also when it cannot be read.
QN_CORE_EXPORT bool HeaderKeyTaken(
    TdmBase &xDm, TDataSet &xMaster, const QString &xTable, const QString &xKeys);

// When a row of xTable already holds the header's key (xKeys, "TG001,TG002"),
// draws the next number for the header's other keys and xDate, as at field
// entry, and puts it into the header's xNumberField. The new number; empty when
// the key is free or no other number could be drawn.
QN_CORE_EXPORT QString RedrawTakenNumber(TdmBase &xDm, TDataSet &xMaster, const QString &xTable,
    const QString &xKeys, const QString &xNumberField, const QString &xDate, const QString &xDBName);
