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
/// the next start, and what published files keep. Frameless, with the caption and buttons of the
/// program's notices. OK stores the language in the per-user config.ini; the output options are
/// read back with options().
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
    std::unique_ptr<Ui::SettingsForm> m_ui;
    QButtonGroup* m_languages;
};
