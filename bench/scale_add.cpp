// Adds a folder of many small pictures to the real main window on the offscreen platform and
// measures how the window copes: time until every row exists, time until every picture is loaded,
// the longest stall of the window thread, and the peak memory once all are loaded.
//
//   brv_bench_scale_add --make DIR COUNT   writes COUNT small pictures (PNG and JPEG) into DIR
//   brv_bench_scale_add DIR                adds DIR through the add-folder button and measures
//   brv_bench_scale_add --rows-only DIR    stops once every row exists (for profiling the add)

#include "collection/picture_collection.h"
#include "core/huge_pages.h"
#include "tests/support/named_widget.h"
#include "ui/main_dlg.h"
#include "ui/picture_list_model.h"
#include "window_bench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <Magick++.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A picture of its own for each index: a gradient whose colours depend on the index.
void writeSmallPicture(const std::string& path, int index, bool png)
{
    constexpr int width = 64;
    constexpr int height = 48;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = static_cast<unsigned char>(4 * x + index);
            p[1] = static_cast<unsigned char>(5 * y + 7 * index);
            p[2] = static_cast<unsigned char>(13 * index + x * y);
        }
    }
    Magick::Image image(width, height, "RGB", Magick::CharPixel, rgb.data());
    image.magick(png ? "PNG" : "JPEG");
    image.quality(90);
    Magick::Blob blob;
    image.write(&blob);
    std::ofstream(path, std::ios::binary)
        .write(static_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.length()));
}

int makePictures(const std::string& folder, int count)
{
    Magick::InitializeMagick(nullptr);
    QDir().mkpath(QString::fromStdString(folder));
    for (int i = 0; i < count; ++i) {
        const bool png = i % 2 == 0;
        char name[64];
        std::snprintf(name, sizeof name, "/pic%05d.%s", i, png ? "png" : "jpg");
        writeSmallPicture(folder + name, i, png);
    }
    return EXIT_SUCCESS;
}

qint64 threadCpuNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double peakResidentMiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Follows one add from the click until every row shows its pixel size.
class ScaleAddRun final : public WindowBenchRun
{
public:
    ScaleAddRun(CMainDlg& window, int expected, bool rowsOnly)
        : m_window(window), m_expected(expected), m_rowsOnly(rowsOnly)
    {
        m_heartbeat.setTimerType(Qt::PreciseTimer);
        m_heartbeat.setInterval(5);
        QObject::connect(&m_heartbeat, &QTimer::timeout, [this] { tick(); });
    }

    void start() override
    {
        m_clock.start();
        m_lastTick = 0;
        m_lastTickCpu = threadCpuNs();
        m_heartbeat.start();
        // Through the button, as a person adds a folder; it returns when the add is done.
        QTimer::singleShot(0, [this] {
            namedWidget<QPushButton>(m_window, "btn_addFolder")->click();
            tick();
        });
    }

    bool done() const override { return m_finished; }

    void print() const override
    {
        std::printf("rows_ms=%.1f loaded_ms=%.1f max_stall_ms=%.1f max_stall_end_ms=%.1f "
                    "max_stall_cpu_ms=%.1f "
                    "peak_rss_mib=%.1f rows=%d pictures=%d label=%s\n",
                    m_rowsNs / 1e6, m_loadedNs / 1e6, m_maxGapNs / 1e6, m_maxGapEndNs / 1e6,
                    m_maxGapCpuNs / 1e6, m_peakMiB, m_rows, m_pictures, qPrintable(m_label));
        std::fflush(stdout);
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        if (now - m_lastTick > m_maxGapNs) {
            m_maxGapNs = now - m_lastTick;
            m_maxGapEndNs = now;
        }
        // The same gap in the window thread's own processor time: on a loaded machine the wall
        // time of a stall also holds the time other processes had the processor.
        m_maxGapCpuNs = std::max(m_maxGapCpuNs, cpu - m_lastTickCpu);
        m_lastTick = now;
        m_lastTickCpu = cpu;
        const QAbstractItemModel* model = namedWidget<QListView>(m_window, "lv_test1")->model();
        if (m_rowsNs < 0 && model->rowCount() >= m_expected) {
            m_rowsNs = now;
        }
        if (m_rowsNs < 0) {
            return;
        }
        if (m_rowsOnly) {
            finish();
            return;
        }
        // Rows on show load first and the rest in list order, so the scan only moves past the
        // loaded rows at the head of the list; every row is looked at before the end is taken.
        static const QString loading = QStringLiteral("加载中...");
        const int role = PictureListModel::CellTextRole + PictureListModel::PixelSizeColumn;
        while (m_loadedRows < model->rowCount() &&
               model->index(m_loadedRows, 0).data(role).toString() != loading) {
            ++m_loadedRows;
        }
        if (m_loadedRows >= m_expected && !done()) {
            m_loadedNs = now;
            finish();
        }
    }

    // Taken before the application quits: quitting closes the window, which clears the list.
    void finish()
    {
        m_finished = true;
        m_peakMiB = peakResidentMiB();
        m_rows = namedWidget<QListView>(m_window, "lv_test1")->model()->rowCount();
        m_pictures = m_window.collection().store().count();
        m_label = namedWidget<QLabel>(m_window, "text_imgNum")->text();
        m_heartbeat.stop();
        QApplication::quit();
    }

    CMainDlg& m_window;
    const int m_expected;
    const bool m_rowsOnly;
    bool m_finished = false;
    int m_rows = 0;
    int m_pictures = 0;
    QString m_label;
    QTimer m_heartbeat;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    qint64 m_maxGapNs = 0;
    qint64 m_maxGapEndNs = 0;
    qint64 m_lastTickCpu = 0;
    qint64 m_maxGapCpuNs = 0;
    qint64 m_rowsNs = -1;
    qint64 m_loadedNs = -1;
    int m_loadedRows = 0;
    double m_peakMiB = 0;
};

int usage()
{
    std::fputs("Usage: brv_bench_scale_add [--timeout SECONDS] [--rows-only] FOLDER\n"
               "       brv_bench_scale_add --make FOLDER COUNT\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--make") {
        return makePictures(args[1], std::atoi(args[2].c_str()));
    }
    // The window program's own start: its memory figures depend on it.
    restartWithHugePageMemory(argv);
    int timeoutSeconds = 1800;
    bool rowsOnly = false;
    std::string folder;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--timeout" && i + 1 < args.size()) {
            timeoutSeconds = std::atoi(args[++i].c_str());
        } else if (args[i] == "--rows-only") {
            rowsOnly = true;
        } else if (folder.empty() && !args[i].starts_with("-")) {
            folder = args[i];
        } else {
            return usage();
        }
    }
    if (folder.empty()) {
        return usage();
    }
    const QString absolute = QDir(QString::fromStdString(folder)).absolutePath();
    const int expected = static_cast<int>(QDir(absolute).entryList(QDir::Files).size());

    return runInMainWindow(
        argc, argv, absolute, timeoutSeconds,
        [&](CMainDlg& window) { return std::make_unique<ScaleAddRun>(window, expected, rowsOnly); },
        "brv_bench_scale_add: not every picture was loaded within the time");
}
