#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

/// The one-instance rule of the window program, on a per-user local socket. The first process
/// listens; a later one connects, asks it to come to the front and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    /// `name` is the socket's name inside the user's runtime folder.
    explicit SingleInstance(const QString& name);

    /// True when this process is now the running instance. False when another instance answers;
    /// it has then been asked to raise and restore its window.
    bool claim();

    /// Called when a later process asks this one to come to the front; returns true when a
    /// window was shown.
    void setActivationHandler(std::function<bool()> handler) { m_onActivate = std::move(handler); }

    /// Full path of the socket for `name`.
    static QString socketPath(const QString& name);

private:
    bool askRunningInstance();
    void onNewConnection();

    QString m_path;
    QLocalServer m_server;
    std::function<bool()> m_onActivate;
};
