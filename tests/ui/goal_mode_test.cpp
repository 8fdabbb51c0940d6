// The mode beside the level slider: the control of the chosen mode shows, the collection follows
// the choice, and the window comes back with it.

#include "scripted_prompts.h"
#include "tests/support/named_widget.h"
#include "ui_test_main.h"

#include "main_dlg.h"

#include "collection/picture_collection.h"
#include "core/settings.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>

#include <memory>

class GoalModeTest : public QObject
{
    Q_OBJECT

private:
    static std::unique_ptr<CMainDlg> openWindow()
    {
        auto window = std::make_unique<CMainDlg>(std::make_unique<ScriptedPrompts>());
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

        QTest::newRow("target size")
            << 1 << 350 << 0.97 << "sb_max_size"
            << QString::fromStdString(CompressionGoal{GoalKind::MaxSize, 350 * 1024, 0}.key());
        QTest::newRow("same look")
            << 2 << 200 << 0.93 << "sb_similarity"
            << QString::fromStdString(CompressionGoal{GoalKind::Similarity, 0, 0.93}.key());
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
            namedWidget<QSpinBox>(*first, "sb_max_size")->setValue(sizeKb);
            namedWidget<QDoubleSpinBox>(*first, "sb_similarity")->setValue(similarity);
            mode(*first)->setCurrentIndex(modeIndex);
            for (const char* name : controls)
                QCOMPARE(!namedWidget<QWidget>(*first, name)->isHidden(), control == name);
            QCOMPARE(!namedWidget<QLabel>(*first, "text_quarlity")->isHidden(), modeIndex == 0);
            QCOMPARE(!namedWidget<QLabel>(*first, "text_hint")->isHidden(), modeIndex == 0);
            QCOMPARE(QString::fromStdString(first->collection().goal().key()), goalKey);
            first->close();
        }
        const std::unique_ptr<CMainDlg> second = openWindow();
        QCOMPARE(mode(*second)->currentIndex(), modeIndex);
        QCOMPARE(namedWidget<QSpinBox>(*second, "sb_max_size")->value(), sizeKb);
        QCOMPARE(namedWidget<QDoubleSpinBox>(*second, "sb_similarity")->value(), similarity);
        for (const char* name : controls)
            QCOMPARE(!namedWidget<QWidget>(*second, name)->isHidden(), control == name);
        QCOMPARE(QString::fromStdString(second->collection().goal().key()), goalKey);
        second->close();
    }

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
