/*
 * Serves application-server calls inside the program, on connections the data module already
 * holds. The host creates service objects by class name; an object finds the module through a weak
 * reference to its host and turns a database name into one of two connections, or raises. Service
 * calls take and return variant lists, with positions instead of names, and report trouble by
 * exception or by a code in the reply. Document calls answer negative numbers on failure. A
 * transfer runs start, division, finish under a handle kept in the object that opened it, so the
 * three steps must go to the same object.
 */
#include "data/InProcessAppServer.h"

#include "core/NowTexts.h"
#include "core/SqlRunner.h"
#include "core/TextUtils.h"
#include "data/dmBase.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Blanks around a name and its letter case do not count, so " simplesql" matches "SimpleSQL". Two
// blank names are equal.
bool sameName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// A comma-separated column list: line breaks count as blanks, names trimmed, empty ones skipped.
QStringList columnList(QString text)
{
    // Line breaks become blanks first, so a list spread over lines splits like one on a single
    // line: "MA001,\r\nMA002 ,,MA003" gives MA001, MA002, MA003.
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    QStringList names;
    for (const QString &name : text.split(u','))
        if (!name.trimmed().isEmpty())
            names.append(name.trimmed());
    return names;
}

// Turns a field into the form clients receive: 5 March 2024 14:30 becomes "20240305", the time of
// day being dropped, and a null date becomes an empty text rather than a null variant.
QVariant simpleValue(const TField &field)
{
    switch (field.dataType()) {
    case plat::db::FieldType::Date:
    case plat::db::FieldType::DateTime:
        return field.isNull() ? QString() : field.asDateTime().toString(u"yyyyMMdd"_s);
    case plat::db::FieldType::Float:
    case plat::db::FieldType::Currency:
    case plat::db::FieldType::BCD:
        return field.asFloat();
    default:
        return field.asString();
    }
}

// Closes a query however the scope ends.
class ClosedAfterwards {
public:
    explicit ClosedAfterwards(TADOQuery &query) : m_query(query) { }
    ~ClosedAfterwards() { m_query.close(); }
    ClosedAfterwards(const ClosedAfterwards &) = delete;
    ClosedAfterwards &operator=(const ClosedAfterwards &) = delete;

private:
    // Held by reference, so the query must outlive this guard; here the queries are members and
    // the guards are locals.
    TADOQuery &m_query;
};

// Must be owned by a shared_ptr: createObject passes weak_from_this on, which is empty for a
// server on the stack or in a plain pointer, and each call of dm() in its objects would then
// raise.
class Server : public plat::AppServerHost, public std::enable_shared_from_this<Server> {
public:
    explicit Server(TdmBase &dm) : dm(dm) { }
    plat::AppServerObjectPtr createObject(const QString &className) override;
    // Not owned; the data module has to outlive the server and the objects created from it.
    TdmBase &dm;
};

// Holds the state of one client: its database, its two queries and its open transfers. Nothing
// here locks that state, so two threads must not use one object at the same time.
class ServiceObject : public plat::AppServerObject {
public:
    ServiceObject(const QString &className, std::weak_ptr<Server> server)
        : plat::AppServerObject(className), m_server(std::move(server))
    {
    }
    void Connected(const QString &userID, QString &dbName) override;
    void DoConnect(const QVariant &dbInfo) override;
    QVariant GetService(QString &service, QVariant &input, const QVariant &dbInfo) override;
    plat::db::Connection *Provider(const QString &providerName) override;

    int Init(QVariant &data) override;
    int CheckIn(QVariant &input, QVariant &output) override;
    int CheckOut(QVariant &input, QVariant &output) override;
    void Invalidate(const QVariant &data) override;
    int FSTStart(bool upload, QString &remoteName, int &handle) override;
    int FSTDivision(bool upload, int &handle, QVariant &data, int &count) override;
    int FSTFinish(bool upload, int &handle, int &size) override;

private:
    // The document store: "DocLib" below the installation folder.
    static QString storeRoot();
    static QString storeFolder(const QString &docID);
    // Open files by handle. The map owns them, so transfers left unfinished are closed when the
    // object goes.
    std::map<int, std::unique_ptr<QFile>> m_transfers;
    // Raised before use, so the first handle is 1 and 0 stays free.
    int m_nextHandle = 0;
    TdmBase &dm() const;
    plat::db::Connection *connectionFor(const QString &database) const;
    // Prepares and runs a statement on a query of this object; raises when it fails.
    void run(TADOQuery &query, plat::db::Connection *connection, const QString &sql, const QVariant &terms);
    QVariant simpleSQL(const QVariant &input, const QString &database);
    QVariant attachApply(const QVariant &input, const QString &database);
    QVariant transactionSQL(const QVariant &input, const QString &database);
    QVariant doMyValidate(const QVariant &input, const QString &database);
    QVariant initMasterDetail(const QVariant &input, const QString &database);

    std::weak_ptr<Server> m_server;
    // The database serves calls that name none themselves; until DoConnect sets it, it is empty
    // and stands for the company database.
    QString m_userID, m_database;
    TADOQuery m_query, m_openWin;
};

plat::AppServerObjectPtr Server::createObject(const QString &className)
{
    // Both published names get the same implementation; the class name merely travels along in the
    // base object. Other names go to the registered classes.
    if (sameName(className, AppServerServiceClass) || sameName(className, AppServerInstructClass))
        return std::make_shared<ServiceObject>(className.trimmed(), weak_from_this());
    return plat::createRegisteredAppServerObject(className);
}

TdmBase &ServiceObject::dm() const
{
    // The weak reference lets a client keep its object without keeping the server alive. The lock
    // can end on return because the module belongs to neither of them.
    const std::shared_ptr<Server> server = m_server.lock();
    if (!server)
        throw plat::Error(u"The in-process application server has ended"_s);
    return server->dm;
}

// The company name is tested before the system name, so if both databases had the same name the
// company connection would serve it.
plat::db::Connection *ServiceObject::connectionFor(const QString &database) const
{
    TdmBase &module = dm();
    if (database.trimmed().isEmpty() || sameName(database, module.DBName))
        return &module.ADOConnection1;
    if (sameName(database, Glb->SYSDBName))
        return &module.SysConnection;
    throw plat::Error(u"The in-process application server serves the company database %1 and the system "
                      u"database %2, not %3"_s.arg(module.DBName, Glb->SYSDBName, database));
}

void ServiceObject::Connected(const QString &userID, QString &dbName)
{
    (void)dbName;
    m_userID = userID;
}

void ServiceObject::DoConnect(const QVariant &dbInfo)
{
    const QString database = dbInfo.toList().value(0).toString();
    // Called for its exception alone: a database that is not served raises here, before the
    // remembered name changes.
    connectionFor(database);
    m_database = database;
}

QVariant ServiceObject::GetService(QString &service, QVariant &input, const QVariant &dbInfo)
{
    // A missing or short dbInfo yields an empty text here, since value(0) on an empty list gives
    // an invalid variant; the database of DoConnect then applies.
    QString database = dbInfo.toList().value(0).toString();
    if (database.trimmed().isEmpty())
        database = m_database;
    if (sameName(service, u"SimpleSQL"_s))
        return simpleSQL(input, database);
    if (sameName(service, u"TransactionSQL"_s))
        return transactionSQL(input, database);
    if (sameName(service, u"DoMyValidate"_s))
        return doMyValidate(input, database);
    if (sameName(service, u"InitMasterDetail"_s))
        return initMasterDetail(input, database);
    if (sameName(service, u"AttachApply"_s))
        return attachApply(input, database);
    // Built from the same parts as storeRoot(), so that file names a client makes from this prefix
    // pass the folder test in FSTStart.
    if (sameName(service, u"getPathPrefix"_s))
        return JoinPath(Glb->InstallPath, u"DocLib\\"_s);
    throw plat::Error(u"The in-process application server has no service %1"_s.arg(service));
}

plat::db::Connection *ServiceObject::Provider(const QString &providerName)
{
    // The name is merely checked against this list; it does not choose the connection, which is
    // the same for the five providers.
    static const QStringList providers { u"pvdF2WinData"_s, u"pvdMaster"_s, u"pvdCounter"_s, u"pvdDetail"_s,
        u"dspA"_s };
    if (!providers.contains(providerName.trimmed(), Qt::CaseInsensitive))
        throw plat::Error(u"The in-process application server has no provider %1"_s.arg(providerName));
    return connectionFor(m_database);
}

// The common path of the select services. The query is reused between calls, so it is closed
// before its connection and statement change.
void ServiceObject::run(
    TADOQuery &query, plat::db::Connection *connection, const QString &sql, const QVariant &terms)
{
    TdmBase &module = dm();
    query.close();
    query.connection = connection;
    module.PrepareSQL(&query, sql, false);
    // RunSQL leaves its error text in this global. Clearing it first keeps the text of an earlier
    // statement out of the exception below, and an empty text after a failure selects the message
    // about too few parameters.
    Glb->runSqlError.clear();
    if (!module.RunSQL(&query, terms, 0, false))
        throw plat::Error(Glb->runSqlError.isEmpty() ? u"PR ERR: Sql 參數不足!"_s : Glb->runSqlError);
}

QVariant ServiceObject::simpleSQL(const QVariant &input, const QString &database)
{
    const QVariantList values = input.toList();
    // A database given in the input itself wins over the one of the call, which in turn wins over
    // the one of DoConnect.
    const QString own = values.value(2).toString();
    run(m_query, connectionFor(own.trimmed().isEmpty() ? database : own), values.value(0).toString(),
        QVariant());
    // Declared after the run so that the early return, the normal end and an exception while
    // reading rows all close the shared query.
    const ClosedAfterwards closed(m_query);
    if (!m_query.active() || m_query.isEmpty())
        return QVariant();
    const QStringList names = columnList(values.value(1).toString());
    // Resolved once before the loop. The order of the requested names, not that of the statement,
    // sets the order of values in a row.
    QList<TField *> fields;
    for (const QString &name : names)
        fields.append(&m_query.fieldByName(name));
    if (names.isEmpty())
        fields = m_query.fields();
    QVariantList rows;
    for (m_query.first(); !m_query.eof(); m_query.next()) {
        QVariantList row;
        for (const TField *field : std::as_const(fields))
            row.append(simpleValue(*field));
        // The QVariant wrapper matters: appending a QVariantList directly would add its elements
        // one by one, and two rows of three columns would arrive as six loose values instead of
        // two lists.
        rows.append(QVariant(row));
    }
    return rows;
}

// The attachment index (MTRWK): [1 store / 3 remove, parent id, key values, company, user, category,
// key fields, file name, document id, revision, sequence]; 0 when done.
QVariant ServiceObject::attachApply(const QVariant &input, const QString &database)
{
    const QVariantList v = input.toList();
    TADOQuery query(connectionFor(database));
    switch (v.value(0).toInt()) {
    case 1:
        query.setSQL(
            u"INSERT INTO MTRWK (WK001,WK002,WK003,WK004,WK006,WK012,WK007,WK008,WK009,WK005,WK010,WK011) "
            u"VALUES (:P1,:P2,:P3,:P4,:P5,:P6,:P7,:P8,:P9,:P10,:DAY,:TIME)"_s);
        // Element i of the input fills parameter Pi. The last one, the sequence, goes to WK005,
        // which is why the column list of the statement is out of numeric order.
        for (int i = 1; i <= 10; ++i)
            query.paramByName(u"P"_s + QString::number(i)).setAsString(v.value(i).toString());
        query.paramByName(u"DAY"_s).setAsString(NowYMD());
        query.paramByName(u"TIME"_s).setAsString(NowHM5());
        break;
    case 3:
        query.setSQL(
            u"DELETE FROM MTRWK WHERE WK001=:P1 AND WK002=:P2 AND WK003=:P3 AND WK004=:P4 AND WK005=:P10"_s);
        // The row to delete is found by parent, key values, company, user and sequence; the other
        // elements of the input are not looked at.
        for (int i : { 1, 2, 3, 4, 10 })
            query.paramByName(u"P"_s + QString::number(i)).setAsString(v.value(i).toString());
        break;
    default:
        throw plat::Error(u"AttachApply: unknown kind %1"_s.arg(v.value(0).toString()));
    }
    query.execSQL();
    return 0;
}

QVariant ServiceObject::transactionSQL(const QVariant &input, const QString &database)
{
    const QVariantList values = input.toList();
    const QString own = values.value(1).toString();
    TdmBase &module = dm();
    // The module's TransactionSQL is given no connection, so a request for the system database has
    // to be refused here instead of running on the wrong one. The pointers are compared, so an
    // empty name passes as well.
    if (connectionFor(own.trimmed().isEmpty() ? database : own) != &module.ADOConnection1)
        throw plat::Error(
            u"The in-process application server runs transactions on the company database only"_s);
    // the server's own runner takes "##" as the system database
    QVariantList statements = values.value(0).toList();
    // Works on a local copy; the client's input list keeps its "##".
    for (QVariant &statement : statements)
        statement = ExpandDBMacro(statement.toString(), u"##"_s, Glb->SYSDBName);
    QString message;
    return module.TransactionSQL(statements, message) ? u"Y"_s : message;
}

QVariant ServiceObject::doMyValidate(const QVariant &input, const QString &database)
{
    const QVariantList values = input.toList();
    const QString kind = values.value(0).toString();
    const QString item = values.value(1).toString();
    // Codes are sent as a list of one element, so a client can read element 0 in every reply:
    // negative is a code, otherwise it is the number of values that follow.
    auto code = [](int value) { return QVariant(QVariantList { value }); };
    // Failures of the two statements become code -3 instead of an exception, so a client cannot
    // tell from the code which of them failed.
    try {
        run(m_openWin, &dm().SysConnection,
            u"select * from OpenWin where MainTable=:MainTable and ITEM=:ITEM AND TYPE <>'W'"_s,
            QVariantList { kind, item });
    } catch (const plat::Error &) {
        return code(-3);
    }
    QString sql, returns;
    {
        // This scope closes OpenWin before the stored statement runs; its texts are copied out
        // first because the fields cannot be read afterwards.
        const ClosedAfterwards closed(m_openWin);
        if (m_openWin.isEmpty())
            return code(-2);
        // The line break keeps the last word of the select part and the first word of the where
        // part from running together.
        sql = m_openWin.fieldByName(u"SQLSelect"_s).asString() + u'\r'
            + m_openWin.fieldByName(u"SQLWhere"_s).asString();
        // Return columns named by the caller replace the stored ones entirely; they are not
        // merged.
        returns = values.value(2).toString().isEmpty() ? m_openWin.fieldByName(u"SQLReturn"_s).asString()
                                                       : values.value(2).toString();
    }
    const QStringList names = columnList(returns);
    try {
        run(m_query, connectionFor(database), sql, values.value(3));
    } catch (const plat::Error &) {
        return code(-3);
    }
    const ClosedAfterwards closed(m_query);
    if (m_query.isEmpty())
        return code(-1);
    // With the columns "MA001,MA002" and a first row of A and B the reply is [2, "A", "B"]. With
    // no return columns it is [0], which still tells that a row was found.
    QVariantList reply { int(names.size()) };
    for (const QString &name : names) {
        const TField *field = m_query.findField(name);
        if (!field)
            return code(-4);
        reply.append(field->asString());
    }
    return reply;
}

QVariant ServiceObject::initMasterDetail(const QVariant &input, const QString &database)
{
    const QVariantList values = input.toList();
    const QString table = values.value(0).toString().trimmed();
    // Checks column names without reading rows. A table without columns counts as missing, and an
    // empty key list passes.
    const QStringList columns = connectionFor(database)->tableColumns(table);
    if (columns.isEmpty())
        throw plat::Error(u"InitMasterDetail: no table %1"_s.arg(table));
    for (const QString &key : columnList(values.value(1).toString()))
        if (!columns.contains(key, Qt::CaseInsensitive))
            throw plat::Error(u"InitMasterDetail: the table %1 has no column %2"_s.arg(table, key));
    return true;
}

// ----- document service
// Documents are numbered "D" + nine digits (the last number kept in LASTDOC.TXT),
// every check-in making revision 1 of a new document; revision R of document D
// for the file N lies at <store>/<folder>/D.R.N (the folder as the client names it).

QString ServiceObject::storeRoot()
{
    // The cleaned path ends without a slash, so callers add their own '/' before a name.
    return QDir::cleanPath(plat::paths::toLocal(JoinPath(Glb->InstallPath, u"DocLib\\"_s)));
}

QString ServiceObject::storeFolder(const QString &docID)
{
    // Documents are grouped by thousands: for "D000012345" the digits after the D give 12345,
    // 12345 / 1000 * 1000 is 12000, and the folder is "0012000". Digits that cannot be read count
    // as 0. Changing this hides the files already stored.
    return storeRoot() + u'/' + plat::formatZeroPad(plat::strToIntDef(docID.mid(1, 9), 0) / 1000 * 1000, 7);
}

int ServiceObject::Init(QVariant &)
{
    return 0;
}

int ServiceObject::CheckIn(QVariant &input, QVariant &output)
{
    // Element 1 is the client's file, which must exist before a number is spent on it.
    if (!QFileInfo::exists(plat::paths::toLocal(input.toList().value(1).toString())))
        return -2;
    QDir().mkpath(storeRoot());
    QFile counter(storeRoot() + u"/LASTDOC.TXT"_s);
    // A missing or unreadable counter counts as 0, so the first document of a new store is number
    // 1.
    int last = 0;
    if (counter.open(QIODevice::ReadOnly))
        last = plat::strToIntDef(QString::fromLatin1(counter.readAll()).trimmed(), 0);
    // A QFile that is still open refuses a second open, so it is closed before being opened for
    // writing.
    counter.close();
    if (!counter.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -5;
    // The number is stored before the file is transferred: a check-in that is given up leaves a
    // gap, and its number is not handed out again. After 41 the reply is "D000000042" and revision
    // "1".
    counter.write(QByteArray::number(last + 1));
    output = QVariantList { QString(u"D"_s + plat::formatZeroPad(last + 1, 9)), u"1"_s };
    return 0;
}

int ServiceObject::CheckOut(QVariant &input, QVariant &output)
{
    const QVariantList values = input.toList();
    // The dot after the revision belongs to the prefix; without it revision 1 would also match
    // revision 10.
    const QString prefix = values.value(2).toString() + u'.' + values.value(3).toString() + u'.';
    if (values.value(2).toString().contains(u'/') || values.value(2).toString().contains(u'\\'))
        return -4;
    const QStringList found = QDir(storeFolder(values.value(2).toString()))
                                  .entryList(QStringList { prefix + u'*' }, QDir::Files, QDir::Name);
    if (found.isEmpty())
        return -1;
    // Answers the file's own name, cut off behind the prefix: "D000000042.1.plan.pdf" gives
    // "plan.pdf". Should several files match, the first by name is taken.
    output = QVariantList { found.first().mid(prefix.size()) };
    return 0;
}

void ServiceObject::Invalidate(const QVariant &data)
{
    // Here the document id and revision are elements 1 and 2, while CheckOut reads them from 2 and
    // 3. The counter is left alone, so a removed document's number is not used again.
    const QVariantList values = data.toList();
    const QString prefix = values.value(1).toString() + u'.' + values.value(2).toString() + u'.';
    QDir folder(storeFolder(values.value(1).toString()));
    for (const QString &name : folder.entryList(QStringList { prefix + u'*' }, QDir::Files))
        folder.remove(name);
}

// Answers the size of a file to download, 0 for an upload, or a negative code; the handle is set
// just on success.
int ServiceObject::FSTStart(bool upload, QString &remoteName, int &handle)
{
    // Cleaning folds "." and ".." first, so the test below compares the resulting path. The '/'
    // added to the root there keeps a neighbouring folder such as "DocLib2" from matching.
    const QString path = QDir::cleanPath(plat::paths::toLocal(remoteName));
    if (!path.startsWith(storeRoot() + u'/'))
        return -4; // outside the file store
    auto file = std::make_unique<QFile>(path);
    if (upload) {
        // CheckIn makes the store's root folder; the folder of the document's thousand may first
        // be needed here.
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            return -5;
    } else if (!file->open(QIODevice::ReadOnly)) {
        return -2;
    }
    const int size = upload ? 0 : int(file->size());
    handle = ++m_nextHandle;
    m_transfers[handle] = std::move(file);
    return size;
}

int ServiceObject::FSTDivision(bool upload, int &handle, QVariant &data, int &count)
{
    const auto found = m_transfers.find(handle);
    if (found == m_transfers.end())
        return -6;
    QFile &file = *found->second;
    if (upload) {
        const QByteArray bytes = data.toByteArray();
        // For an upload count says how many bytes of data to write. It may be less than the buffer
        // holds but not more, and a short write counts as a failure.
        if (count < 0 || count > bytes.size() || file.write(bytes.constData(), count) != count)
            return -5;
        return 0;
    }
    // For a download count comes in as the number of bytes wanted and goes out as the number read;
    // an empty block with count 0 means the end of the file. A negative request reads nothing.
    const QByteArray bytes = file.read(qMax(count, 0));
    data = bytes;
    count = int(bytes.size());
    return 0;
}

int ServiceObject::FSTFinish(bool upload, int &handle, int &size)
{
    const auto found = m_transfers.find(handle);
    if (found == m_transfers.end())
        return -6;
    // Taken out of the map before the checks, so the handle is spent whatever the result, a second
    // finish answers -6, and the file closes when this function ends.
    std::unique_ptr<QFile> file = std::move(found->second);
    m_transfers.erase(found);
    if (!upload) {
        // The direction decides the meaning of size: a download reports the file's size in it, an
        // upload brings the size the client expects.
        size = int(file->size());
        return 0;
    }
    // Closing writes out buffered bytes; only then is the size comparable. A file of another
    // length is removed, so that no partial document stays in the store.
    file->close();
    if (file->size() != size) {
        file->remove();
        return -3;
    }
    return 0;
}

} // namespace

std::shared_ptr<plat::AppServerHost> CreateInProcessAppServer(TdmBase &dm)
{
    // make_shared is what makes weak_from_this work in createObject.
    return std::make_shared<Server>(dm);
}
