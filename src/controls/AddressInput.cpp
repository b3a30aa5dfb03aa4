/*
 * Lets the user compose a postal address by narrowing the SYSZIPCODE table from city to area to
 * road, with two edit fields that can also be typed into freely. Choosing a row in one list
 * queries the rows of the next and rewrites the address from the names chosen so far.
 * ShowAddressInput is the entry point: it runs the dialog, or two plain text prompts when the
 * message service is not interactive, and changes the caller's strings only on acceptance.
 */
#include "controls/AddressInput.h"

#include "controls/ZtControls.h"
#include "core/Global.h"
#include "core/Messages.h"
#include "platform/MessageService.h"
#include "platform/db/Connection.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString AddressCaption = u"地址輸入法"_s;

// Wraps a name for a "?" in the queries, so that it is bound as a value and never becomes part of
// the SQL text.
plat::db::BoundValue text(const QString &value)
{
    return { plat::db::FieldType::String, 0, value };
}

// Rows of (name, smallest zip, largest zip), ordered by zip code.
void fill(QListWidget *list, const plat::db::Rows &rows)
{
    list->clear();
    for (const QVariantList &row : rows.rows) {
        // Constructing the item with the list as parent appends it and gives the list ownership,
        // so clear() deletes it later.
        auto *item = new QListWidgetItem(row.value(0).toString().trimmed(), list);
        // Equal ends mean a single code: a row with 100 and 100 stores "100", one with 100 and 116
        // stores an empty string, which areaChosen and roadChosen take as no zip to fill in.
        const QString low = row.value(1).toString().trimmed(), high = row.value(2).toString().trimmed();
        // A name with one zip code carries it.
        item->setData(Qt::UserRole, low == high ? low : QString());
    }
}

} // namespace

// Throws DbError if the connection or the first query fails, so a caller must be ready for that
// before it has a dialog.
TfrmAddressInput::TfrmAddressInput(
    const QString &Address, const QString &Zip, const QString &ConnectionString, QWidget *parent)
    : QDialog(parent), m_connection(std::make_unique<plat::db::Connection>(ConnectionString))
{
    setWindowTitle(AddressCaption);
    lstCity = new QListWidget(this);
    lstArea = new QListWidget(this);
    lstRoad = new QListWidget(this);
    edAddress = new QLineEdit(Address, this);
    edZip = new QLineEdit(Zip, this);
    // Set after the text, so a longer Zip passed in is cut to its first 6 characters.
    edZip->setMaxLength(6);

    auto *lists = new QGridLayout;
    const QStringList titles = { LangText(u"縣市"_s, u"City"_s), LangText(u"鄉鎮市區"_s, u"Area"_s),
        LangText(u"路名"_s, u"Road"_s) };
    // Same order as the titles, since the loop pairs both by index.
    const QList<QListWidget *> widgets = { lstCity, lstArea, lstRoad };
    for (int i = 0; i < 3; ++i) {
        lists->addWidget(new QLabel(titles.at(i), this), 0, i);
        lists->addWidget(widgets.at(i), 1, i);
        widgets.at(i)->setMinimumHeight(220);
    }
    lists->setColumnStretch(0, 2);
    lists->setColumnStretch(1, 2);
    lists->setColumnStretch(2, 3);
    auto *edits = new QFormLayout;
    edits->addRow(LangText(u"郵遞區號"_s, u"Zip code"_s), edZip);
    edits->addRow(LangText(u"地址"_s, u"Address"_s), edAddress);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(LangText(u"確定"_s, u"OK"_s), QDialogButtonBox::AcceptRole);
    buttons->addButton(LangText(u"取消"_s, u"Cancel"_s), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(edits);
    layout->addWidget(buttons);
    resize(560, 420);

    connect(lstCity, &QListWidget::currentRowChanged, this, [this] { cityChosen(); });
    connect(lstArea, &QListWidget::currentRowChanged, this, [this] { areaChosen(); });
    connect(lstRoad, &QListWidget::currentRowChanged, this, [this] { roadChosen(); });

    m_connection->open();
    fill(lstCity,
        m_connection->select(
            u"SELECT CITY,MIN(ZIPCODE),MAX(ZIPCODE) FROM SYSZIPCODE GROUP BY CITY ORDER BY MIN(ZIPCODE),CITY"_s));
}

TfrmAddressInput::~TfrmAddressInput() = default;

void TfrmAddressInput::cityChosen()
{
    // The roads belong to the area chosen before and must not outlive it.
    lstRoad->clear();
    const QListWidgetItem *city = lstCity->currentItem();
    if (!city) {
        lstArea->clear();
        return;
    }
    fill(lstArea,
        m_connection->select(u"SELECT AREA,MIN(ZIPCODE),MAX(ZIPCODE) FROM SYSZIPCODE WHERE CITY=? "
                             u"GROUP BY AREA ORDER BY MIN(ZIPCODE),AREA"_s,
            { text(city->text()) }));
    // Replaces the whole text, typed parts included; until a row is chosen the caller's address
    // stays.
    edAddress->setText(city->text());
}

void TfrmAddressInput::areaChosen()
{
    const QListWidgetItem *city = lstCity->currentItem();
    const QListWidgetItem *area = lstArea->currentItem();
    if (!city || !area) {
        lstRoad->clear();
        return;
    }
    fill(lstRoad,
        m_connection->select(u"SELECT ROAD,MIN(ZIPCODE),MAX(ZIPCODE) FROM SYSZIPCODE WHERE CITY=? AND AREA=? "
                             u"GROUP BY ROAD ORDER BY MIN(ZIPCODE),ROAD"_s,
            { text(city->text()), text(area->text()) }));
    edAddress->setText(city->text() + area->text());
    // Without a single code for the area, edZip is left alone and a road may still supply one.
    if (const QString zip = area->data(Qt::UserRole).toString(); !zip.isEmpty())
        edZip->setText(zip);
}

void TfrmAddressInput::roadChosen()
{
    const QListWidgetItem *city = lstCity->currentItem();
    const QListWidgetItem *area = lstArea->currentItem();
    const QListWidgetItem *road = lstRoad->currentItem();
    if (!city || !area || !road)
        return;
    edAddress->setText(city->text() + area->text() + road->text());
    if (const QString zip = road->data(Qt::UserRole).toString(); !zip.isEmpty())
        edZip->setText(zip);
    edAddress->setFocus();
    // Puts the cursor at the end without selecting, so further typing extends the address instead
    // of replacing it.
    edAddress->end(false);
}

bool ShowAddressInput(QString &Address, QString &Zip, const QString &ConnectionString)
{
    if (!plat::messages().interactive()) {
        // The prompts work on copies: cancelling the second one must not leave the caller with a
        // new address and the old zip.
        QString address = Address, zip = Zip;
        if (!plat::messages().input(AddressCaption, LangText(u"地址"_s, u"Address"_s), address)
            || !plat::messages().input(AddressCaption, LangText(u"郵遞區號"_s, u"Zip code"_s), zip))
            return false;
        Address = address;
        Zip = zip;
        return true;
    }
    // Declared outside the try because the dialog must live on through exec() and the reading of
    // its fields.
    std::unique_ptr<TfrmAddressInput> dialog;
    try {
        dialog = std::make_unique<TfrmAddressInput>(
            Address, Zip, ConnectionString, QApplication::activeWindow());
    } catch (const plat::db::DbError &e) {
        plat::MessageRequest request;
        request.type = plat::DialogType::Error;
        request.text = e.message();
        plat::messages().show(request);
        return false;
    }
    if (dialog->exec() != QDialog::Accepted)
        return false;
    Address = dialog->edAddress->text();
    Zip = dialog->edZip->text();
    return true;
}
