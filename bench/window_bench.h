#pragma once

#include <QString>

#include <functional>
#include <memory>

class CMainDlg;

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
