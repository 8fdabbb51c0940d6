// The mode beside the level slider: the control of the chosen mode shows, the collection follows
// the choice, and the window comes back with it.

#include "scripted_prompts.h"
#include "tests/support/named_widget.h"
#include "ui_test_main.h"

#include "main_dlg.h"

#include "collection/picture_collection.h"
#include "core/settings.h"
#include "ui/picture_list_model.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>

#include <memory>

// Drives real main windows through the mode box and its spin boxes, then checks both which
// controls show and which goal the collection holds. A helper builds and shows each window with
// scripted prompts in place of real dialogs. What one window leaves behind is what the next one
// starts with, so the main test closes and destroys its first window before opening a second. The
// settings therefore have to be set up before any window exists, and a mode chosen in one test
// carries over into the next.
class GoalModeTest : public QObject
{
    Q_OBJECT

private:
    // Hands the window its prompts and, on request, a plain pointer to them. The pointer is taken
    // before the move, since the unique_ptr is empty afterwards; callers use it only while the
    // window lives. A window that isn't exposed gives just a warning, because QVERIFY returns
    // without a value and can't be used in a function that returns one.
    static std::unique_ptr<CMainDlg> openWindow(ScriptedPrompts** prompts = nullptr)
    {
        auto scripted = std::make_unique<ScriptedPrompts>();
        if (prompts)
            *prompts = scripted.get();
        auto window = std::make_unique<CMainDlg>(std::move(scripted));
        window->OnInit();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not exposed");
        return window;
    }

    static QComboBox* mode(CMainDlg& window)
    {
        return namedWidget<QComboBox>(window, "cb_goal_mode");
    }

private slots:
    void initTestCase() { InitSettings(); }

    void choiceShowsItsControlAndComesBack_data()
    {
        QTest::addColumn<int>("modeIndex");
        QTest::addColumn<int>("sizeKb");
        QTest::addColumn<double>("similarity");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("goalKey");

        // 350 KB becomes 350 * 1024 = 358400 bytes in the goal. The 0.97 is no part of this goal,
        // yet it must still be in its box when the window comes back.
        QTest::newRow("target size")
            << 1 << 350 << 0.97 << "sb_max_size"
            << QString::fromStdString(CompressionGoal{GoalKind::MaxSize, 350 * 1024, 0}.key());
        QTest::newRow("same look")
            << 2 << 200 << 0.93 << "sb_similarity"
            << QString::fromStdString(CompressionGoal{GoalKind::Similarity, 0, 0.93}.key());
        QTest::newRow("lossless") << 3 << 200 << 0.97 << ""
                                  << QString::fromStdString(
                                         CompressionGoal{GoalKind::Lossless}.key());
        QTest::newRow("level") << 0 << 200 << 0.97 << "sb_quarlity" << QString();
    }

    void choiceShowsItsControlAndComesBack()
    {
        QFETCH(int, modeIndex);
        QFETCH(int, sizeKb);
        QFETCH(double, similarity);
        QFETCH(QString, control);
        QFETCH(QString, goalKey);
        const char* controls[] = {"sb_quarlity", "sb_max_size", "sb_similarity"};
        {
            const std::unique_ptr<CMainDlg> first = openWindow();
            // Both numbers are entered before the mode is chosen, so the goal has to pick up a
            // value already in its box. Setting all three in every row also makes a row
            // independent of what the row before it stored.
            namedWidget<QSpinBox>(*first, "sb_max_size")->setValue(sizeKb);
            namedWidget<QDoubleSpinBox>(*first, "sb_similarity")->setValue(similarity);
            mode(*first)->setCurrentIndex(modeIndex);
            // isHidden tells whether the control itself was hidden, whatever its parents do, so
            // the check doesn't depend on the window being exposed.
            for (const char* name : controls)
                QCOMPARE(!namedWidget<QWidget>(*first, name)->isHidden(), control == name);
            QCOMPARE(!namedWidget<QLabel>(*first, "text_quarlity")->isHidden(), modeIndex == 0);
            QCOMPARE(!namedWidget<QLabel>(*first, "text_hint")->isHidden(), modeIndex == 0);
            QCOMPARE(QString::fromStdString(first->collection().goal().key()), goalKey);
            first->close();
        }
        // Nothing is set in this window: the mode, both numbers and the goal can't come from the
        // first one's widgets, which are gone by now.
        const std::unique_ptr<CMainDlg> second = openWindow();
        QCOMPARE(mode(*second)->currentIndex(), modeIndex);
        QCOMPARE(namedWidget<QSpinBox>(*second, "sb_max_size")->value(), sizeKb);
        QCOMPARE(namedWidget<QDoubleSpinBox>(*second, "sb_similarity")->value(), similarity);
        for (const char* name : controls)
            QCOMPARE(!namedWidget<QWidget>(*second, name)->isHidden(), control == name);
        QCOMPARE(QString::fromStdString(second->collection().goal().key()), goalKey);
        second->close();
    }

    // A lossless estimate is of a file with the source's very pixels: figure 1.000, never larger.
    void losslessEstimateIsIdentical()
    {
        // Declared before the window, so the folder is deleted only after the window that reads
        // from it is gone.
        QTemporaryDir folder;
        const QString picture = folder.filePath(QStringLiteral("screen.png"));
        // The picture has wrapping ramps (x = 85 gives red 255, x = 86 gives 258 % 256 = 2) and a
        // left strip of 20 fully transparent columns. ARGB32 keeps the colour of those columns, as
        // it isn't multiplied by alpha.
        QImage image(160, 120, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgba(x * 3 % 256, y / 8 * 30 % 256, 90, x < 20 ? 0 : 255));
        }
        // For PNG, Qt takes the quality as compression effort only: 100 writes a large, barely
        // compressed file without touching a pixel, which leaves the estimate room to be smaller.
        QVERIFY(image.save(picture, "PNG", 100));
        ScriptedPrompts* prompts = nullptr;
        const std::unique_ptr<CMainDlg> window = openWindow(&prompts);
        // Chosen before the picture is added, so the estimate is made for this goal from the
        // start.
        mode(*window)->setCurrentIndex(3);
        QCOMPARE(mode(*window)->currentText(), QStringLiteral("无损"));
        prompts->fileAnswers = {{picture}};
        QTest::mouseClick(namedWidget<QPushButton>(*window, "btn_addFile"), Qt::LeftButton);
        auto* model =
            qobject_cast<PictureListModel*>(namedWidget<QListView>(*window, "lv_test1")->model());
        QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 1, 60000);
        const QModelIndex row = model->index(0, 0);
        const int estimateRole =
            PictureListModel::CellTextRole + PictureListModel::EstimatedSizeColumn;
        // The estimate arrives some time after the row does. Each column's text has a role of its
        // own, CellTextRole plus the column, and a text ending in B counts as the finished size.
        // The tooltip is read only after that.
        QTRY_VERIFY_WITH_TIMEOUT(row.data(estimateRole).toString().endsWith(QStringLiteral("B")),
                                 60000);
        const QString tip = row.data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains(QStringLiteral("1.000")), qPrintable(tip));
        window->close();
    }

    // The spin box pulls a value outside its range to the nearest end without complaint: 0.5
    // becomes 0.90 and 1.0 becomes 0.99, so full identity can't be asked for here.
    void similarityStaysInItsRange()
    {
        const std::unique_ptr<CMainDlg> window = openWindow();
        auto* similarity = namedWidget<QDoubleSpinBox>(*window, "sb_similarity");
        similarity->setValue(0.5);
        QCOMPARE(similarity->value(), 0.90);
        similarity->setValue(1.0);
        QCOMPARE(similarity->value(), 0.99);
        window->close();
    }
};

BRV_UI_TEST_MAIN(GoalModeTest)
#include "goal_mode_test.moc"
