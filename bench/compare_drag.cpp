// Drives the compared preview of the real main window on the offscreen platform with one picture:
// waits for its result, drags the divider across the pane, zooms to 100% and pans over the
// picture, timing every frame (the mouse event and the repaint it causes), and reports the
// process's peak memory.
//
//   brv_bench_compare_drag [--level L] [--frames N] PICTURE
//
// Prints one line of key=value figures; times in milliseconds. With --screenshots FOLDER it also
// saves the window while the result is prepared, compared fitted and compared at 100%
// (BRV_LANGUAGE=en or zh picks the language; run it under xvfb-run with QT_QPA_PLATFORM=xcb to
// shoot a real display).

#include "core/app_folders.h"
#include "core/huge_pages.h"
#include "engine/image_ops.h"
#include "ui/compare_view.h"
#include "ui/display_language.h"
#include "ui/main_dlg.h"
#include "ui/skin_style.h"
#include "window_bench.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

void shoot(QWidget& window, const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return;
    QCoreApplication::processEvents();
    if (!window.grab().save(QDir(folder).filePath(name)))
        std::fprintf(stderr, "could not save %s\n", qPrintable(name));
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

/// One frame: the event and the paint it causes, in milliseconds.
double frame(QWidget* view, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
{
    QElapsedTimer clock;
    clock.start();
    QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton, buttons, {});
    QApplication::sendEvent(view, &event);
    view->repaint();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

struct Spread
{
    double median = 0;
    double p95 = 0;
};

Spread spread(std::vector<double> times)
{
    if (times.empty())
        return {};
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 95 / 100)]};
}

long statusKb(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field))
            return std::atol(line.c_str() + field.size());
    }
    return -1;
}

// Starts the peak resident size over from the present one, so the figure that follows belongs to
// the comparing alone and not to the compression that made the result.
void restartPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

int usage()
{
    std::fputs("Usage: brv_bench_compare_drag [--level L] [--frames N] [--screenshots FOLDER] "
               "PICTURE\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    restartWithHugePageMemory(argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    int level = 40;
    int frames = 200;
    std::string picture;
    QString shots;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--level" && i + 1 < args.size())
            level = std::atoi(args[++i].c_str());
        else if (args[i] == "--frames" && i + 1 < args.size())
            frames = std::max(10, std::atoi(args[++i].c_str()));
        else if (args[i] == "--screenshots" && i + 1 < args.size())
            shots = QString::fromStdString(args[++i]);
        else if (picture.empty() && !args[i].starts_with("-"))
            picture = args[i];
        else
            return usage();
    }
    if (picture.empty() || level < 0 || level > 100)
        return usage();

    QTemporaryDir profile;
    isolateProfile(profile);
    QApplication app(argc, argv);
    installUiStyle(app);
    const QByteArray language = qgetenv("BRV_LANGUAGE");
    const UiTranslations translations(
        language == "zh" ||
        (language != "en" && speaksChinese(LanguageChoice::System, QLocale::system())));
    initImageLibrary();
    EnsureAppFolders();
    if (!shots.isEmpty())
        QDir().mkpath(shots);

    CMainDlg window(std::make_unique<BenchPrompts>(
        QString(), QStringList{QFileInfo(QString::fromStdString(picture)).absoluteFilePath()}));
    window.OnInit();
    window.resize(1020, 670);
    window.show();
    window.findChild<QSlider*>("sb_quarlity")->setValue(level);
    auto* view = window.findChild<CompareView*>("img_preview");
    auto* preparing = window.findChild<QLabel*>("text_compare_preparing");

    QElapsedTimer clock;
    clock.start();
    window.findChild<QAbstractButton*>("btn_addFile")->click();
    if (!shots.isEmpty() &&
        waitUntil([&] { return !view->fittedRect().isEmpty() && preparing->isVisible(); }, 60000))
        shoot(window, shots, QStringLiteral("compare-preparing.png"));
    const bool ready =
        waitUntil([&] { return !view->fittedRect().isEmpty() && !preparing->isVisible(); }, 600000);
    const qint64 resultMs = clock.elapsed();
    if (!ready) {
        std::fputs("brv_bench_compare_drag: no result within 10 minutes\n", stderr);
        return EXIT_FAILURE;
    }

    const long peakWithResultKb = statusKb("VmHWM:");
    restartPeak();
    const long residentKb = statusKb("VmRSS:");

    // The divider sweeps the pane back and forth.
    const int middle = view->height() / 2;
    std::vector<double> dividerTimes;
    QPoint at(view->dividerX(), middle);
    frame(view, QEvent::MouseButtonPress, at, Qt::LeftButton);
    for (int i = 0; i < frames; ++i) {
        const int span = view->width() - 20;
        const int step = i % (2 * span / 7);
        const int x = 10 + std::min(step * 7, 2 * span - step * 7);
        at = QPoint(x, middle);
        dividerTimes.push_back(frame(view, QEvent::MouseMove, at, Qt::LeftButton));
    }
    frame(view, QEvent::MouseButtonRelease, at, Qt::NoButton);
    // Back to the middle, away from where the zoom click lands.
    frame(view, QEvent::MouseButtonPress, at, Qt::LeftButton);
    frame(view, QEvent::MouseMove, QPoint(view->width() / 4, middle), Qt::LeftButton);
    frame(view, QEvent::MouseButtonRelease, QPoint(view->width() / 4, middle), Qt::NoButton);

    shoot(window, shots, QStringLiteral("compare-fitted.png"));

    // 100% around the middle of the picture.
    const QPoint centre = view->fittedRect().center() + QPoint(40, 0);
    clock.restart();
    frame(view, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    frame(view, QEvent::MouseButtonRelease, centre, Qt::NoButton);
    waitUntil([&] { return view->showsFullResolution(); }, 120000);
    const qint64 zoomMs = clock.elapsed();
    shoot(window, shots, QStringLiteral("compare-zoomed.png"));

    // Pans in one long drag, right and down by 9 pixels a frame, then back.
    std::vector<double> panTimes;
    QPoint pointer = centre;
    frame(view, QEvent::MouseButtonPress, pointer, Qt::LeftButton);
    for (int i = 0; i < frames; ++i) {
        pointer += (i < frames / 2) ? QPoint(-9, -5) : QPoint(9, 5);
        panTimes.push_back(frame(view, QEvent::MouseMove, pointer, Qt::LeftButton));
        QCoreApplication::processEvents();
    }
    frame(view, QEvent::MouseButtonRelease, pointer, Qt::NoButton);
    clock.restart();
    waitUntil([&] { return view->showsFullResolution(); }, 120000);
    const qint64 settleMs = clock.elapsed();

    const Spread divider = spread(dividerTimes);
    const Spread pan = spread(panTimes);
    std::printf("result_ms=%lld divider_median_ms=%.2f divider_p95_ms=%.2f zoom_ms=%lld "
                "pan_median_ms=%.2f pan_p95_ms=%.2f pan_settle_ms=%lld frames=%d "
                "peak_rss_mb=%.0f rss_before_comparing_mb=%.0f peak_while_comparing_mb=%.0f\n",
                static_cast<long long>(resultMs), divider.median, divider.p95,
                static_cast<long long>(zoomMs), pan.median, pan.p95,
                static_cast<long long>(settleMs), frames, peakWithResultKb / 1024.0,
                residentKb / 1024.0, statusKb("VmHWM:") / 1024.0);
    return EXIT_SUCCESS;
}
