#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

/// The one-instance rule of the window program, on a per-user local socket. The first process
/// listens; a later one connects, hands over the paths it was started with, asks the first to
/// come to the front and ends.
///
/// A request is one line "add <path>" per path (the path percent-encoded, so that any file name
/// fits on one line) and then the line "activate"; the answer is "shown" or "none". A line over
/// 64 KiB or a request over 8 MiB is no start of this program: its connection is dropped, and
/// no more than one line is ever held for it.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    /// Called in the running instance for each later start, with that start's paths (absolute,
    /// possibly none); returns true when a window was shown.
    using Handover = std::function<bool(const QStringList& paths)>;

    /// `name` is the socket's name inside the user's runtime folder.
    explicit SingleInstance(const QString& name);

    /// True when this process is now the running instance. False when another instance answers;
    /// it has then been given `paths` and asked to raise and restore its window.
    bool claim(const QStringList& paths = {});

    /// Sets what is done when a later process hands over. Paths handed over before there was a
    /// handler (while a start-up question was open) go to it now.
    void setHandover(Handover handler);

    /// Full path of the socket for `name`.
    static QString socketPath(const QString& name);

private:
    bool askRunningInstance(const QStringList& paths);
    void onNewConnection();

    QString m_path;
    QLocalServer m_server;
    Handover m_onHandover;
    QStringList m_pending;
};
