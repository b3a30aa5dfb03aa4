// HTTP and REST clients.
#include "data/dmBase.h"

#include "platform/Errors.h"

using namespace Qt::StringLiterals;

std::unique_ptr<TRestReturn> TdmBase::DoRestRequest(const QString &, const QString &, QString &)
{
    plat::notBuiltYet(u"TdmBase::DoRestRequest"_s);
}

bool TdmBase::httpPost(
    const QString &, const QString &, QString &, const QStringList &, QStringList &, QStringList *, int)
{
    plat::notBuiltYet(u"TdmBase::httpPost"_s);
}

bool TdmBase::httpGet(const QString &, const QString &, QString &, QStringList &, QStringList *, int)
{
    plat::notBuiltYet(u"TdmBase::httpGet"_s);
}

bool TdmBase::httpPost2(
    const QString &, const QString &, const QString &, QString &, QStringList &, QStringList *, int)
{
    plat::notBuiltYet(u"TdmBase::httpPost2"_s);
}

bool TdmBase::curlPost(const QString &, const QString &, const QString &, QStringList &, QStringList &, int)
{
    plat::notBuiltYet(u"TdmBase::curlPost"_s);
}

bool TdmBase::curlPost2(
    const QString &, const QString &, const QStringList &, QStringList &, QStringList &, int)
{
    plat::notBuiltYet(u"TdmBase::curlPost2"_s);
}

bool TdmBase::curlGet(
    const QString &, const QString &, const QString &, QStringList &, QStringList &, int, int)
{
    plat::notBuiltYet(u"TdmBase::curlGet"_s);
}

bool TdmBase::checkNodejsServer(const QString &, const QString &, QStringList &, QStringList *)
{
    plat::notBuiltYet(u"TdmBase::checkNodejsServer"_s);
}

bool TdmBase::RestLoginIn(
    const QString &, const QString &, const QString &, const QString &, const QString &, bool)
{
    plat::notBuiltYet(u"TdmBase::RestLoginIn"_s);
}

QString TdmBase::jobJson2Xml(QDomDocument *, const QString &)
{
    plat::notBuiltYet(u"TdmBase::jobJson2Xml"_s);
}

bool TdmBase::json2Field(const QString &, const QJsonObject *, TDataSet *, QString &)
{
    plat::notBuiltYet(u"TdmBase::json2Field"_s);
}
