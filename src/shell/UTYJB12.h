// The form of the database backup (UTYJB12Job).
#pragma once
#include "forms/frmBatch.h"

class TztCheckBox;
class TztDBEdit;

class QN_UI_EXPORT TfrmUTYJB12 : public TfrmBatch {
    Q_OBJECT
public:
    explicit TfrmUTYJB12(QWidget *parent = nullptr, TdmBase *xDm = nullptr);
    ~TfrmUTYJB12() override;

    // ----- condition controls
    TztDBEdit *edPath = nullptr; // the folder as seen from the server's host
    TztCheckBox *chkSYSDB = nullptr, *chkDB = nullptr, *chkCompress = nullptr;
    TztDBEdit *edSYSDB = nullptr, *edDB = nullptr; // file names
    TztDBEdit *edGroup = nullptr; // file group; blank: all
    TztDBEdit *edProductversion = nullptr, *edProductlevel = nullptr, *edEdition = nullptr;

    bool Init() override;
};
