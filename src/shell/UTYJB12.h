// Full backups of the system and the company database with the server's own
// backup statement, into files in a folder of the database server's host.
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
    void MakeMainSQL() override;
    void OnBatchEnter() override;
    // The file names for the current date and time.
    void initPath();
    // The backup statement of the conditions: database and file as parameters.
    QString BackupSQL() const;

private:
    void buildControls();
    void readServerVersion();
    void backupDatabase(const QString &xDBName, const QString &xFileName);
};
