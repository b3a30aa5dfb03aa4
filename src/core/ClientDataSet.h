// The client dataset of the forms and the data module (TztClientDataSet). In
// place of the application server's provider it runs its SQL on the connection
// it is given (the company connection in the program) and writes its cached
// changes back to AUniqueTable by AUniqueKeys through the same connection.
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QN_CORE_EXPORT TztClientDataSet : public plat::db::Dataset {
public:
    TztClientDataSet();
    explicit TztClientDataSet(plat::db::Connection *provider);
    ~TztClientDataSet() override;

    // The connection the statements run on and the changes are written to.
    plat::db::Connection *providerConnection() const { return m_provider; }
    void setProviderConnection(plat::db::Connection *connection);

    // SQL lines; every change closes the dataset (unless loading) and sets the command text.
    const QStringList &SQL() const { return m_sql; }
    void setSQL(const QStringList &lines);
    void setSQLText(const QString &text); // split at line ends
    void addSQL(const QString &line);
    void clearSQL();
    QString commandText() const { return m_commandText; }
    // Set while a form builds the dataset from its stored layout: SQL changes leave it open.
    bool loading = false;

    // The table and key columns (separated by "," or ";") the changes are written to.
    QString AUniqueTable() const { return m_uniqueTable; }
    void setAUniqueTable(const QString &table);
    QString AUniqueKeys() const { return m_uniqueKeys; }
    void setAUniqueKeys(const QString &keys);
    bool ADisplayLabel() const { return m_displayLabel; }
    void SetDisplayLabel(bool value) { m_displayLabel = value; }

    // ":NAME" parameters of the SQL, one per occurrence.
    plat::db::Parameters &Params() { return m_params; }

    // The dataset whose current record fills the parameters (the master data
    // source), and the master fields InitializeMasterFields sets.
    plat::db::Dataset *masterSource = nullptr;
    QString masterFields;
    // Master fields = every parameter name; each field of the master fills the
    // parameter of its name (raising when there is none).
    void InitializeMasterFields(TztClientDataSet *dataSet);

    // Executes the SQL without opening; the rows the statement affected.
    int ExecSQL();
    int RowsAffected() const { return m_rowsAffected; }

    // The client datasets linked to master as details (setMaster): they stand in
    // for the nested datasets of a record.
    static QList<TztClientDataSet *> detailsOf(const plat::db::Dataset *master);

protected:
    void internalOpen() override;
    void internalApply(plat::db::UpdateStatus status) override;

private:
    void sqlChanged();
    plat::db::Connection &provider() const;

    plat::db::Connection *m_provider = nullptr;
    QStringList m_sql;
    QString m_commandText;
    plat::db::ParsedSql m_parsed;
    plat::db::Parameters m_params;
    QString m_uniqueTable;
    QString m_uniqueKeys;
    bool m_displayLabel = false;
    int m_rowsAffected = 0;
};

// Puts the client dataset into edit state, trying again (5 attempts, 200 ms
// apart) while it refuses; false when it never took the edit state.
QN_CORE_EXPORT bool RetryEdit(TztClientDataSet *dataSet);

// Binds terms[start..] to the client dataset's parameters by the values' types
// (texts through the code page, an empty text as " "); closes the dataset first.
QN_CORE_EXPORT void PrepareParameters(
    TztClientDataSet *dataSet, const QVariant &terms, int start, bool showMessages, bool isUnicode);
