#pragma once

#include <QObject>
#include <QString>

class UserPrompts;

namespace Ui {
class MainWnd;
}

/// The output-folder choice of the bottom bar: results next to the originals, or into one
/// chosen folder. The folder the batch run uses is outputFolder(), never the edit's text.
class OutputFolderChoice : public QObject
{
    Q_OBJECT
public:
    OutputFolderChoice(Ui::MainWnd& ui, UserPrompts& prompts, QWidget* window);

    /// `original_folder` clicked.
    void onOriginalClicked();
    /// `custom_folder` clicked: custom output on, starting at the default folder.
    void onCustomClicked();
    /// `btn_selectFolder` or `win_selectFolder` clicked: the folder chooser, opened at the
    /// current folder; a pick replaces it, a cancel keeps it.
    void onSelectFolderClicked();
    /// `win_selectFolder` ("打开目录") clicked: shows the output folder in the file manager.
    void onOpenFolderClicked();

    /// The folder for results while custom output is on ("/" separators, no trailing "/").
    const QString& outputFolder() const { return m_outputFolder; }
    /// True while `custom_folder` is checked.
    bool isCustom() const;

    /// The folder custom output starts at: the user's Pictures folder, or the home folder when
    /// there is none.
    static QString defaultFolder();

    /// Takes up the choice kept from the last session; every change is kept from now on.
    void restore();

private:
    void resetToDefault();
    void setCustom(bool custom);
    void remember() const;

    Ui::MainWnd& m_ui;
    UserPrompts& m_prompts;
    QWidget* m_window;
    QString m_outputFolder;
    // The last folder picked, offered again when custom output is switched back on.
    QString m_pickedFolder;
    bool m_remembering = false;
};
