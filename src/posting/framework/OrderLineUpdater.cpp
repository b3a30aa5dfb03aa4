#include "posting/framework/OrderLineUpdater.h"

#include "platform/DelphiText.h"

using namespace Qt::StringLiterals;

double TOrderLineUpdateUnit::other(int xIndex) const
{
    return FOtherVar.toList().value(xIndex).toDouble();
}

bool TOrderLineUpdateUnit::openOrderLine(
    const QStringList &xSelect, const QVariant &xType, const QVariant &xCode, const QVariant &xLine)
{
    if (!lineUpdaters::open(
            *this, Query1, xSelect, { { u"TD001"_s, xType }, { u"TD002"_s, xCode }, { u"TD003"_s, xLine } }))
        return false;
    OldFlag = Query1.fieldByName(u"FLAG"_s).asInteger();
    NewFlag = nextFlag(OldFlag);
    return true;
}

bool TOrderLineUpdateUnit::UpdateFromOrderChange(plat::db::Query &xChange)
{
    const OrderTables &t = orderTables();
    try {
        const QString type = lineUpdaters::text(xChange, u"TF001"_s);
        const QString code = lineUpdaters::text(xChange, u"TF002"_s);
        const QString line = lineUpdaters::text(xChange, u"TF104"_s);
        StartMsg(t.lines, type + u' ' + code + u' ' + lineUpdaters::text(xChange, t.messageColumn));
        const QString closedByChange = lineUpdaters::text(xChange, t.closedFlag) == u"Y"_s ? u"y"_s : u"N"_s;
        const bool found = openOrderLine(t.changeSelect, type, code, line);
        if (Action == u"A"_s) {
            if (!found) {
                lineUpdaters::Values values = changedColumns(xChange, false);
                values << std::pair { u"TD001"_s, QVariant(type) } << std::pair { u"TD002"_s, QVariant(code) }
                       << std::pair { u"TD003"_s, QVariant(line) }
                       << std::pair { u"TD016"_s, QVariant(closedByChange) }
                       << std::pair { t.addedFlag, QVariant(u"Y"_s) } << lineUpdaters::auditValues(*this);
                lineUpdaters::exec(*this, Query1, t.insert, values);
            } else {
                QString td016 = closedByChange;
                if (changeDone(xChange)) {
                    // Every change line of every version that names this order line.
                    lineUpdaters::exec(*this, Query2,
                        { u"Update $$"_s + t.changes + u" SET "_s + t.closedFlag
                            + u"='Y' where TF001=:TD001 and TF002=:TD002 and TF104=:TD003 "_s },
                        { { u"TD001"_s, Query1.fieldByName(u"TD001"_s).value() },
                            { u"TD002"_s, Query1.fieldByName(u"TD002"_s).value() },
                            { u"TD003"_s, Query1.fieldByName(u"TD003"_s).value() } });
                    td016 = u"y"_s;
                }
                writeChange(xChange, false, td016);
            }
        } else if (found) {
            if (!plat::trim(lineUpdaters::text(xChange, u"TF105"_s)).isEmpty()) {
                // The line was there before the change: its old values come back.
                writeChange(xChange, true, restoredDone(xChange) ? u"Y"_s : u"N"_s);
            } else {
                // The change had added the line.
                lineUpdaters::exec(*this, Query1,
                    { u"DELETE $$"_s + t.lines + u" "_s,
                        u" where TD001=:TD001 and TD002=:TD002 and TD003=:TD003 "_s },
                    { { u"TD001"_s, type }, { u"TD002"_s, code }, { u"TD003"_s, line } });
            }
        }
        Msg[0].clear();
        return true;
    } catch (const std::exception &e) {
        return FailLine(t.lines, t.changeAlertLine, e);
    }
}
