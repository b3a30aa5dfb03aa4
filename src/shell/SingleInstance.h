// Finds an instance of the program already running for the same user, through
// a local socket named after the program and its installation (in place of the
// window-title check).
#pragma once
#include "qn_export.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace plat::net {
class LocalListener;
}

class QN_UI_EXPORT SingleInstance : public QObject {
    Q_OBJECT
public:
    // key: the program's name and installation folder (InstallationKey); the
    // user's id is added to it.
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    // The key of a program in an installation folder: one instance per user and installation.
    static QString InstallationKey(const QString &program, const QString &installFolder);
    ~SingleInstance() override;

    // True when another instance listens (this one does not find itself: it
    // asks before it listens).
    bool otherRunning() const;
    // Asks the other instance to restore and raise its window.
    bool activateOther() const;
    // Listens for later instances; onActivate runs when one asks to be restored.
    bool listen(std::function<void()> onActivate);
    QString serverName() const { return m_name; }

private:
    QString m_name;
    std::unique_ptr<plat::net::LocalListener> m_listener;
    std::function<void()> m_onActivate;
};
