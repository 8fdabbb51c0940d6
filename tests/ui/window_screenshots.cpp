// Takes screenshots of the real main window for the user guide and for checking its look by eye:
// the start page, the list and tile views with the pictures of a folder, the progress display
// over the list, the customer-service dialog, and every prompt of a batch run into a folder that
// vanished after it was chosen. Run it under an X server at the window's default size
// (scripts/guide-screenshots does that):
//
//   window_screenshots PICTURE_FOLDER OUT_FOLDER

#include "display_language.h"
#include "main_dlg.h"
#include "skin_style.h"
#include "tests/support/named_widget.h"
#include "tip_dlg.h"
#include "user_prompts.h"
#include "wechat_dlg.h"

#include "collection/picture_collection.h"
#include "core/app_folders.h"
#include "core/app_info.h"
#include "core/settings.h"
#include "engine/image_ops.h"
#include "ui/picture_list_model.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cstdio>
#include <memory>

namespace {

/// Waits for pending window work; false when `done` did not come true in time.
template <typename Done> bool waitFor(Done done, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

/// The screen as the X server shows it, cut to the window (with any dialog over it).
void shoot(const QWidget& window, const QString& folder, const QString& name)
{
    QTest::qWait(300);
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    const QString path = QDir(folder).filePath(name);
    if (!screen.copy(window.frameGeometry()).save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

/// Answers every prompt with OK after taking its picture; opens nothing.
class ShootingPrompts final : public UserPrompts
{
public:
    QWidget* window = nullptr;
    QString out;
    int tips = 0;
    /// The file name of the next prompt's picture; "prompt-N.png" when empty.
    QString nextPromptName;

    int tip(QWidget* parent, const TipTexts& texts) override
    {
        TipDlg dialog(texts, parent);
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            std::fputs("the prompt was never shown\n", stderr);
        ++tips;
        shoot(*window, out,
              nextPromptName.isEmpty() ? QStringLiteral("prompt-%1.png").arg(tips)
                                       : nextPromptName);
        nextPromptName.clear();
        QTest::mouseClick(dialog.findChild<QAbstractButton*>("btn_dir_ok"), Qt::LeftButton);
        return dialog.result();
    }
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return m_folder; }
    QStringList chooseFiles(QWidget*, const QString&, const QString&) override { return {}; }
    int settings(QWidget*, OutputOptions&) override { return TipClosed; }
    int customerService(QWidget*, const std::function<void()>&) override { return TipClosed; }
    bool openUrl(const QUrl&) override { return true; }

    void setFolderAnswer(const QString& folder) { m_folder = folder; }

private:
    QString m_folder;
};

bool settled(CMainDlg& window)
{
    QAbstractItemModel* rows = namedWidget<QListView>(window, "lv_test1")->model();
    for (int row = 0; row < rows->rowCount(); ++row) {
        for (int column :
             {int(PictureListModel::PixelSizeColumn), int(PictureListModel::EstimatedSizeColumn)}) {
            const QString text =
                rows->index(row, 0).data(PictureListModel::CellTextRole + column).toString();
            if (text == QStringLiteral("加载中...") || text == QStringLiteral("计算中..."))
                return false;
        }
    }
    return !window.collection().isWorking();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // BRV_LANGUAGE=en or zh shoots the window in that language; otherwise the system's.
    const QByteArray language = qgetenv("BRV_LANGUAGE");
    const UiTranslations translations(
        language == "zh" ||
        (language != "en" && speaksChinese(LanguageChoice::System, QLocale::system())));
    if (argc != 3) {
        std::fputs("usage: window_screenshots PICTURE_FOLDER OUT_FOLDER\n", stderr);
        return 2;
    }
    const QString pictures = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    InitSettings();
    EnsureAppFolders();
    initImageLibrary();
    installUiStyle(app);

    auto owned = std::make_unique<ShootingPrompts>();
    ShootingPrompts& prompts = *owned;
    CMainDlg window(std::move(owned));
    prompts.window = &window;
    prompts.out = out;
    window.OnInit();
    window.move(40, 40);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fputs("the window was never shown\n", stderr);
    shoot(window, out, QStringLiteral("start.png"));

    window.addFolder(pictures);
    if (!waitFor([&] { return settled(window); }, 600000))
        std::fputs("the pictures did not settle in time\n", stderr);
    namedWidget<QListView>(window, "lv_test1")->scrollToTop();
    shoot(window, out, QStringLiteral("list.png"));
    window.ShowLoading(6, 24);
    shoot(window, out, QStringLiteral("progress.png"));
    window.HideLoading();

    QTest::mouseClick(namedWidget<QPushButton>(window, "btn_tab_change"), Qt::LeftButton);
    shoot(window, out, QStringLiteral("tiles.png"));
    QTest::mouseClick(namedWidget<QPushButton>(window, "btn_tab_change"), Qt::LeftButton);

    // The customer-service dialog with and without a configured contact.
    QTemporaryDir configs;
    for (const auto& [name, contact] : {std::pair{"wechat.png", "https://u.wechat.example/g/Ab3dE"},
                                        std::pair{"wechat-none.png", ""}}) {
        const QString config = configs.filePath(QString::fromLatin1(name) + ".ini");
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray("[Links]\nwechat=") + contact + "\n");
        file.close();
        AppInfo().installConfigPath = config.toStdString();
        WechatDlg dialog(&window);
        dialog.move(window.geometry().center() - dialog.rect().center());
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog))
            std::fputs("the customer-service dialog was never shown\n", stderr);
        shoot(window, out, QString::fromLatin1(name));
    }

    // Custom output into a folder that is gone by the time the run starts: every picture fails.
    QTemporaryDir scratch;
    const QString vanished = scratch.filePath(QStringLiteral("输出"));
    QDir().mkpath(vanished);
    prompts.setFolderAnswer(vanished);
    QTest::mouseClick(namedWidget<QRadioButton>(window, "custom_folder"), Qt::LeftButton);
    QTest::mouseClick(namedWidget<QPushButton>(window, "btn_selectFolder"), Qt::LeftButton);
    QDir(vanished).removeRecursively();
    prompts.nextPromptName = QStringLiteral("failures.png");
    QTest::mouseClick(namedWidget<QPushButton>(window, "btn_start"), Qt::LeftButton);
    if (!waitFor([&] { return !window.collection().isRunning() && settled(window); }, 600000))
        std::fputs("the run did not end in time\n", stderr);
    QTest::qWait(500);
    shoot(window, out, QStringLiteral("after-run.png"));
    return 0;
}
