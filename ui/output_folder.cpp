#include "output_folder.h"

#include "skin_style.h"
#include "user_prompts.h"

#include "ui_mainwnd.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

OutputFolderChoice::OutputFolderChoice(Ui::MainWnd& ui, UserPrompts& prompts, QWidget* window)
    : QObject(window), m_ui(ui), m_prompts(prompts), m_window(window)
{
}

void OutputFolderChoice::onOriginalClicked()
{
    if (m_ui.original_folder->isChecked()) {
        m_ui.edit_outpath->setEnabled(false);
        m_ui.btn_selectFolder->setEnabled(false);
    }
    m_ui.win_selectFolder->setEnabled(false);
    m_ui.win_selectFolder->setCursor(Qt::ArrowCursor);
    setStyleClass(m_ui.win_selectFolder, QStringLiteral("cls_custom_folder_off"));
}

void OutputFolderChoice::onCustomClicked()
{
    m_ui.edit_outpath->setEnabled(true);
    m_ui.btn_selectFolder->setEnabled(true);
    resetToDefault();
    m_ui.win_selectFolder->setEnabled(true);
    m_ui.win_selectFolder->setCursor(Qt::PointingHandCursor);
    setStyleClass(m_ui.win_selectFolder, QStringLiteral("cls_custom_folder_on"));
}

void OutputFolderChoice::onSelectFolderClicked()
{
    m_ui.custom_folder->setChecked(true);
    if (m_outputFolder.isEmpty()) {
        resetToDefault();
    }
    // A cancelled chooser keeps the folder chosen before.
    const QString chosen = m_prompts.chooseFolder(
        m_window, QCoreApplication::translate("OutputFolderChoice", "请选择输出目录"),
        m_outputFolder);
    if (chosen.isEmpty()) {
        return;
    }
    m_outputFolder = QDir::fromNativeSeparators(chosen);
    m_ui.edit_outpath->setText(m_outputFolder);
}

bool OutputFolderChoice::isCustom() const
{
    return m_ui.custom_folder->isChecked();
}

QString OutputFolderChoice::defaultFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QDir(pictures).exists()) {
        return pictures;
    }
    return QDir::homePath();
}

void OutputFolderChoice::resetToDefault()
{
    m_outputFolder = defaultFolder();
    m_ui.edit_outpath->setText(m_outputFolder);
}
