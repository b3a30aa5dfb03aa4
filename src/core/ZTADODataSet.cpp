/*
 * Looks up statement parameters by name so that a miss is shown to the user at once but raises
 * only when the reference is used. ParamByName answers either a filled or an empty reference, and
 * ref() is the gate through which its values are read and written.
 */
#include "core/ZTADODataSet.h"

#include "platform/MessageService.h"

using namespace Qt::StringLiterals;

plat::db::ParamRef &TztParamRef::ref()
{
    if (!m_ref)
        throw plat::Error(u"Parameter '"_s + m_name + u"' not found"_s);
    return *m_ref;
}

const plat::db::ParamRef &TztParamRef::ref() const
{
    if (!m_ref)
        throw plat::Error(u"Parameter '"_s + m_name + u"' not found"_s);
    return *m_ref;
}

TztQuery::TztQuery()
{
    enableBCD = false;
}

TztQuery::TztQuery(plat::db::Connection *connection) : Query(connection)
{
    enableBCD = false;
}

TztParamRef TztQuery::ParamByName(const QString &xValue)
{
    plat::db::Parameters &params = parameters();
    // Only an empty list is parsed from the SQL, so parameters already there keep their state.
    if (params.count() == 0)
        params.setNames(plat::db::parseParameters(sqlText()).names);
    if (!params.findParam(xValue)) {
        plat::MessageRequest request;
        request.text = u"程式錯誤:TztQuery-找不到Param:"_s + xValue;
        plat::messages().show(request);
        return TztParamRef(xValue, std::nullopt);
    }
    return TztParamRef(xValue, params.paramByName(xValue));
}

TZTADODataSet::TZTADODataSet() = default;

TZTADODataSet::TZTADODataSet(plat::db::Connection *connection) : Query(connection) { }
