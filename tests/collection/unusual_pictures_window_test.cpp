// The damaged and unusual pictures people have, in the real main window: after a run each row
// says what became of its picture (its size, what its output leaves out, or why it failed in the
// window's words), and the end-of-run prompt counts the failures and the animations.
#include "scripted_prompts.h"
#include "scripted_window.h"
#include "ui_test_main.h"
#include "window_rows.h"

#include "collection/picture_collection.h"
#include "core/app_folders.h"
#include "engine/image_ops.h"
#include "main_dlg.h"
#include "tests/support/named_widget.h"
#include "tests/support/unusual_pictures.h"
#include "ui/picture_list_model.h"
#include "ui/row_texts.h"

#include <QAbstractButton>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

// Milliseconds, so five minutes, allowed to each wait on its own and not to the whole test.
constexpr int runTimeout = 300000;

} // namespace

// The one batch runs in initTestCase(); the tests after it only read the window and the prompt it
// left, so they share that state and must not change it.
class UnusualPicturesWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<CMainDlg> m_window;
    ScriptedPrompts* m_prompts = nullptr;

    // A missing name gives row -1, for which the model returns an invalid index; callers check
    // isValid() before reading from it.
    QModelIndex rowOf(const std::string& name)
    {
        const int row = windowRows::rowNamed(*m_window, QString::fromStdString(name));
        return windowRows::rows(*m_window)->index(row, 0);
    }

private slots:
    void initTestCase()
    {
        initImageLibrary();
        EnsureAppFolders();
        m_folder = std::make_unique<QTemporaryDir>();
        const std::string folder = m_folder->path().toStdString() + "/";
        unusualPictures::write(folder);

        m_window = openScriptedWindow(m_prompts);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTest::mouseClick(namedWidget<QAbstractButton>(*m_window, "original_folder"),
                          Qt::LeftButton);
        QStringList paths;
        for (const unusualPictures::Case& picture : unusualPictures::cases())
            paths << QString::fromStdString(folder + picture.name);
        m_window->addPaths(paths);
        const int count = static_cast<int>(unusualPictures::cases().size());
        // The row count is waited for first because settled() looks only at the rows present, and
        // could hold while some pictures were still to be added.
        QTRY_COMPARE_WITH_TIMEOUT(windowRows::rows(*m_window)->rowCount(), count, runTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(windowRows::settled(*m_window), runTimeout);

        m_window->startBatch();
        // The wait for the prompt shows that the run got as far as its report; the wait for the
        // running flag then makes sure the tests read rows the run has finished with.
        QTRY_COMPARE_WITH_TIMEOUT(m_prompts->tips.size(), std::size_t(1), runTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->collection().isRunning(), runTimeout);
    }

    void rowTellsWhatBecameOfThePicture_data()
    {
        // The column holds a position in cases() and not the case itself, since an int needs no
        // metatype declaration to travel through the data table.
        QTest::addColumn<int>("index");
        const auto& cases = unusualPictures::cases();
        for (std::size_t i = 0; i < cases.size(); ++i)
            QTest::newRow(unusualPictures::label(cases[i].name).c_str()) << static_cast<int>(i);
    }
    void rowTellsWhatBecameOfThePicture()
    {
        QFETCH(int, index);
        const unusualPictures::Case& picture =
            unusualPictures::cases()[static_cast<std::size_t>(index)];
        const QModelIndex row = rowOf(picture.name);
        QVERIFY2(row.isValid(), picture.name.c_str());
        const int estimated = PictureListModel::EstimatedSizeColumn;
        // The model has a single column of indexes; each visible cell is read through a role, the
        // base role plus the column number.
        const QString result = row.data(PictureListModel::CellTextRole + estimated).toString();
        const QString tip = row.data(Qt::ToolTipRole).toString();
        const bool failed = row.data(PictureListModel::CellFailedRole + estimated).toBool();
        // A failure has to show in three places: the cell's words, its failed flag and the reason
        // in the tooltip.
        if (picture.failure) {
            QCOMPARE(result, rowTexts::compressFailed());
            QVERIFY(failed);
            QVERIFY2(tip.contains(rowTexts::failureWords(*picture.failure)), qPrintable(tip));
        } else {
            QVERIFY2(!failed, qPrintable(tip));
            // Sizes such as "12 B" or "3.40 MB" end in B, which a waiting or failure text does
            // not.
            QVERIFY2(result.endsWith(QStringLiteral("B")), qPrintable(result));
        }
        const QString note = row.data(PictureListModel::NoteRole).toString();
        // Checked for failed pictures too, and both ways: a picture without the mark must have an
        // empty note and no such words in its tooltip.
        QCOMPARE(note, picture.firstFrameOnly ? rowTexts::firstFrameOnly() : QString());
        QCOMPARE(tip.contains(rowTexts::firstFrameOnly()), picture.firstFrameOnly);
    }

    void endOfRunPromptCountsFailuresAndAnimations()
    {
        const auto& cases = unusualPictures::cases();
        const auto failures = std::count_if(cases.begin(), cases.end(),
                                            [](const auto& c) { return c.failure.has_value(); });
        const auto animations = std::count_if(cases.begin(), cases.end(),
                                              [](const auto& c) { return c.firstFrameOnly; });
        // With either count at zero the checks below would prove nothing, so the set of cases must
        // hold both kinds.
        QVERIFY(failures > 0 && animations > 0);
        const TipTexts& shown = m_prompts->tips.front();
        QVERIFY2(shown.message.contains(QString::number(cases.size())) &&
                     shown.message.contains(QString::number(failures)),
                 qPrintable(shown.message));
        const QStringList notes{shown.note1, shown.note2, shown.note3};
        QVERIFY2(std::any_of(notes.begin(), notes.end(),
                             [&](const QString& line) {
                                 // The line must begin with the number of animations and differ
                                 // from the first note, so the count has to stand in the second or
                                 // third.
                                 return line.startsWith(QString::number(animations)) &&
                                        line != notes.front();
                             }),
                 qPrintable(notes.join('\n')));
    }

    // Closes the window while the temporary folder with its pictures still exists, as m_folder
    // goes only with the test object.
    void cleanupTestCase() { m_window.reset(); }
};

// The .moc include that follows is needed because a Q_OBJECT class is declared in a .cpp file.
BRV_UI_TEST_MAIN(UnusualPicturesWindowTest)
#include "unusual_pictures_window_test.moc"
