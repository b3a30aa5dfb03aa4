// A query of one routine's own on a connection of the data module. A routine
// that runs its statements on its own queries never reopens a shared query its
// caller is still reading, and leaves no rows behind in one. The embedded
// driver keeps each statement text prepared per connection, so a query made
// per call prepares nothing anew.
#pragma once
#include "data/dmBase.h"

class OwnQuery : public TADOQuery {
public:
    // On the company database, set up as the shared company queries are. The
    // name is the one its messages carry: that of the shared query of the same role.
    static OwnQuery company(TdmBase &dm, const QString &name) { return company(dm.ADOConnection1, name); }
    static OwnQuery company(TADOConnection &connection, const QString &name)
    {
        return OwnQuery(connection, name, 300);
    }
    // The same, kept in the holder for the routine's next call (a routine that
    // runs once per document): its fields stay bound to the columns.
    static OwnQuery &kept(std::unique_ptr<TADOQuery> &holder, TADOConnection &connection, const QString &name)
    {
        if (!holder)
            holder.reset(new OwnQuery(connection, name, 300));
        return static_cast<OwnQuery &>(*holder);
    }
    // On the system database, set up as the shared system queries are.
    static OwnQuery system(TdmBase &dm, const QString &name) { return system(dm.SysConnection, name); }
    static OwnQuery system(TADOConnection &connection, const QString &name)
    {
        return OwnQuery(connection, name, 30);
    }

private:
    OwnQuery(TADOConnection &connection, const QString &queryName, int timeout) : TADOQuery(&connection)
    {
        name = queryName;
        commandTimeout = timeout;
    }
};
