// The forms of the answers to partners' exchange messages (TAXZB02Job): one
// form class per program code, the same conditions.
#pragma once
#include "mig/forms/MigBatch.h"

// Shared body of the six forms below; only those are registered, as this constructor has no
// default for the program code.
class QN_UI_EXPORT TfrmTAXZB02 : public TfrmMigBatch {
    Q_OBJECT
public:
    // xCode goes to the job unchanged and does not affect the controls, which are the same for
    // every code.
    TfrmTAXZB02(QWidget *parent, TdmBase *xDm, const QString &xCode);

    // Its lookup is set to entry "W01" of TAXWC.
    TZTRange *rgWC001 = nullptr; // "選擇發票號碼"
    TZTRange *rgDate = nullptr; // "開立發票日期"
};

// Exists to give code "TAXPB94" a form class of its own; the remaining classes follow the same
// pattern.
class QN_UI_EXPORT TfrmTAXPB94 : public TfrmTAXZB02 {
    Q_OBJECT
public:
    explicit TfrmTAXPB94(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};

class QN_UI_EXPORT TfrmTAXPB109 : public TfrmTAXZB02 {
    Q_OBJECT
public:
    explicit TfrmTAXPB109(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};

class QN_UI_EXPORT TfrmTAXPB120 : public TfrmTAXZB02 {
    Q_OBJECT
public:
    explicit TfrmTAXPB120(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};

class QN_UI_EXPORT TfrmTAXPB124 : public TfrmTAXZB02 {
    Q_OBJECT
public:
    explicit TfrmTAXPB124(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};

class QN_UI_EXPORT TfrmTAXPB131 : public TfrmTAXZB02 {
    Q_OBJECT
public:
    explicit TfrmTAXPB131(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};

class QN_UI_EXPORT TfrmTAXPB133 : public TfrmTAXZB02 {
    Q_OBJECT
public:
    explicit TfrmTAXPB133(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};
