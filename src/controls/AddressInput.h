// The address dialog.
#pragma once
#include "qn_export.h"

#include <QDialog>
#include <QString>
#include <memory>

class QLineEdit;
class QListWidget;
namespace plat::db {
class Connection;
}

// "地址輸入法": pick lists of the cities, their areas and the areas' roads of
// SYSZIPCODE; a pick writes the address so far and its zip code into the edits.
class QN_UI_EXPORT TfrmAddressInput : public QDialog {
public:
    // Raises plat::db::DbError when the connection or the cities cannot be read.
    TfrmAddressInput(const QString &Address, const QString &Zip, const QString &ConnectionString,
        QWidget *parent = nullptr);
    ~TfrmAddressInput() override;

    QListWidget *lstCity;
    QListWidget *lstArea;
    QListWidget *lstRoad;
    QLineEdit *edAddress;
    QLineEdit *edZip;

private:
    void cityChosen();
    void areaChosen();
    void roadChosen();
    std::unique_ptr<plat::db::Connection> m_connection;
};

// True with the edited address and zip code on OK. Headless: two input boxes,
// the address and then the zip code (either cancelled: false).
QN_UI_EXPORT bool ShowAddressInput(QString &Address, QString &Zip, const QString &ConnectionString);
