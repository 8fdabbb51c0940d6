/*
 * Switches one form between a running and a stopping state and keeps the time-left line in step
 * with both. showLoadingCtronls starts or refreshes the running state; the stop button or
 * showStopping enters the stopping state, which lasts until showLoadingCtronls is called again.
 * Both flags feed showTimeLeft, so it runs after each change to them or to the text.
 */
#include "loading_dlg.h"

#include <QCoreApplication>

#include "ui_loading.h"

LoadingDlg::LoadingDlg(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::LoadingForm>())
{
    m_ui->setupUi(this);
    m_ui->loading_gifplayer->load(QStringLiteral(":/images/loading.svg"));
    connect(m_ui->btn_close, &QPushButton::clicked, this, &LoadingDlg::onStop);
}

LoadingDlg::~LoadingDlg() = default;

void LoadingDlg::showLoadingCtronls(int current, int total, const QString& description,
                                    bool showCounter, bool showAnimation, bool showStop)
{
    m_ui->text_describe->setText(description);
    m_stopping = false;
    m_showsProgress = showCounter;
    showTimeLeft();

    m_ui->text_loading->hide();
    m_ui->btn_close->hide();
    m_ui->loading_gifplayer->hide();
    m_ui->loading_progress->hide();

    if (showCounter) {
        m_ui->text_loading->show();
    }
    if (showStop) {
        m_ui->btn_close->show();
    }
    if (showAnimation) {
        m_ui->loading_gifplayer->show();
        return;
    }
    m_ui->loading_progress->show();
    // Other values, such as 5 of 3 or a total of 0, leave the bar at its earlier range and
    // position.
    if (total > 0 && total >= current) {
        m_ui->loading_progress->setRange(0, total);
        m_ui->loading_progress->setValue(current);
    }
}

void LoadingDlg::setCounterText(const QString& text)
{
    m_ui->text_loading->setText(text);
}

void LoadingDlg::setTimeLeft(const QString& text)
{
    m_ui->text_time_left->setText(text);
    showTimeLeft();
}

void LoadingDlg::showTimeLeft()
{
    // The text is kept while hidden, so the next progress state can show it again without it being
    // set anew.
    m_ui->text_time_left->setVisible(m_showsProgress && !m_stopping &&
                                     !m_ui->text_time_left->text().isEmpty());
}

void LoadingDlg::onStop()
{
    m_stopping = true;
    showTimeLeft();
    m_ui->text_describe->setText(QCoreApplication::translate("LoadingDlg", "正在结束当前操作..."));
    m_ui->btn_close->hide();
    // Emitted last: a slot that calls showStopping at once then replaces the general description
    // set above, not the other way round.
    emit stopRequested();
}

void LoadingDlg::showStopping(int inProgress, bool thenClose)
{
    m_stopping = true;
    showTimeLeft();
    m_ui->btn_close->hide();
    // Large pictures take a while; saying what is waited for keeps the stop from looking stuck.
    if (thenClose) {
        m_ui->text_describe->setText(
            inProgress > 0
                ? QCoreApplication::translate(
                      "LoadingDlg", "正在停止压缩，正在处理的 %1 张图片写完后程序将关闭...")
                      .arg(inProgress)
                : QCoreApplication::translate("LoadingDlg",
                                              "正在停止压缩，正在处理的图片写完后程序将关闭..."));
        return;
    }
    m_ui->text_describe->setText(
        inProgress > 0
            ? QCoreApplication::translate("LoadingDlg", "正在结束当前操作，等待 %1 张图片完成...")
                  .arg(inProgress)
            : QCoreApplication::translate("LoadingDlg", "正在结束当前操作..."));
}
