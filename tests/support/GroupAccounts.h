// Accounts of one group made for a test (root only, removed after it) and
// commands run as them, for a folder a site shares with a group: each command
// runs with the account's id and the group's alone.
#pragma once
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qntest {

class GroupAccounts {
public:
    GroupAccounts() = default;
    GroupAccounts(const GroupAccounts &) = delete;
    GroupAccounts &operator=(const GroupAccounts &) = delete;
    ~GroupAccounts()
    {
        for (const QString &account : m_madeAccounts)
            QProcess::execute(administration(QStringLiteral("userdel")), { account });
        if (m_madeGroup)
            QProcess::execute(administration(QStringLiteral("groupdel")), { m_group });
    }

    // Makes the group and its accounts where missing; empty when they are
    // there, else why not (not root, a tool missing).
    QString make(const QString &xGroup, const QStringList &xAccounts)
    {
        if (::geteuid() != 0)
            return QStringLiteral("accounts can be made only as root");
        const QString useradd = administration(QStringLiteral("useradd"));
        const QString groupadd = administration(QStringLiteral("groupadd"));
        m_setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (useradd.isEmpty() || groupadd.isEmpty() || m_setpriv.isEmpty())
            return QStringLiteral("useradd, groupadd or setpriv is missing");
        m_group = xGroup;
        if (!::getgrnam(QFile::encodeName(xGroup).constData()))
            m_madeGroup = QProcess::execute(groupadd, { xGroup }) == 0;
        const struct group *group = ::getgrnam(QFile::encodeName(xGroup).constData());
        if (!group)
            return QStringLiteral("the group could not be made");
        gid = group->gr_gid;
        for (const QString &account : xAccounts) {
            if (!::getpwnam(QFile::encodeName(account).constData())
                && QProcess::execute(useradd,
                       { QStringLiteral("-M"), QStringLiteral("-N"), QStringLiteral("-g"), xGroup,
                           QStringLiteral("-s"), QStringLiteral("/usr/sbin/nologin"), account })
                    == 0)
                m_madeAccounts << account;
            const struct passwd *made = ::getpwnam(QFile::encodeName(account).constData());
            if (!made)
                return QStringLiteral("the account ") + account + QStringLiteral(" could not be made");
            uids << made->pw_uid;
        }
        return QString();
    }
    // The program and arguments that run xCommand as account i.
    std::pair<QString, QStringList> as(int i, const QStringList &xCommand) const
    {
        return { m_setpriv,
            QStringList { QStringLiteral("--reuid=%1").arg(uids.at(i)), QStringLiteral("--regid=%1").arg(gid),
                QStringLiteral("--clear-groups"), QStringLiteral("--") }
                + xCommand };
    }
    // xCommand run as account i; its exit code.
    int run(int i, const QStringList &xCommand) const
    {
        const auto [program, arguments] = as(i, xCommand);
        return QProcess::execute(program, arguments);
    }
    // The folder shared with the group as a site shares it: its tree the
    // group's, folders 2770 and files 0660.
    bool share(const QString &xFolder) const
    {
        const QString &folder = xFolder;
        return QProcess::execute(QStringLiteral("chgrp"), { QStringLiteral("-R"), m_group, folder }) == 0
            && QProcess::execute(QStringLiteral("find"),
                   { folder, QStringLiteral("-type"), QStringLiteral("d"), QStringLiteral("-exec"),
                       QStringLiteral("chmod"), QStringLiteral("2770"), QStringLiteral("{}"),
                       QStringLiteral("+") })
            == 0
            && QProcess::execute(QStringLiteral("find"),
                   { folder, QStringLiteral("-type"), QStringLiteral("f"), QStringLiteral("-exec"),
                       QStringLiteral("chmod"), QStringLiteral("0660"), QStringLiteral("{}"),
                       QStringLiteral("+") })
            == 0;
    }

    gid_t gid = 0;
    QList<uid_t> uids;

private:
    static QString administration(const QString &xTool)
    {
        return QStandardPaths::findExecutable(
            xTool, { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
    }
    QString m_setpriv, m_group;
    QStringList m_madeAccounts;
    bool m_madeGroup = false;
};

} // namespace qntest
