// What the list and tile views show, checked on what they paint in the real window at its
// default size: every text of a row once, inside its cell and not cut short (names are cut in
// the middle), and pictures that cannot be read saying so.

#include "painted_texts.h"
#include "scripted_prompts.h"
#include "scripted_window.h"
#include "tests/support/named_widget.h"
#include "ui_test_main.h"
#include "window_rows.h"

#include "collection/picture_collection.h"
#include "core/app_folders.h"
#include "engine/image_ops.h"
#include "main_dlg.h"
#include "ui/picture_list_delegate.h"
#include "ui/picture_list_model.h"
#include "ui/picture_tile_delegate.h"
#include "ui/row_texts.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

constexpr int loadTimeout = 180000;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

/// The texts painted inside a rectangle, by where their middle lands.
QList<PaintedText> textsIn(const QList<PaintedText>& texts, const QRect& area)
{
    QList<PaintedText> inside;
    for (const PaintedText& text : texts) {
        if (area.contains(text.rect.center().toPoint()))
            inside << text;
    }
    return inside;
}

/// True when `shown` is `full`, or `full` cut in the middle with an ellipsis.
bool showsOrElidesInTheMiddle(const QString& shown, const QString& full)
{
    if (shown == full)
        return true;
    const qsizetype ellipsis = shown.indexOf(QChar(0x2026));
    if (ellipsis <= 0 || ellipsis == shown.size() - 1)
        return false;
    return full.startsWith(shown.left(ellipsis)) && full.endsWith(shown.mid(ellipsis + 1));
}

/// The window's rows with some cells replaced: those of one row, or of every row (row -1).
class CellsOverridden : public QIdentityProxyModel
{
public:
    CellsOverridden(int row, QHash<int, QVariant> cells) : m_row(row), m_cells(std::move(cells)) {}

    QVariant data(const QModelIndex& index, int role) const override
    {
        if ((m_row < 0 || index.row() == m_row) && m_cells.contains(role))
            return m_cells.value(role);
        return QIdentityProxyModel::data(index, role);
    }

private:
    int m_row;
    QHash<int, QVariant> m_cells;
};

} // namespace

class WindowTextsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<CMainDlg> m_window;
    ScriptedPrompts* m_prompts = nullptr;

    const QString longChineseName = QStringLiteral(
        "2023年夏天 家庭聚会 海边日落全景照片 DSC_004517 最终修改版本（第三稿）.png");
    const QString longLatinName = QStringLiteral(
        "IMG_20240612_181455_HDR_panorama_of_the_old_harbour_from_the_lighthouse_edit.jpg");

    template <class T> T* widget(const char* name) { return namedWidget<T>(*m_window, name); }
    QListView* list() { return widget<QListView>("lv_test1"); }
    QString path(const QString& name) const { return m_folder->filePath(name); }

    QString cell(int row, int column) { return windowRows::cell(*m_window, row, column); }
    int rowNamed(const QString& name) { return windowRows::rowNamed(*m_window, name); }
    bool settled() { return windowRows::settled(*m_window); }

    // Checks each row painted in the list: its five texts, each once, each in its own cell, and
    // under an estimate the word for its similarity; sizes and words whole, the name whole or cut
    // in the middle. Returns how many names were cut.
    int checkPaintedRows()
    {
        const QList<PaintedText> painted = paintedTexts(list()->viewport());
        const QFontMetrics metrics = list()->fontMetrics();
        int elidedNames = 0;
        for (int row = 0; row < list()->model()->rowCount(); ++row) {
            const QRect rowRect = list()->visualRect(list()->model()->index(row, 0));
            const QList<PaintedText> inRow = textsIn(painted, rowRect);
            QStringList shown;
            for (const PaintedText& text : inRow)
                shown << text.text;
            const QString where = QStringLiteral("row %1: %2").arg(row).arg(shown.join(" | "));
            const QString word = list()
                                     ->model()
                                     ->index(row, 0)
                                     .data(PictureListModel::SimilarityWordRole)
                                     .toString();
            if (inRow.size() != (word.isEmpty() ? 5 : 6)) {
                qWarning("%s", qPrintable(where));
                return -1;
            }
            for (int column = 0; column < PictureListModel::ColumnCount; ++column) {
                const QRect box = PictureListDelegate::cellRect(rowRect, column, metrics);
                QList<PaintedText> inCell = textsIn(inRow, box);
                const QString full = column == PictureListModel::RemoveColumn
                                         ? QStringLiteral("删除")
                                         : cell(row, column);
                const QString context = QStringLiteral("%1, column %2").arg(where).arg(column);
                if (column == PictureListModel::EstimatedSizeColumn && !word.isEmpty()) {
                    // The word sits under the size, whole and inside the cell.
                    const auto isWord = [&](const PaintedText& text) {
                        return text.text == word && QRectF(box).contains(text.rect);
                    };
                    const qsizetype words = std::count_if(inCell.begin(), inCell.end(), isWord);
                    if (words != 1) {
                        qWarning("%s: word %s not shown once", qPrintable(context),
                                 qPrintable(word));
                        return -1;
                    }
                    inCell.erase(std::find_if(inCell.begin(), inCell.end(), isWord));
                }
                if (inCell.size() != 1) {
                    qWarning("%s", qPrintable(context));
                    return -1;
                }
                const PaintedText& text = inCell.front();
                // Inside the cell, rounding of the text box aside.
                if (!QRectF(box).adjusted(-0.5, -0.5, 0.5, 0.5).contains(text.rect)) {
                    qWarning("%s: text box %g..%g outside the cell %d..%d", qPrintable(context),
                             text.rect.left(), text.rect.right(), box.left(), box.right());
                    return -1;
                }
                if (column == PictureListModel::NameColumn) {
                    if (!showsOrElidesInTheMiddle(text.text, full)) {
                        qWarning("%s: name shown as %s", qPrintable(context),
                                 qPrintable(text.text));
                        return -1;
                    }
                    elidedNames += text.text != full;
                } else if (text.text != full) {
                    qWarning("%s: shown as %s", qPrintable(context), qPrintable(text.text));
                    return -1;
                }
            }
        }
        return elidedNames;
    }

private slots:
    void initTestCase()
    {
        initImageLibrary();
        EnsureAppFolders();
        m_folder = std::make_unique<QTemporaryDir>();
        // Real sizes from a few bytes to megabytes, a 5,000-pixel picture and long names, plus
        // two files that only look like pictures.
        windowRows::makePicture(path(longChineseName), 1400, 1000, "plasma:fractal");
        windowRows::makePicture(path(longLatinName), 5640, 3172, "gradient:orange-navy");
        windowRows::makePicture(path("a.png"), 3, 2, "xc:white");
        writeFile(path("empty.jpg"), {});
        writeFile(path("letter.jpg"), "This is a letter, not a picture.\n");

        m_window = openScriptedWindow(m_prompts);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(m_window->size(), QSize(1020, 670));
        QVERIFY(m_window->addFolder(m_folder->path()));
        QCOMPARE(list()->model()->rowCount(), 5);
        QTRY_VERIFY_WITH_TIMEOUT(settled(), loadTimeout);
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_folder.reset();
    }

    void picturesThatCannotBeReadSaySo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty file") << QStringLiteral("empty.jpg");
        QTest::newRow("text named .jpg") << QStringLiteral("letter.jpg");
    }

    void picturesThatCannotBeReadSaySo()
    {
        QFETCH(QString, name);
        const int row = rowNamed(name);
        QVERIFY(row >= 0);
        QCOMPARE(cell(row, PictureListModel::PixelSizeColumn), QStringLiteral("无法读取"));
        QCOMPARE(cell(row, PictureListModel::OriginalSizeColumn), QStringLiteral("—"));
        QCOMPARE(cell(row, PictureListModel::EstimatedSizeColumn), QStringLiteral("—"));
        const QStringList tip =
            list()->model()->index(row, 0).data(Qt::ToolTipRole).toString().split('\n');
        // The name, the reason in plain words, and the image library's own text.
        QCOMPARE(tip.size(), qsizetype(3));
        QCOMPARE(tip.front(), name);
        QVERIFY(!tip[1].isEmpty() && !tip.back().isEmpty());
        QVERIFY(list()
                    ->model()
                    ->index(row, 0)
                    .data(PictureListModel::CellFailedRole + int(PictureListModel::PixelSizeColumn))
                    .toBool());
    }

    void readablePicturesShowTheirSizes()
    {
        const int row = rowNamed(longLatinName);
        QVERIFY(row >= 0);
        QCOMPARE(cell(row, PictureListModel::PixelSizeColumn), QStringLiteral("5640*3172"));
        QVERIFY(
            cell(rowNamed(longChineseName), PictureListModel::OriginalSizeColumn).endsWith(" MB"));
        QVERIFY(cell(rowNamed("a.png"), PictureListModel::OriginalSizeColumn).endsWith(" B"));
    }

    void eachRowTextIsPaintedOnceInsideItsCell() { QCOMPARE(checkPaintedRows(), 2); }

    void theWidestSizeTextsStillFit()
    {
        // The widest texts a size cell can hold, in the row of the shortest name, drawn by the
        // list's own delegate at its own width.
        const int row = rowNamed("a.png");
        const QString widestSize = rowTexts::fileSize(1073731461);
        QCOMPARE(widestSize, QStringLiteral("1023.99 MB"));
        const auto text = [](int column) { return PictureListModel::CellTextRole + column; };
        const auto failed = [](int column) { return PictureListModel::CellFailedRole + column; };
        const QList<QPair<int, QHash<int, QVariant>>> states = {
            {row,
             {{text(PictureListModel::PixelSizeColumn), rowTexts::pixelSize(99999, 99999)},
              {text(PictureListModel::OriginalSizeColumn), widestSize},
              {text(PictureListModel::EstimatedSizeColumn), widestSize}}},
            {-1,
             {{text(PictureListModel::EstimatedSizeColumn), rowTexts::estimating()},
              {PictureListModel::SimilarityWordRole, QString()}}},
            {row,
             {{text(PictureListModel::EstimatedSizeColumn), rowTexts::compressFailed()},
              {failed(PictureListModel::EstimatedSizeColumn), true},
              {PictureListModel::SimilarityWordRole, QString()}}}};
        QAbstractItemModel* shown = list()->model();
        QItemSelectionModel* selection = list()->selectionModel();
        for (const auto& [overriddenRow, cells] : states) {
            CellsOverridden override(overriddenRow, cells);
            override.setSourceModel(shown);
            list()->setModel(&override);
            // The view lays its rows out on the next turn of the event loop.
            QCoreApplication::processEvents();
            const int painted = checkPaintedRows();
            // Back to the window's own model and the selection the tiles share.
            list()->setModel(shown);
            list()->setSelectionModel(selection);
            QCoreApplication::processEvents();
            QVERIFY(painted >= 0);
        }
    }

    void headerTitlesStandOverTheirCells()
    {
        const QRect rowRect = list()->visualRect(list()->model()->index(0, 0));
        const QFontMetrics metrics = list()->fontMetrics();
        const QList<std::pair<QWidget*, int>> titles = {
            {widget<QLabel>("header_name"), PictureListModel::NameColumn},
            {widget<QLabel>("header_size"), PictureListModel::PixelSizeColumn},
            {widget<QLabel>("header_orig"), PictureListModel::OriginalSizeColumn},
            {widget<QLabel>("header_zip"), PictureListModel::EstimatedSizeColumn},
            {widget<QLabel>("header_op"), PictureListModel::RemoveColumn}};
        for (const auto& [title, column] : titles) {
            const QRect box = PictureListDelegate::cellRect(rowRect, column, metrics);
            const QPoint cellLeft = list()->viewport()->mapToGlobal(box.topLeft());
            const QPoint titleLeft = title->mapToGlobal(QPoint(0, 0));
            QCOMPARE(titleLeft.x(), cellLeft.x());
            QCOMPARE(title->width(), box.width());
        }
    }

    void eachTileShowsItsNameAndEstimateOnce()
    {
        QTest::mouseClick(widget<QPushButton>("btn_tab_change"), Qt::LeftButton);
        QCOMPARE(widget<QStackedWidget>("tab_image")->currentIndex(), 0);
        QAbstractItemView* tiles = widget<QListView>("tv_thumb");
        const QList<PaintedText> painted = paintedTexts(tiles->viewport());
        int unreadableTiles = 0;
        int elidedNames = 0;
        for (int row = 0; row < tiles->model()->rowCount(); ++row) {
            const QModelIndex index = tiles->model()->index(row, 0);
            const QRect tile = tiles->visualRect(index);
            const QString name = index.data(Qt::DisplayRole).toString();
            QList<PaintedText> shown = textsIn(painted, tile);
            const auto isUnreadable = [](const PaintedText& text) {
                return text.text == QStringLiteral("无法读取");
            };
            if (std::any_of(shown.begin(), shown.end(), isUnreadable)) {
                ++unreadableTiles;
                shown.erase(std::find_if(shown.begin(), shown.end(), isUnreadable));
            }
            QStringList texts;
            for (const PaintedText& text : shown)
                texts << text.text;
            const QString where = QStringLiteral("tile %1: %2").arg(row).arg(texts.join(" | "));
            // The name, the list's estimate under it, and the similarity word beside the
            // estimate where both fit.
            const QString word = index.data(PictureListModel::SimilarityWordRole).toString();
            QVERIFY2(shown.size() == 2 || (shown.size() == 3 && texts[2] == word),
                     qPrintable(where));
            QVERIFY2(showsOrElidesInTheMiddle(texts[0], name), qPrintable(where));
            elidedNames += texts[0] != name;
            QCOMPARE(texts[1], cell(row, PictureListModel::EstimatedSizeColumn));
            QVERIFY2(shown[1].rect.top() >= shown[0].rect.bottom() - 1, qPrintable(where));
            for (const PaintedText& text : shown)
                QVERIFY2(QRectF(tile).contains(text.rect), qPrintable(where + " / " + text.text));
        }
        QCOMPARE(unreadableTiles, 2);
        // Both long names are shortened in the middle, where their extensions stay in sight.
        QCOMPARE(elidedNames, 2);
        QTest::mouseClick(widget<QPushButton>("btn_tab_change"), Qt::LeftButton);
    }

    // A large window shares its room out: the name cells and the preview grow, every text still
    // fits its cell, and the tiles spread over the whole width.
    void aLargeWindowSharesItsRoom()
    {
        const QFontMetrics metrics = list()->fontMetrics();
        const auto nameWidth = [&] {
            return PictureListDelegate::cellRect(list()->viewport()->rect(),
                                                 PictureListModel::NameColumn, metrics)
                .width();
        };
        auto* pane = widget<QWidget>("bg1_preview");
        const int defaultName = nameWidth();
        const QSize defaultPane = pane->size();
        const int defaultElided = checkPaintedRows();
        QVERIFY(defaultElided >= 0);

        m_window->resize(1920, 1040);
        QTRY_COMPARE(m_window->size(), QSize(1920, 1040));
        QCoreApplication::processEvents();
        QVERIFY2(nameWidth() - defaultName >= 900 / 2,
                 qPrintable(QStringLiteral("%1 -> %2").arg(defaultName).arg(nameWidth())));
        QVERIFY(pane->width() >= defaultPane.width() * 3 / 2);
        QVERIFY(pane->height() > defaultPane.height());
        const int largeElided = checkPaintedRows();
        QVERIFY(largeElided >= 0 && largeElided < std::max(1, defaultElided));

        m_window->resize(1020, 670);
        QTRY_COMPARE(m_window->size(), QSize(1020, 670));
        // At the default size the five tiles wrap; the first row reaches across the view, with
        // no strip as wide as a third of a tile left at its right.
        QTest::mouseClick(widget<QPushButton>("btn_tab_change"), Qt::LeftButton);
        auto* tiles = widget<QListView>("tv_thumb");
        QTRY_VERIFY(tiles->isVisible());
        QCoreApplication::processEvents();
        const QRect first = tiles->visualRect(tiles->model()->index(0, 0));
        int lastInRow = 0;
        while (lastInRow + 1 < tiles->model()->rowCount() &&
               tiles->visualRect(tiles->model()->index(lastInRow + 1, 0)).top() == first.top())
            ++lastInRow;
        QVERIFY(lastInRow + 1 < tiles->model()->rowCount());
        const QRect last = tiles->visualRect(tiles->model()->index(lastInRow, 0));
        const int cell = tiles->gridSize().width();
        const int strip = tiles->viewport()->width() - (last.left() + cell);
        QVERIFY2(strip >= 0 && strip < PictureTileDelegate::tileWidth / 3,
                 qPrintable(QStringLiteral("%1 tiles of %2 in %3")
                                .arg(lastInRow + 1)
                                .arg(cell)
                                .arg(tiles->viewport()->width())));
        QTest::mouseClick(widget<QPushButton>("btn_tab_change"), Qt::LeftButton);
    }

    // Last: the run replaces every estimate.
    void failedRowsSaySoAndOnePromptTellsWhy()
    {
        QTemporaryDir scratch;
        const QString vanished = scratch.filePath("out");
        QVERIFY(QDir().mkpath(vanished));
        m_prompts->folderAnswers = {vanished};
        QTest::mouseClick(widget<QRadioButton>("custom_folder"), Qt::LeftButton);
        QTest::mouseClick(widget<QPushButton>("btn_selectFolder"), Qt::LeftButton);
        QCOMPARE(m_window->outputFolder(), vanished);
        QVERIFY(QDir(vanished).removeRecursively());

        QTest::mouseClick(widget<QPushButton>("btn_start"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_prompts->tips.size(), size_t(1), loadTimeout);
        QVERIFY(!m_window->collection().isRunning());
        const TipTexts& shown = m_prompts->tips.front();
        QCOMPARE(shown.title, QStringLiteral("提示"));
        QCOMPARE(shown.message, QStringLiteral("5张图片中有5张压缩失败："));
        // The first failure with its reason in plain words, how many more there are, and what to
        // do about a folder that cannot be written.
        const QStringList parts = shown.note1.split(QStringLiteral("："));
        QCOMPARE(parts.size(), qsizetype(2));
        QVERIFY(shown.note1.startsWith(cell(0, PictureListModel::NameColumn).left(7)));
        QCOMPARE(parts[1], QStringLiteral("无法写入输出文件夹"));
        QCOMPARE(shown.note2, QStringLiteral("另有4张，原因见列表中“压缩失败”的提示"));
        QCOMPARE(shown.note3, QStringLiteral("请选择其他输出文件夹"));
        // The output folder is gone, so there is no folder to open.
        QVERIFY(m_prompts->urls.isEmpty());

        for (int row = 0; row < list()->model()->rowCount(); ++row) {
            const QModelIndex index = list()->model()->index(row, 0);
            QCOMPARE(cell(row, PictureListModel::EstimatedSizeColumn), QStringLiteral("压缩失败"));
            QVERIFY(index
                        .data(PictureListModel::CellFailedRole +
                              int(PictureListModel::EstimatedSizeColumn))
                        .toBool());
            const QStringList tip = index.data(Qt::ToolTipRole).toString().split('\n');
            QVERIFY2(tip.size() >= 2 && !tip.back().isEmpty(), qPrintable(tip.join('|')));
        }
        QVERIFY(checkPaintedRows() >= 0);
    }
};

BRV_UI_TEST_MAIN(WindowTextsTest)
#include "window_texts_test.moc"
