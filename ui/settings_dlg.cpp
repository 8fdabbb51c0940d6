#include "ui/settings_dlg.h"

#include "window_drag.h"

#include "ui_settings.h"

#include <QButtonGroup>

#include <algorithm>

SettingsDlg::SettingsDlg(const OutputOptions& options, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_ui(std::make_unique<Ui::SettingsForm>()), m_languages(new QButtonGroup(this))
{
    m_ui->setupUi(this);
    m_languages->addButton(m_ui->radio_language_system, static_cast<int>(LanguageChoice::System));
    m_languages->addButton(m_ui->radio_language_chinese, static_cast<int>(LanguageChoice::Chinese));
    m_languages->addButton(m_ui->radio_language_english, static_cast<int>(LanguageChoice::English));
    setOptions(options);
    setLanguageChoice(savedLanguageChoice());
    // As wide and tall as its texts need in either language, never cut.
    ensurePolished();
    const int fixedWidth = std::max(width(), sizeHint().width());
    setFixedSize(fixedWidth, std::max(minimumSizeHint().height(), heightForWidth(fixedWidth)));
    new WindowDrag(m_ui->settings_caption);

    connect(m_ui->btn_close, &QPushButton::clicked, this, &SettingsDlg::reject);
    connect(m_ui->btn_cancel, &QPushButton::clicked, this, &SettingsDlg::reject);
    connect(m_ui->btn_ok, &QPushButton::clicked, this, &SettingsDlg::accept);
}

SettingsDlg::~SettingsDlg() = default;

LanguageChoice SettingsDlg::languageChoice() const
{
    return static_cast<LanguageChoice>(m_languages->checkedId());
}

void SettingsDlg::setLanguageChoice(LanguageChoice choice)
{
    m_languages->button(static_cast<int>(choice))->setChecked(true);
}

OutputOptions SettingsDlg::options() const
{
    OutputOptions options;
    options.stripMetadata = m_ui->chk_strip->isChecked();
    options.keepFileDate = m_ui->chk_keep_date->isChecked();
    return options;
}

void SettingsDlg::setOptions(const OutputOptions& options)
{
    m_ui->chk_strip->setChecked(options.stripMetadata);
    m_ui->chk_keep_date->setChecked(options.keepFileDate);
}

void SettingsDlg::accept()
{
    saveLanguageChoice(languageChoice());
    QDialog::accept();
}
