#include "ui/settings_dlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

SettingsDlg::SettingsDlg(QWidget* parent) : QDialog(parent), m_languages(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("settingsDlg"));
    setWindowTitle(tr("设置"));
    auto* languageBox = new QGroupBox(tr("语言"), this);
    auto* languageRows = new QVBoxLayout(languageBox);
    const std::pair<LanguageChoice, QString> choices[] = {
        {LanguageChoice::System, tr("跟随系统")},
        {LanguageChoice::Chinese, tr("中文")},
        {LanguageChoice::English, tr("English")}};
    for (const auto& [choice, text] : choices) {
        auto* radio = new QRadioButton(text, languageBox);
        m_languages->addButton(radio, static_cast<int>(choice));
        languageRows->addWidget(radio);
    }
    auto* note = new QLabel(tr("语言的更改将在下次启动时生效。"), languageBox);
    note->setObjectName(QStringLiteral("text_language_note"));
    note->setWordWrap(true);
    languageRows->addWidget(note);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(languageBox);
    layout->addWidget(buttons);
    setLanguageChoice(savedLanguageChoice());
}

LanguageChoice SettingsDlg::languageChoice() const
{
    return static_cast<LanguageChoice>(m_languages->checkedId());
}

void SettingsDlg::setLanguageChoice(LanguageChoice choice)
{
    m_languages->button(static_cast<int>(choice))->setChecked(true);
}

void SettingsDlg::accept()
{
    saveLanguageChoice(languageChoice());
    QDialog::accept();
}
