#pragma once

#include "ui/user_prompts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CMainDlg;
class QTemporaryDir;

/// Answers the window's questions without a person: every prompt is accepted, the folder chooser
/// gives `folder` and the file chooser `files`.
class BenchPrompts final : public UserPrompts
{
public:
    explicit BenchPrompts(QString folder, QStringList files = {})
        : m_folder(std::move(folder)), m_files(std::move(files))
    {
    }

    int tip(QWidget*, const TipTexts& texts) override;
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return m_folder; }
    QStringList chooseFiles(QWidget*, const QString&, const QString&) override { return m_files; }
    int settings(QWidget*, OutputOptions&) override { return TipClosed; }
    int customerService(QWidget*, const std::function<void()>&) override { return TipClosed; }
    bool openUrl(const QUrl&) override { return true; }

private:
    QString m_folder;
    QStringList m_files;
};

/// Gives the process a profile of its own in `root`, so its settings and scratch files go away
/// with it, and the offscreen platform unless QT_QPA_PLATFORM names one (xcb for screenshots).
void isolateProfile(const QTemporaryDir& root);

/// One measurement on the real main window: started once the window is shown, it quits the
/// application's event loop when it has its figures.
class WindowBenchRun
{
public:
    virtual ~WindowBenchRun() = default;
    virtual void start() = 0;
    /// Prints the figures on standard output.
    virtual void print() const = 0;
    virtual bool done() const = 0;
};

/// Starts the program as its own main does, with a profile of its own in a temporary folder, on
/// the offscreen platform, opens the main window at its default size with the folder chooser
/// answering `folder`, and runs the run `makeRun` gives until it is done or `timeoutSeconds` have
/// passed. Returns the exit status: failure, with `timeoutMessage` on standard error, on timeout.
int runInMainWindow(int argc, char** argv, const QString& folder, int timeoutSeconds,
                    const std::function<std::unique_ptr<WindowBenchRun>(CMainDlg&)>& makeRun,
                    const char* timeoutMessage);
