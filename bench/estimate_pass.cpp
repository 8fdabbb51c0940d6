// Adds a folder of photos to the real main window on the offscreen platform, waits until every
// row has its details and its estimate at the first level, selects the row half-way down the list
// (the view scrolls to it), moves the level slider once and
// measures the time until the selected and visible rows, and then every row, show the estimate
// at the new level.
//
//   brv_bench_estimate_pass [--level L] [--timeout SECONDS] FOLDER
//
// Prints one line: visible_ms=... all_ms=... rows=N wanted=K level=L

#include "collection/picture_collection.h"
#include "core/huge_pages.h"
#include "tests/support/named_widget.h"
#include "ui/main_dlg.h"
#include "ui/picture_list_model.h"
#include "ui/rows_on_show.h"
#include "window_bench.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString loadingText = QStringLiteral("加载中...");
const QString estimatingText = QStringLiteral("计算中...");

class EstimatePassRun final : public WindowBenchRun
{
public:
    EstimatePassRun(CMainDlg& window, int expected, int level)
        : m_window(window), m_expected(expected), m_level(level),
          m_probe(namedWidget<QListView>(window, "lv_test1"),
                  namedWidget<QListView>(window, "tv_thumb"), [](const std::vector<int>&) {})
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
    }

    void start() override
    {
        m_poll.start();
        QTimer::singleShot(
            0, [this] { namedWidget<QPushButton>(m_window, "btn_addFolder")->click(); });
    }

    bool done() const override { return m_finished; }

    void print() const override
    {
        std::printf("visible_ms=%.1f all_ms=%.1f rows=%d wanted=%zu level=%d\n", m_visibleNs / 1e6,
                    m_allNs / 1e6, m_expected, m_wanted.size(), m_level);
        std::fflush(stdout);
    }

private:
    QString cell(int row, int column) const
    {
        const QAbstractItemModel* model = namedWidget<QListView>(m_window, "lv_test1")->model();
        return model->index(row, 0).data(PictureListModel::CellTextRole + column).toString();
    }

    bool rowsDone(const std::vector<int>& rows, int column, const QString& waiting) const
    {
        for (const int row : rows) {
            if (cell(row, column) == waiting)
                return false;
        }
        return true;
    }

    std::vector<int> allRows() const
    {
        std::vector<int> rows(static_cast<std::size_t>(
            namedWidget<QListView>(m_window, "lv_test1")->model()->rowCount()));
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = static_cast<int>(i);
        return rows;
    }

    void poll()
    {
        const std::vector<int> rows = allRows();
        if (static_cast<int>(rows.size()) < m_expected)
            return;
        if (!m_moved) {
            // Everything loaded and estimated at the first level: the pass measured starts clean.
            if (!rowsDone(rows, PictureListModel::PixelSizeColumn, loadingText) ||
                !rowsDone(rows, PictureListModel::EstimatedSizeColumn, estimatingText) ||
                m_window.collection().isWorking())
                return;
            QListView* list = namedWidget<QListView>(m_window, "lv_test1");
            if (!m_selected) {
                // A person picks a picture half-way down the list first, as with the keyboard: the
                // view scrolls to it and the window tells the collection.
                list->setCurrentIndex(list->model()->index(m_expected / 2, 0));
                m_selected = true;
                return;
            }
            m_wanted = m_probe.rows();
            m_moved = true;
            m_clock.start();
            namedWidget<QSlider>(m_window, "sb_quarlity")->setValue(m_level);
            return;
        }
        const qint64 now = m_clock.nsecsElapsed();
        if (m_visibleNs < 0 &&
            rowsDone(m_wanted, PictureListModel::EstimatedSizeColumn, estimatingText))
            m_visibleNs = now;
        if (rowsDone(rows, PictureListModel::EstimatedSizeColumn, estimatingText)) {
            m_allNs = now;
            m_finished = true;
            m_poll.stop();
            QApplication::quit();
        }
    }

    CMainDlg& m_window;
    const int m_expected;
    const int m_level;
    RowsOnShow m_probe;
    QTimer m_poll;
    QElapsedTimer m_clock;
    bool m_selected = false;
    bool m_moved = false;
    bool m_finished = false;
    std::vector<int> m_wanted;
    qint64 m_visibleNs = -1;
    qint64 m_allNs = -1;
};

int usage()
{
    std::fputs("Usage: brv_bench_estimate_pass [--level L] [--timeout SECONDS] FOLDER\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    restartWithHugePageMemory(argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    int level = 40;
    int timeoutSeconds = 3600;
    std::string folder;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--level" && i + 1 < args.size()) {
            level = std::atoi(args[++i].c_str());
        } else if (args[i] == "--timeout" && i + 1 < args.size()) {
            timeoutSeconds = std::atoi(args[++i].c_str());
        } else if (folder.empty() && !args[i].starts_with("-")) {
            folder = args[i];
        } else {
            return usage();
        }
    }
    // The slider starts at 5: moving it there would not start a pass.
    if (folder.empty() || level < 0 || level > 100 || level == 5)
        return usage();
    const QString absolute = QDir(QString::fromStdString(folder)).absolutePath();
    const int expected = static_cast<int>(QDir(absolute).entryList(QDir::Files).size());

    return runInMainWindow(
        argc, argv, absolute, timeoutSeconds,
        [&](CMainDlg& window) {
            return std::make_unique<EstimatePassRun>(window, expected, level);
        },
        "brv_bench_estimate_pass: the pass did not end within the time");
}
