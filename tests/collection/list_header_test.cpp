// The list header's totals and each row's similarity figure in the real main window: they follow
// the level, add up over the pictures, keep failed pictures apart, and after a run give what the
// run wrote.

#include "scripted_prompts.h"
#include "scripted_window.h"
#include "ui_test_main.h"

#include "collection/picture_collection.h"
#include "core/app_folders.h"
#include "core/text_utils.h"
#include "display_language.h"
#include "engine/image_ops.h"
#include "engine/memory_budget.h"
#include "engine/picture_step.h"
#include "main_dlg.h"
#include "ui/list_totals.h"
#include "ui/picture_list_model.h"
#include "ui/row_texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QSlider>
#include <QTemporaryDir>

#include <Magick++.h>

#include <memory>

namespace {

// An upper bound of two minutes, in milliseconds: the QTRY checks poll and go on as soon as their
// condition holds.
constexpr int settleTimeout = 120000;

// plasma:fractal is ImageMagick's built-in random pattern, so the bytes differ from run to run.
// That is why expected figures are computed from the files themselves instead of being fixed
// numbers. The extension of the path picks the format written.
void makePicture(const QString& path, int width, int height)
{
    Magick::Image image;
    image.size(Magick::Geometry(width, height));
    image.read("plasma:fractal");
    image.write(path.toStdString());
}

/// What the engine itself estimates for a picture at a level.
EstimateResult engineEstimate(const QString& path, int level)
{
    MemoryBudget budget(defaultMemoryBudget());
    return estimatePicture(buildPictureItem(path.toStdString()),
                           CompressionSettings::forBatch(level), budget);
}

} // namespace

// Drives a real main window over a temporary folder and compares its texts with ones worked out
// separately through engineEstimate(). Qt Test calls init() and cleanup() around every test and
// every data row, so each starts with an empty folder and a new window. Estimates arrive from
// background work, so a test waits for settled() and then still polls the header, which is
// refreshed a little later.
class ListHeaderTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<CMainDlg> m_window;
    ScriptedPrompts* m_prompts = nullptr;

    QString path(const QString& name) const { return m_folder->filePath(name); }
    QString header() const { return m_window->findChild<QLabel*>("text_imgNum")->text(); }
    QAbstractItemModel* rows() const
    {
        return m_window->findChild<QListView*>("lv_test1")->model();
    }
    QSlider* slider() const { return m_window->findChild<QSlider*>("sb_quarlity"); }
    QVariant rowData(int row, int role) const { return rows()->index(row, 0).data(role); }
    // Looks a row up by its name, as the order in which the folder's files enter the list is not
    // assumed. Gives -1 when no row carries the name, which the caller has to check.
    int rowNamed(const QString& name) const
    {
        for (int row = 0; row < rows()->rowCount(); ++row) {
            if (rowData(row, PictureListModel::CellTextRole) == name)
                return row;
        }
        return -1;
    }

    // Needs both conditions: no row still shows one of the two placeholder texts for its estimate,
    // and the collection has no work in hand. The placeholders are compared as displayed, so they
    // must follow any change of wording in the list. An empty list counts as settled once the
    // collection is idle.
    bool settled() const
    {
        for (int row = 0; row < rows()->rowCount(); ++row) {
            const QString estimate =
                rowData(row, PictureListModel::CellTextRole + PictureListModel::EstimatedSizeColumn)
                    .toString();
            if (estimate == QStringLiteral("计算中...") || estimate == QStringLiteral("加载中..."))
                return false;
        }
        return !m_window->collection().isWorking();
    }

    /// The header for these pictures at the level, from the engine's own estimates, beside
    /// `cannotCompress` pictures that cannot be compressed (which leave no room for the sizes).
    QString expectedHeader(const QStringList& names, int level, int cannotCompress = 0) const
    {
        qint64 original = 0;
        qint64 estimated = 0;
        for (const QString& name : names) {
            const EstimateResult estimate = engineEstimate(path(name), level);
            // An error text cannot equal the header, so a failed estimate makes the comparison
            // fail and shows the reason in its output.
            if (!estimate.ok())
                return QStringLiteral("estimate failed: ") + QString::fromStdString(estimate.error);
            original += QFileInfo(path(name)).size();
            estimated += qint64(estimate.size);
        }
        const QString saved = QString::fromStdString(formatSavedPercent(original, estimated));
        // The leading count is of the compressible pictures alone: two good and two unreadable
        // files give 共 2 张 and 另 2 张, not 4.
        if (cannotCompress > 0)
            return QStringLiteral("共 %1 张，可省约 %2，另 %3 张无法压缩")
                .arg(names.size())
                .arg(saved)
                .arg(cannotCompress);
        // The count fills %1 first; the three strings then fill %2 to %4 in a single pass, so the
        // percent sign inside the saved share cannot be taken for a marker.
        return QStringLiteral("共 %1 张 %2 → 约 %3，可省 %4")
            .arg(names.size())
            .arg(rowTexts::fileSize(original), rowTexts::fileSize(estimated), saved);
    }

    // The pictures must be on disk before this is called. Once its checks have passed, the rows
    // hold their results for the level the window opened with, which the tests take to be 5.
    void addAll()
    {
        QVERIFY(m_window->addFolder(m_folder->path()));
        QTRY_VERIFY_WITH_TIMEOUT(settled(), settleTimeout);
    }

private slots:
    void initTestCase()
    {
        initImageLibrary();
        EnsureAppFolders();
    }

    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        m_window = openScriptedWindow(m_prompts);
    }

    // The window goes first, so that it is gone when the folder holding its pictures is deleted.
    void cleanup()
    {
        m_window.reset();
        m_folder.reset();
    }

    void totalsAddUpAndSetFailuresApart_data()
    {
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<QStringList>("unreadable");
        QTest::newRow("one photo") << QStringList{"a.jpg"} << QStringList{};
        QTest::newRow("photos and a PNG")
            << QStringList{"a.jpg", "b.jpg", "c.png"} << QStringList{};
        QTest::newRow("with files that are no pictures")
            << QStringList{"a.jpg", "c.png"} << QStringList{"empty.jpg", "letter.png"};
    }

    void totalsAddUpAndSetFailuresApart()
    {
        QFETCH(QStringList, pictures);
        QFETCH(QStringList, unreadable);
        for (const QString& name : pictures)
            makePicture(path(name), name.endsWith("png") ? 160 : 480, 120);
        for (const QString& name : unreadable) {
            QFile file(path(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(name.startsWith("empty") ? QByteArray() : QByteArray("not a picture\n"));
        }
        addAll();
        const QString expected = expectedHeader(pictures, 5, int(unreadable.size()));
        // The header is summed up once per turn of the event loop.
        QTRY_COMPARE(header(), expected);
    }

    // A picture whose estimate cannot be made any more (its file went away) leaves the sums and
    // is counted apart; a run that cannot make it counts it as failed beside what it wrote.
    void failedEstimatesAndCompressionsAreCountedApart()
    {
        for (const char* name : {"a.jpg", "b.jpg", "gone.jpg"})
            makePicture(path(name), 400, 300);
        // The order matters: the picture is loaded and estimated first, then deleted. Its row
        // stays in the list, and only the move to level 30, which has no estimate yet, makes the
        // engine turn to the missing file.
        addAll();
        QVERIFY(QFile::remove(path("gone.jpg")));
        slider()->setValue(30);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), settleTimeout);
        QTRY_COMPARE(header(), expectedHeader({"a.jpg", "b.jpg"}, 30, 1));

        QTest::mouseClick(m_window->findChild<QAbstractButton*>("btn_start"), Qt::LeftButton);
        // The output of b.jpg alone does not show that the run is over. The list must also have
        // settled and a tip must have been raised, or the header could be read in mid-run.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path("b_brvyasuo.jpg")) && settled() &&
                                     !m_prompts->tips.empty(),
                                 settleTimeout);
        const qint64 original = QFileInfo(path("a.jpg")).size() + QFileInfo(path("b.jpg")).size();
        const qint64 written =
            QFileInfo(path("a_brvyasuo.jpg")).size() + QFileInfo(path("b_brvyasuo.jpg")).size();
        QTRY_COMPARE(header(),
                     QStringLiteral("已压缩 2 张 %1 → %2，节省 %3，1 张失败")
                         .arg(rowTexts::fileSize(original), rowTexts::fileSize(written),
                              QString::fromStdString(formatSavedPercent(original, written))));

        // Asking for estimates again leaves the run's account.
        slider()->setValue(31);
        // Only the start is compared, because the number still missing depends on how far the new
        // estimates have come. The count is 3 again, gone.jpg included.
        QTRY_VERIFY(header().startsWith(QStringLiteral("共 3 张，估算中")));
    }

    // The figure beside each estimate and the totals are those of the level on the slider; going
    // back to a level shows its cached figures again.
    void figureAndTotalsFollowTheLevel()
    {
        makePicture(path("a.jpg"), 480, 360);
        makePicture(path("b.png"), 200, 150);
        addAll();
        QTRY_COMPARE(header(), expectedHeader({"a.jpg", "b.png"}, 5));
        const QString atFive = header();

        // Level 95 is new to this window and 5 was estimated by addAll(), so the two turns cover
        // the uncached and the cached path.
        for (const int level : {95, 5}) {
            slider()->setValue(level);
            // One turn of the event loop sums the header up again.
            QCoreApplication::processEvents();
            // A level never asked for is estimated; the figures of one asked for before are
            // kept, so they show at once.
            if (level == 95)
                QCOMPARE(header(), QStringLiteral("共 2 张，估算中（还差 2 张）"));
            else
                QCOMPARE(header(), atFive);
            QTRY_VERIFY_WITH_TIMEOUT(settled(), settleTimeout);
            QTRY_COMPARE(header(), expectedHeader({"a.jpg", "b.png"}, level));
            for (const QString name : {"a.jpg", "b.png"}) {
                const int row = rowNamed(name);
                QVERIFY(row >= 0);
                const double figure = engineEstimate(path(name), level).similarity;
                const QString tip = rowData(row, Qt::ToolTipRole).toString();
                QVERIFY2(tip.contains(QString::number(figure, 'f', 3)), qPrintable(tip));
                const QString word = rowData(row, PictureListModel::SimilarityWordRole).toString();
                // Each bound belongs to the better band: 0.97 gives 几乎无差别, 0.9699 and 0.90 give
                // 轻微, and 0.8999 gives 明显.
                const QString expectedWord = figure >= 0.97   ? QStringLiteral("几乎无差别")
                                             : figure >= 0.90 ? QStringLiteral("轻微")
                                                              : QStringLiteral("明显");
                QCOMPARE(word, expectedWord);
                // The word is flagged visible only in the lowest band, below 0.90, while the
                // tooltip carries it in all three.
                QCOMPARE(rowData(row, PictureListModel::SimilarityVisibleRole).toBool(),
                         figure < 0.90);
                QVERIFY(tip.contains(expectedWord));
                // The thumbnail view is asked for the same row number, so both models must keep
                // the pictures in the same order; the tile's tip has to begin with that name.
                const QString tileTip = m_window->findChild<QListView*>("tv_thumb")
                                            ->model()
                                            ->index(row, 0)
                                            .data(Qt::ToolTipRole)
                                            .toString();
                QVERIFY2(tileTip.startsWith(name) &&
                             tileTip.contains(QString::number(figure, 'f', 3)),
                         qPrintable(tileTip));
            }
        }
        QCOMPARE(header(), atFive);
        // The harder level takes more away from the photo: its figure drops.
        QVERIFY(engineEstimate(path("a.jpg"), 95).similarity <
                engineEstimate(path("a.jpg"), 5).similarity);
    }

    // The longest header texts, with four-digit counts and sizes near 1000 GB, fit beside the title
    // and the view switch at the default window size in either language.
    void longestHeaderFitsInBothLanguages_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::newRow("Chinese") << true;
        QTest::newRow("English") << false;
    }

    void longestHeaderFitsInBothLanguages()
    {
        QFETCH(bool, chinese);
        // Qt Test has already opened a window for this row through init(). It is closed and opened
        // again so that its texts are built with the chosen language in place; translations stays
        // alive until the test returns.
        cleanup();
        const UiTranslations translations(chinese);
        init();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        auto* label = m_window->findChild<QLabel*>("text_imgNum");
        const auto* viewSwitch = m_window->findChild<QWidget*>("btn_tab_change");
        m_window->findChild<QWidget*>("tab_main")->setProperty("currentIndex", 1);
        // This is 999.9 times 2^30 bytes, just under 1000 GB. With a third of it as the result,
        // both size texts have three digits before the point.
        const std::uint64_t largest = std::uint64_t(999.9 * 1024 * 1024 * 1024);
        // The braces fill the fields by position: pictures, counted, waiting, failed, original
        // bytes, result bytes, the after-run flag and, for the stopped run, the number not
        // started. A field added in the middle of ListTotals would shift those after it.
        ListTotals estimated{9999, 9000, 0, 999, largest, largest / 3, false};
        ListTotals afterRun = estimated;
        afterRun.afterRun = true;
        ListTotals waiting{9999, 0, 9999, 0, 0, 0, false};
        // A stopped run names what it wrote, what failed and what it never started.
        ListTotals stopped{9999, 8000, 0, 999, largest, largest / 3, true, 999};
        // Pictures this program made are named after the failures.
        ListTotals madeHere = estimated;
        madeHere.leftOut = 999;
        ListTotals runBesideMadeHere = afterRun;
        runBesideMadeHere.leftOut = 999;
        for (const ListTotals& totals :
             {estimated, afterRun, waiting, stopped, madeHere, runBesideMadeHere}) {
            label->setText(listTotalsText(totals));
            QCoreApplication::processEvents();
            QTRY_VERIFY(label->isVisible());
            const int needed = label->fontMetrics().horizontalAdvance(label->text());
            // A long text must not win its room by pushing the window wider, so the width is
            // checked again for each one.
            QCOMPARE(m_window->width(), 1020);
            QVERIFY2(needed <= label->contentsRect().width(),
                     qPrintable(QStringLiteral("\"%1\": %2 wide in %3")
                                    .arg(label->text())
                                    .arg(needed)
                                    .arg(label->contentsRect().width())));
            // geometry() is relative to the parent, so this comparison relies on the label and the
            // switch sharing one.
            QVERIFY(label->geometry().right() < viewSwitch->geometry().left());
        }
    }

    // Each row is one ListTotals, field by field, with the exact text expected. The type of every
    // value must match its column, which is why zeros for the byte sums are written qint64(0).
    void totalsTexts_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("counted");
        QTest::addColumn<int>("waiting");
        QTest::addColumn<int>("failed");
        QTest::addColumn<qint64>("original");
        QTest::addColumn<qint64>("result");
        QTest::addColumn<bool>("afterRun");
        QTest::addColumn<int>("notStarted");
        QTest::addColumn<int>("leftOut");
        QTest::addColumn<QString>("text");
        const qint64 mb = 1024 * 1024;
        QTest::newRow("empty") << 0 << 0 << 0 << 0 << qint64(0) << qint64(0) << false << 0 << 0
                               << QStringLiteral("共 0 张");
        QTest::newRow("all estimated")
            << 12 << 12 << 0 << 0 << qint64(45.3 * mb) << qint64(12.1 * mb) << false << 0 << 0
            << QStringLiteral("共 12 张 45.30 MB → 约 12.10 MB，可省 73%");
        // While estimates are missing the sums are withheld: 9 of 12 pictures are counted here,
        // yet neither their sizes nor a share is shown.
        QTest::newRow("some still missing")
            << 12 << 9 << 3 << 0 << qint64(40 * mb) << qint64(10 * mb) << false << 0 << 0
            << QStringLiteral("共 12 张，估算中（还差 3 张）");
        // 6 GB is 6442450944 bytes, more than 32 bits can hold, so sums kept in a 32-bit type
        // would fail this row.
        QTest::newRow("beyond 4 GB")
            << 3 << 3 << 0 << 0 << qint64(6) * 1024 * mb << qint64(1536) * mb << false << 0 << 0
            << QStringLiteral("共 3 张 6.00 GB → 约 1.50 GB，可省 75%");
        QTest::newRow("only failures") << 2 << 0 << 0 << 2 << qint64(0) << qint64(0) << false << 0
                                       << 0 << QStringLiteral("共 2 张，均无法压缩");
        QTest::newRow("a run that made nothing")
            << 3 << 0 << 0 << 3 << qint64(0) << qint64(0) << true << 0 << 0
            << QStringLiteral("3 张压缩失败");
        QTest::newRow("after a run")
            << 5 << 4 << 0 << 1 << qint64(2000) << qint64(500) << true << 0 << 0
            << QStringLiteral("已压缩 4 张 1.95 KB → 500.00 B，节省 75%，1 张失败");
        // A result larger than its source is said to be so, as brvcompress says it.
        QTest::newRow("larger than before")
            << 1 << 1 << 0 << 0 << qint64(1000) << qint64(1100) << false << 0 << 0
            << QStringLiteral("共 1 张 1000.00 B → 约 1.07 KB，可省 -10%");
        // 4 written, 1 failed and 4 not started make up the 9. With pictures not started to name,
        // the sizes drop out and only the share stays.
        QTest::newRow("a stopped run")
            << 9 << 4 << 0 << 1 << qint64(2000) << qint64(500) << true << 4 << 0
            << QStringLiteral("已压缩 4 张，节省 75%，1 张失败，4 张未开始");
        QTest::newRow("stopped before anything was written")
            << 3 << 0 << 0 << 0 << qint64(0) << qint64(0) << true << 3 << 0
            << QStringLiteral("已压缩 0 张，3 张未开始");
        // Pictures this program made are in no sum and no run; they are named apart.
        QTest::newRow("some already compressed")
            << 5 << 3 << 0 << 0 << qint64(3 * mb) << qint64(1 * mb) << false << 0 << 2
            << QStringLiteral("共 3 张，可省约 67%，另 2 张已压缩过");
        // The leading count is of the pictures summed up, 3 of 5; the other two are named after
        // it, each with its reason. 1 - 1 / 3 rounds to 67%.
        QTest::newRow("failures and already compressed")
            << 5 << 3 << 0 << 1 << qint64(3 * mb) << qint64(1 * mb) << false << 0 << 1
            << QStringLiteral("共 3 张，可省约 67%，另 1 张无法压缩，另 1 张已压缩过");
        QTest::newRow("all already compressed")
            << 2 << 0 << 0 << 0 << qint64(0) << qint64(0) << false << 0 << 2
            << QStringLiteral("共 2 张，均已压缩过");
        QTest::newRow("nothing to count")
            << 3 << 0 << 0 << 1 << qint64(0) << qint64(0) << false << 0 << 2
            << QStringLiteral("共 3 张，1 张无法压缩，另 2 张已压缩过");
        // Almost everything saved is never rounded up to all of it, nor a sliver down to none.
        QTest::newRow("almost everything saved")
            << 2 << 2 << 0 << 0 << qint64(1000 * 1024) << qint64(2048) << false << 0 << 0
            << QStringLiteral("共 2 张 1000.00 KB → 约 2.00 KB，可省 99.8%");
        // 2048 of 1024000 bytes remain, which is 0.2%, so 99.8% is saved. Rounding to whole
        // percents would claim 100, so a decimal is shown.
        QTest::newRow("almost everything saved by a run")
            << 2 << 2 << 0 << 0 << qint64(1000 * 1024) << qint64(2048) << true << 0 << 0
            << QStringLiteral("已压缩 2 张 1000.00 KB → 2.00 KB，节省 99.8%");
        QTest::newRow("almost nothing saved")
            << 1 << 1 << 0 << 0 << qint64(100000) << qint64(99700) << false << 0 << 0
            << QStringLiteral("共 1 张 97.66 KB → 约 97.36 KB，可省 0.3%");
        // Before a run a picture has not failed: it cannot be compressed.
        QTest::newRow("one that cannot be compressed, before a run")
            << 3 << 2 << 0 << 1 << qint64(2000) << qint64(500) << false << 0 << 0
            << QStringLiteral("共 2 张，可省约 75%，另 1 张无法压缩");
        QTest::newRow("a run beside pictures already compressed")
            << 5 << 4 << 0 << 0 << qint64(2000) << qint64(500) << true << 0 << 1
            << QStringLiteral("已压缩 4 张，节省 75%，另 1 张已压缩过");
    }

    void totalsTexts()
    {
        QFETCH(int, pictures);
        QFETCH(int, counted);
        QFETCH(int, waiting);
        QFETCH(int, failed);
        QFETCH(qint64, original);
        QFETCH(qint64, result);
        QFETCH(bool, afterRun);
        QFETCH(int, notStarted);
        QFETCH(int, leftOut);
        QFETCH(QString, text);
        ListTotals totals;
        totals.pictures = pictures;
        totals.counted = counted;
        totals.waiting = waiting;
        totals.failed = failed;
        totals.originalBytes = std::uint64_t(original);
        totals.resultBytes = std::uint64_t(result);
        totals.afterRun = afterRun;
        totals.notStarted = notStarted;
        totals.leftOut = leftOut;
        QCOMPARE(listTotalsText(totals), text);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so moc's output for it has to be included below,
// after the class is complete.
BRV_UI_TEST_MAIN(ListHeaderTest)
#include "list_header_test.moc"
