#pragma once

#include "engine/output_options.h"
#include "ui/display_language.h"

#include <QDialog>

#include <memory>

class QButtonGroup;

namespace Ui {
class SettingsForm;
}

/// The settings dialog of the main menu ("设置"): the language of the windows, which applies at
/// the next start, and the output options: what published files keep, their size, their format,
/// whether folder trees are kept and whether pictures this program made are compressed again.
/// Frameless, with the caption and buttons of the program's notices. OK stores the language in the
/// per-user config.ini; the output options are read back with options().
class SettingsDlg : public QDialog
{
    Q_OBJECT

public:
    SettingsDlg(const OutputOptions& options, QWidget* parent = nullptr);
    ~SettingsDlg() override;

    LanguageChoice languageChoice() const;
    void setLanguageChoice(LanguageChoice choice);

    /// The output options as the boxes show them.
    OutputOptions options() const;
    void setOptions(const OutputOptions& options);

    void accept() override;

private:
    /// Fills the size rule and format lists, each entry holding its value.
    void fillFitChoices();
    /// The value box follows the size rule: pixels or a percentage, off when the size is kept.
    void followResizeMode();

    std::unique_ptr<Ui::SettingsForm> m_ui;
    QButtonGroup* m_languages;
    // The value of the other kind of rule, given back when the user switches back to it.
    int m_pixels = 1920;
    int m_percent = 50;
};
