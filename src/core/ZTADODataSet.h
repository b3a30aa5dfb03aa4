// The query classes of the in-house data components: TztQuery (the older query
// interface over the platform's query) and TZTADODataSet (a statement held as
// one command text).
#pragma once
#include "core/DbTypes.h"
#include "qn_export.h"

#include <QString>
#include <QVariant>
#include <optional>

// The parameters of one name as TztQuery::ParamByName answers them. When the
// statement has no such parameter, every use raises plat::Error.
class QN_CORE_EXPORT TztParamRef {
public:
    TztParamRef(const QString &name, std::optional<plat::db::ParamRef> ref)
        : m_name(name), m_ref(std::move(ref))
    {
    }
    bool assigned() const { return m_ref.has_value(); }

    void setValue(const QVariant &v) { ref().setValue(v); }
    void setAsString(const QString &s) { ref().setAsString(s); }
    void setAsInteger(int v) { ref().setAsInteger(v); }
    void setAsFloat(double v) { ref().setAsFloat(v); }
    void setAsDateTime(const QDateTime &v) { ref().setAsDateTime(v); }
    void setAsBoolean(bool v) { ref().setAsBoolean(v); }
    void setDataType(TFieldType type) { ref().setDataType(type); }
    void setSize(int size) { ref().setSize(size); }
    void clear() { ref().clear(); }
    QVariant value() const { return ref().value(); }
    TFieldType dataType() const { return ref().dataType(); }

private:
    plat::db::ParamRef &ref();
    const plat::db::ParamRef &ref() const;
    QString m_name;
    std::optional<plat::db::ParamRef> m_ref;
};

class QN_CORE_EXPORT TztQuery : public plat::db::Query {
public:
    TztQuery();
    explicit TztQuery(plat::db::Connection *connection);

    // The logical database the statement belongs to; it selects no connection.
    QString DataBaseName;
    bool RequestLive() const { return requestLive; }
    void setRequestLive(bool value) { requestLive = value; }

    // Kept for callers written against the older interface: they do nothing.
    void Prepare() { }
    void UnPrepare() { }

    // The parameters named xValue (the list re-read from the SQL when empty). A
    // name the SQL lacks shows "程式錯誤:TztQuery-找不到Param:" + name and answers an
    // unassigned reference, so the caller's assignment raises.
    TztParamRef ParamByName(const QString &xValue);
};

// A dataset whose statement is one command text instead of SQL lines.
class QN_CORE_EXPORT TZTADODataSet : public plat::db::Query {
public:
    TZTADODataSet();
    explicit TZTADODataSet(plat::db::Connection *connection);

    // Line ends come back as CR LF.
    QString CommandText() const { return sqlText(); }
    void setCommandText(const QString &text) { setSQL(text); }
};
