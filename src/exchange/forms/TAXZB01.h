// The forms of the receive jobs told apart only by their program code
// (TAXZB01Job): TAXPB125 to TAXPB130 and TAXPB134.
#pragma once
#include "exchange/forms/ReceiveBatch.h"

// Shared body of the receive forms. It is not registered itself: its constructor needs a program
// code, which the derived classes supply.
class QN_UI_EXPORT TfrmTAXZB01 : public TfrmReceiveBatch {
    Q_OBJECT
public:
    TfrmTAXZB01(QWidget *parent, TdmBase *xDm, const QString &xCode);

    // Made by the constructor on the condition page; the code decides the value it is set up with.
    TztCheckBox *chkUpdateTAXMC = nullptr;
};

// Differs from its siblings only in the code its constructor passes on, which reaches both the
// switches and the job.
class QN_UI_EXPORT TfrmTAXPB125 : public TfrmTAXZB01 {
    Q_OBJECT
public:
    explicit TfrmTAXPB125(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};

class QN_UI_EXPORT TfrmTAXPB126 : public TfrmTAXZB01 {
    Q_OBJECT
public:
    explicit TfrmTAXPB126(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};

class QN_UI_EXPORT TfrmTAXPB127 : public TfrmTAXZB01 {
    Q_OBJECT
public:
    explicit TfrmTAXPB127(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};

class QN_UI_EXPORT TfrmTAXPB128 : public TfrmTAXZB01 {
    Q_OBJECT
public:
    explicit TfrmTAXPB128(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};

class QN_UI_EXPORT TfrmTAXPB129 : public TfrmTAXZB01 {
    Q_OBJECT
public:
    explicit TfrmTAXPB129(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};

class QN_UI_EXPORT TfrmTAXPB130 : public TfrmTAXZB01 {
    Q_OBJECT
public:
    explicit TfrmTAXPB130(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};

// The one code the base constructor treats differently: chkUPDATE is hidden here.
class QN_UI_EXPORT TfrmTAXPB134 : public TfrmTAXZB01 {
    Q_OBJECT
public:
    explicit TfrmTAXPB134(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
};
