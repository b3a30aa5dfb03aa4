// Accounts of one group made for a test (root only, removed after it) and
// commands run as them, for a folder a site shares with a group: each command
// runs with the account's id, its primary group and the groups it is a member
// of. An account is of the group by its primary group, or, as many systems
// make their accounts, with a private primary group of its own and the shared
// group as a supplementary one; an outsider is of no group but its own.
// The names given are made this run's own (a mark with the process id after
// them): two runs on one machine never share or remove each other's accounts,
// and a run that ended before its cleanup (killed) leaves its accounts to the
// next run, which removes them.
#pragma once
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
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
        for (const QString &account : m_madeAccounts) {
            QProcess::execute(administration(QStringLiteral("userdel")), { account });
            if (::getgrnam(QFile::encodeName(account).constData()))
                QProcess::execute(administration(QStringLiteral("groupdel")), { account });
        }
        for (const QString &group : m_madeGroups)
            QProcess::execute(administration(QStringLiteral("groupdel")), { group });
    }

    // The name as this run makes it.
    static QString own(const QString &xName)
    {
        return xName + QStringLiteral("-t") + QString::number(::getpid(), 36);
    }

    // Makes the group and its accounts where missing; empty when they are
    // there, else why not (not root, a tool missing). The accounts named in
    // xSupplementary get a private primary group and are members of the group.
    QString make(const QString &xGroup, const QStringList &xAccounts, const QStringList &xSupplementary = {})
    {
        if (::geteuid() != 0)
            return QStringLiteral("accounts can be made only as root");
        const QString useradd = administration(QStringLiteral("useradd"));
        const QString groupadd = administration(QStringLiteral("groupadd"));
        m_setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (useradd.isEmpty() || groupadd.isEmpty() || m_setpriv.isEmpty())
            return QStringLiteral("useradd, groupadd or setpriv is missing");
        removeLeftovers();
        m_group = own(xGroup);
        if (!::getgrnam(QFile::encodeName(m_group).constData())
            && QProcess::execute(groupadd, { m_group }) == 0)
            m_madeGroups << m_group;
        const struct group *group = ::getgrnam(QFile::encodeName(m_group).constData());
        if (!group)
            return QStringLiteral("the group could not be made");
        gid = group->gr_gid;
        for (const QString &account : xAccounts) {
            const QStringList groups = xSupplementary.contains(account)
                ? QStringList { QStringLiteral("-U"), QStringLiteral("-G"), m_group }
                : QStringList { QStringLiteral("-N"), QStringLiteral("-g"), m_group };
            if (const QString why = add(account, groups); !why.isEmpty())
                return why;
        }
        return QString();
    }
    // An account the account database does not know (a uid with no entry) of the
    // group as its primary group (after make); its index in uids.
    int addWithoutEntry()
    {
        uid_t uid = 61000;
        while (::getpwuid(uid) || uids.contains(uid))
            ++uid;
        uids << uid;
        primaryGids << gid;
        m_groupOptions << QStringLiteral("--clear-groups");
        return int(uids.size()) - 1;
    }
    // An account of a private primary group given the group at its login, which
    // the group's member list does not name (after make); its index in uids; -1
    // when it could not be made.
    int addUnlistedMember(const QString &xAccount)
    {
        if (!add(xAccount, { QStringLiteral("-U") }).isEmpty())
            return -1;
        m_groupOptions.last() = QStringLiteral("--groups=%1").arg(gid);
        return int(uids.size()) - 1;
    }
    // The group <xName>share and its accounts <xName>1 to <xName>3, the third of
    // a private primary group and a member by a supplementary one: both common
    // setups side by side. Empty when they are there, else why not.
    QString makeThree(const QString &xName)
    {
        const QString third = xName + QStringLiteral("3");
        return make(xName + QStringLiteral("share"),
            { xName + QStringLiteral("1"), xName + QStringLiteral("2"), third }, { third });
    }
    // Makes an account of no group but a private one of its own (after make);
    // its index in uids; -1 when it could not be made.
    int makeOutsider(const QString &xAccount)
    {
        return add(xAccount, { QStringLiteral("-U") }).isEmpty() ? int(uids.size()) - 1 : -1;
    }
    // The program and arguments that run xCommand as account i, with its
    // primary group and the groups it is a member of.
    std::pair<QString, QStringList> as(int i, const QStringList &xCommand) const
    {
        return { m_setpriv,
            QStringList { QStringLiteral("--reuid=%1").arg(uids.at(i)),
                QStringLiteral("--regid=%1").arg(primaryGids.at(i)), m_groupOptions.at(i),
                QStringLiteral("--") }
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
    QList<gid_t> primaryGids;

private:
    // The account made (this run's own name) with useradd's group options; its
    // ids appended. Empty when it is there, else why not.
    QString add(const QString &xAccount, const QStringList &xGroups)
    {
        const QString name = own(xAccount);
        if (!::getpwnam(QFile::encodeName(name).constData())
            && QProcess::execute(administration(QStringLiteral("useradd")),
                   QStringList { QStringLiteral("-M") } + xGroups
                       + QStringList { QStringLiteral("-s"), QStringLiteral("/usr/sbin/nologin"), name })
                == 0)
            m_madeAccounts << name;
        const struct passwd *made = ::getpwnam(QFile::encodeName(name).constData());
        if (!made)
            return QStringLiteral("the account ") + name + QStringLiteral(" could not be made");
        uids << made->pw_uid;
        primaryGids << made->pw_gid;
        m_groupOptions << QStringLiteral("--init-groups");
        return QString();
    }

    // The accounts and groups of earlier runs whose process is gone (killed
    // before their cleanup).
    static void removeLeftovers()
    {
        static const QRegularExpression ours(QStringLiteral("^qn[a-z0-9]*-t([0-9a-z]+)$"));
        const auto gone = [](const QString &xName) {
            const QRegularExpressionMatch match = ours.match(xName);
            bool number = false;
            const qint64 pid = match.hasMatch() ? match.captured(1).toLongLong(&number, 36) : 0;
            return number && pid > 0 && pid != ::getpid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
        };
        QStringList accounts, groups;
        ::setpwent();
        while (const struct passwd *entry = ::getpwent())
            if (gone(QString::fromLocal8Bit(entry->pw_name)))
                accounts << QString::fromLocal8Bit(entry->pw_name);
        ::endpwent();
        for (const QString &account : accounts)
            QProcess::execute(administration(QStringLiteral("userdel")), { account });
        ::setgrent();
        while (const struct group *entry = ::getgrent())
            if (gone(QString::fromLocal8Bit(entry->gr_name)))
                groups << QString::fromLocal8Bit(entry->gr_name);
        ::endgrent();
        for (const QString &group : groups)
            QProcess::execute(administration(QStringLiteral("groupdel")), { group });
    }

    static QString administration(const QString &xTool)
    {
        return QStandardPaths::findExecutable(
            xTool, { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
    }
    QString m_setpriv, m_group;
    QStringList m_madeAccounts, m_madeGroups, m_groupOptions;
};

} // namespace qntest
