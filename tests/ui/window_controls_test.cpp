// The main window's controls answer the keyboard and the mouse as desktop programs do: Tab
// reaches every control in reading order with a visible frame around it, the level slider
// follows the keys, and a click beside the pictures lets go of them.

#include "painted_texts.h"
#include "scripted_prompts.h"
#include "scripted_window.h"
#include "tests/support/named_widget.h"
#include "ui_test_main.h"

#include "focus_ring.h"
#include "main_dlg.h"

#include "collection/picture_collection.h"
#include "core/settings.h"

#include <Magick++.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <memory>

// One window and three pictures serve all tests here, unlike a fixture that builds a window per
// test. A test that changes the view or the output folder therefore puts it back, since the Tab
// order expects the list view and the original folder.
class WindowControlsTest : public QObject
{
    Q_OBJECT

private:
    // Declared before the window, so the pictures outlive it.
    QTemporaryDir m_pictures;
    std::unique_ptr<CMainDlg> m_window;
    ScriptedPrompts* m_prompts = nullptr;

    template <class T> T* widget(const char* name) { return namedWidget<T>(*m_window, name); }

    // Sends the key to whatever has the focus and returns what has it afterwards. Something must
    // be focused before the call, so tests set a starting control first.
    static QWidget* pressTab(Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        return QApplication::focusWidget();
    }

    // Every control a person can work: what Tab has to reach.
    QStringList workableControls() const
    {
        // Builds the list from the live window rather than by hand, so a control added later and
        // missed by Tab makes the comparison fail.
        QStringList names;
        for (QWidget* control : m_window->findChildren<QWidget*>()) {
            const bool kind =
                qobject_cast<QAbstractButton*>(control) ||
                qobject_cast<QAbstractSlider*>(control) || qobject_cast<QComboBox*>(control) ||
                qobject_cast<QAbstractSpinBox*>(control) || qobject_cast<QLineEdit*>(control) ||
                qobject_cast<QAbstractItemView*>(control);
            // Parts of other controls (a spin box's line, a combo's list) are reached through them.
            const bool part = control->objectName().isEmpty() ||
                              control->objectName().startsWith(QLatin1String("qt_"));
            // Hidden and disabled controls are skipped by Tab as well, so the result depends on
            // the page and view shown at the time.
            if (!kind || part || !control->isVisible() || !control->isEnabled())
                continue;
            // Of a group of radio buttons, Tab reaches the chosen one; the arrows move between.
            if (auto* radio = qobject_cast<QRadioButton*>(control);
                radio && radio->autoExclusive() && !radio->isChecked())
                continue;
            names << control->objectName();
        }
        // findChildren follows the object tree, not the Tab order, so both sides are sorted before
        // they are compared.
        names.sort();
        return names;
    }

private slots:
    void initTestCase()
    {
        // The image library must be initialized before the pictures are written, and the settings
        // before the window is built.
        Magick::InitializeMagick(nullptr);
        InitSettings();
        QVERIFY(m_pictures.isValid());
        QStringList paths;
        for (int i = 0; i < 3; ++i) {
            const QString path = m_pictures.filePath(QStringLiteral("p%1.png").arg(i));
            Magick::Image(Magick::Geometry(64 + i, 48), Magick::Color("orange"))
                .write(path.toStdString());
            paths << path;
        }
        m_window = openScriptedWindow(m_prompts);
        m_window->activateWindow();
        // Keyboard focus needs an active window; without this wait focusWidget() could be null in
        // pressTab.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_window->addPaths(paths);
        QTRY_COMPARE(widget<QAbstractItemView>("lv_test1")->model()->rowCount(), 3);
        // Tab passes over controls on a hidden page, so the tests must not start before the page
        // has changed.
        QTRY_COMPARE(widget<QStackedWidget>("tab_main")->currentIndex(), 1);
    }

    void cleanupTestCase() { m_window.reset(); }

    void tabReachesEveryControlInReadingOrder()
    {
        widget<QWidget>("btn_addFile")->setFocus(Qt::OtherFocusReason);
        QStringList reached{QApplication::focusWidget()->objectName()};
        // Ends when the focus is back at the first control. The limit of 60 steps, well above the
        // 14 controls expected, stops the loop if Tab gets caught in a circle that leaves the
        // first one out.
        for (int step = 0; step < 60; ++step) {
            const QString name = pressTab()->objectName();
            if (name == reached.front())
                break;
            reached << name;
        }
        QCOMPARE(reached, (QStringList{"btn_addFile", "btn_addFolder", "btn_empty",
                                       "btn_tab_change", "lv_test1", "cb_goal_mode", "sb_quarlity",
                                       "original_folder", "btn_start", "btn_conslution", "btn_menu",
                                       "btn_min", "btn_max", "btn_close"}));
        // The list above fixes the order; this comparison shows that no workable control is
        // missing and none was reached twice.
        QStringList sorted = reached;
        sorted.sort();
        QCOMPARE(sorted, workableControls());
        // Shift+Tab walks back.
        QCOMPARE(pressTab(Qt::ShiftModifier)->objectName(), QStringLiteral("btn_close"));
        QCOMPARE(pressTab(Qt::ShiftModifier)->objectName(), QStringLiteral("btn_max"));
    }

    void theFocusedControlIsFramedWhileTheKeysAreUsed()
    {
        auto* ring = m_window->findChild<FocusRing*>();
        QVERIFY(ring);
        // The focus is put one control ahead so that the slider gets it from a real Tab press,
        // which is what brings up the frame.
        widget<QWidget>("cb_goal_mode")->setFocus(Qt::OtherFocusReason);
        QWidget* slider = pressTab();
        QCOMPARE(slider->objectName(), QStringLiteral("sb_quarlity"));
        QTRY_VERIFY(ring->isVisible());
        QCOMPARE(ring->target(), slider);
        const QRect around = ring->geometry();
        // The slider's corner is mapped into the window, since its own position is relative to its
        // parent and could not be compared with the ring's geometry.
        const QRect control(slider->mapTo(m_window.get(), QPoint()), slider->size());
        QVERIFY(around.contains(control) && around != control);
        QVERIFY(around.adjusted(4, 4, -4, -4).intersects(control));
        // The next control takes the frame; a mouse press puts it away.
        QWidget* next = pressTab();
        QCOMPARE(ring->target(), next);
        // The frame must be gone as soon as the click is handled, so the check after it does not
        // wait.
        QTest::mouseClick(widget<QAbstractItemView>("lv_test1")->viewport(), Qt::LeftButton, {},
                          QPoint(5, 5));
        QVERIFY(!ring->isVisible());
    }

    // All rows start from 50: the arrows move by 1, the page keys by 10, and Home and End go to
    // the limits 0 and 100.
    void sliderFollowsTheKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("level");
        QTest::newRow("Right") << int(Qt::Key_Right) << 51;
        QTest::newRow("Up") << int(Qt::Key_Up) << 51;
        QTest::newRow("Left") << int(Qt::Key_Left) << 49;
        QTest::newRow("Down") << int(Qt::Key_Down) << 49;
        QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 60;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 40;
        QTest::newRow("Home") << int(Qt::Key_Home) << 0;
        QTest::newRow("End") << int(Qt::Key_End) << 100;
    }

    void sliderFollowsTheKeys()
    {
        QFETCH(int, key);
        QFETCH(int, level);
        auto* slider = widget<QSlider>("sb_quarlity");
        // Set anew for each row, because the shared slider still has the value the row before
        // left.
        slider->setValue(50);
        widget<QWidget>("cb_goal_mode")->setFocus(Qt::OtherFocusReason);
        QCOMPARE(pressTab(), slider);
        QTest::keyClick(slider, Qt::Key(key));
        QCOMPARE(slider->value(), level);
        QCOMPARE(widget<QLabel>("text_quarlity")->text(), QString::number(level));
        // The slider, its label and the collection must agree: a slider that moved without telling
        // the collection would compress at the old level.
        QCOMPARE(m_window->collection().level(), level);
    }

    // The values are the object names of the two views, used to look them up.
    void aClickBesideThePicturesLetsGoOfThem_data()
    {
        QTest::addColumn<QString>("view");
        QTest::newRow("list") << QStringLiteral("lv_test1");
        QTest::newRow("tiles") << QStringLiteral("tv_thumb");
    }

    void aClickBesideThePicturesLetsGoOfThem()
    {
        QFETCH(QString, view);
        auto* pictures = m_window->findChild<QAbstractItemView*>(view);
        // The button toggles, so it is clicked only when the wanted view is hidden.
        if (!pictures->isVisible())
            QTest::mouseClick(widget<QAbstractButton>("btn_tab_change"), Qt::LeftButton);
        QTRY_VERIFY(pictures->isVisible());
        const QModelIndex second = pictures->model()->index(1, 0);
        QTest::mouseClick(pictures->viewport(), Qt::LeftButton, {},
                          pictures->visualRect(second).center());
        QItemSelectionModel* selection = pictures->selectionModel();
        QCOMPARE(selection->selectedRows().size(), 1);
        auto* hint = widget<QLabel>("text_pre_loading");
        // With a picture selected the hint gives way to the preview, which may take a moment. Its
        // return below can then be put down to the click.
        QTRY_VERIFY(!hint->isVisible());

        // Below the last row, right of the last tile: no picture there.
        const QRect last = pictures->visualRect(pictures->model()->index(2, 0));
        // The point lies 20 pixels under the last picture in either view. indexAt confirms that it
        // hits none, so a changed layout fails here and not in a puzzling way later.
        const QPoint beside(last.center().x(), last.bottom() + 20);
        QVERIFY(!pictures->indexAt(beside).isValid());
        QTest::mouseClick(pictures->viewport(), Qt::LeftButton, {}, beside);
        QVERIFY(!selection->hasSelection());
        // The current index is cleared along with the selection, since a view keeps the two apart
        // and one could outlast the other.
        QVERIFY(!selection->currentIndex().isValid());
        QVERIFY(hint->isVisible());
        QCOMPARE(hint->text(), QStringLiteral("点击一张图片，在这里预览它"));
        // Goes back to the list, the view the other tests on this window expect.
        if (view == QLatin1String("tv_thumb"))
            QTest::mouseClick(widget<QAbstractButton>("btn_tab_change"), Qt::LeftButton);
    }

    // The start and the last folders tell output folders apart: a long one gives way in the
    // middle, and its tooltip holds it whole.
    void aLongOutputFolderKeepsItsEnds()
    {
        const QString folder = m_pictures.filePath(QStringLiteral(
            "照片/2024 年/夏天 海边 旅行 第二部分 整理后/另一层 很长的 名字/最后的文件夹"));
        // The chooser hands back this path as it stands; the test never creates the folder.
        m_prompts->folderAnswers = {folder};
        QTest::mouseClick(widget<QRadioButton>("custom_folder"), Qt::LeftButton);
        QTest::mouseClick(widget<QAbstractButton>("btn_selectFolder"), Qt::LeftButton);
        QCOMPARE(m_window->outputFolder(), folder);
        auto* edit = widget<QLineEdit>("edit_outpath");
        // The field keeps the whole path as its text. Just the painting is shortened, so what was
        // drawn has to be captured separately.
        QCOMPARE(edit->text(), folder);
        QCOMPARE(edit->toolTip(), folder);
        const QList<PaintedText> painted = paintedTexts(edit);
        QCOMPARE(painted.size(), 1);
        const QString shown = painted.front().text;
        const qsizetype ellipsis = shown.indexOf(QChar(0x2026));
        // Above 0 rules out two cases: -1, where nothing was shortened, and 0, where the start of
        // the path was lost.
        QVERIFY2(ellipsis > 0, qPrintable(shown));
        // What stands before the ellipsis must begin the real path and what follows it must end
        // it, so nothing but one piece in the middle is left out.
        QVERIFY2(folder.startsWith(shown.left(ellipsis)), qPrintable(shown));
        QVERIFY2(folder.endsWith(shown.mid(ellipsis + 1)) &&
                     shown.endsWith(QStringLiteral("/最后的文件夹")),
                 qPrintable(shown));
        // The shortened text must fit inside the field, or its end would be cut off after all.
        QVERIFY(QRectF(edit->rect()).contains(painted.front().rect));
        // Restores the choice that the Tab order test expects, as the window is shared.
        QTest::mouseClick(widget<QRadioButton>("original_folder"), Qt::LeftButton);
    }
};

// The test object is created after QApplication and destroyed before it, so its widgets never
// outlive the application.
BRV_UI_TEST_MAIN(WindowControlsTest)
#include "window_controls_test.moc"
