#pragma once

#include "ui/display_language.h"

#include <QDialog>

class QButtonGroup;

/// The settings dialog of the main menu: for now the language of the windows, which applies at
/// the next start. OK stores the choice in the per-user config.ini.
class SettingsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit SettingsDlg(QWidget* parent = nullptr);

    LanguageChoice languageChoice() const;
    void setLanguageChoice(LanguageChoice choice);

    void accept() override;

private:
    QButtonGroup* m_languages;
};
