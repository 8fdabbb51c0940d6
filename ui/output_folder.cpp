/*
 * Keeps the output-folder controls, the folder in use and the stored choice in step. Two folders
 * are tracked: the one in use, shown in the edit, and the last one picked in the chooser, which is
 * what gets saved. Click handlers update the controls first and then call remember(), which saves
 * nothing until restore() has run, so restore() has to come before any change that should last.
 */
#include "output_folder.h"

#include "desktop_links.h"
#include "skin_style.h"
#include "user_prompts.h"
#include "window_memory.h"

#include "ui_mainwnd.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>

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
    setCustom(false);
    remember();
}

void OutputFolderChoice::onCustomClicked()
{
    m_ui.edit_outpath->setEnabled(true);
    m_ui.btn_selectFolder->setEnabled(true);
    // The starting folder is put in use but not recorded as picked, so a mere default is never
    // saved as the user's own choice.
    resetToDefault();
    setCustom(true);
    remember();
}

// Changes only `win_selectFolder`; the callers enable or disable the edit and `btn_selectFolder`
// themselves.
void OutputFolderChoice::setCustom(bool custom)
{
    m_ui.win_selectFolder->setEnabled(custom);
    m_ui.win_selectFolder->setCursor(custom ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setStyleClass(m_ui.win_selectFolder, custom ? QStringLiteral("cls_custom_folder_on")
                                                : QStringLiteral("cls_custom_folder_off"));
}

void OutputFolderChoice::restore()
{
    const OutputFolderMemory memory = loadOutputFolderMemory();
    // Taken up even when custom output was off, so that switching it on later can start at this
    // folder.
    m_pickedFolder = memory.folder;
    // From here on every change is kept; a window that never read the memory leaves it alone.
    m_remembering = true;
    if (!memory.custom)
        return;
    // setChecked() emits no clicked(), so the controls are switched on here by hand.
    m_ui.custom_folder->setChecked(true);
    m_ui.edit_outpath->setEnabled(true);
    m_ui.btn_selectFolder->setEnabled(true);
    m_outputFolder = memory.folder;
    m_ui.edit_outpath->setText(m_outputFolder);
    setCustom(true);
}

void OutputFolderChoice::remember() const
{
    if (m_remembering)
        saveOutputFolderMemory({isCustom(), m_pickedFolder});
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
    // On Windows a chosen "D:\Out" becomes "D:/Out", the form outputFolder() promises.
    m_outputFolder = QDir::fromNativeSeparators(chosen);
    m_pickedFolder = m_outputFolder;
    m_ui.edit_outpath->setText(m_outputFolder);
    remember();
}

void OutputFolderChoice::onOpenFolderClicked()
{
    // Made if need be: the run would make it anyway, and an absent folder cannot be shown.
    QDir().mkpath(m_outputFolder);
    openOrShowAddress(m_prompts, m_window, QUrl::fromLocalFile(m_outputFolder));
}

bool OutputFolderChoice::isCustom() const
{
    return m_ui.custom_folder->isChecked();
}

QString OutputFolderChoice::defaultFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Qt can name a Pictures folder that does not exist, so the name alone is not enough.
    if (!pictures.isEmpty() && QDir(pictures).exists()) {
        return pictures;
    }
    return QDir::homePath();
}

// If the picked "D:/Out" has been deleted, the default folder is used for now; m_pickedFolder
// keeps "D:/Out", which is offered again once it exists.
void OutputFolderChoice::resetToDefault()
{
    // The folder picked last time stands while it is still there.
    m_outputFolder = !m_pickedFolder.isEmpty() && QDir(m_pickedFolder).exists() ? m_pickedFolder
                                                                                : defaultFolder();
    m_ui.edit_outpath->setText(m_outputFolder);
}
