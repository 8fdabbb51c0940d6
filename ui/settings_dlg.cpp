#include "ui/settings_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

SettingsDlg::SettingsDlg(const OutputOptions& options, QWidget* parent)
    : QDialog(parent), m_languages(new QButtonGroup(this)),
      m_strip(new QCheckBox(tr("去除照片信息"), this)),
      m_keepDate(new QCheckBox(tr("保留文件日期"), this))
{
    setObjectName(QStringLiteral("settings_dlg"));
    setWindowTitle(tr("设置"));

    auto* outputBox = new QGroupBox(tr("输出文件"), this);
    auto* outputRows = new QVBoxLayout(outputBox);
    m_strip->setObjectName(QStringLiteral("chk_strip"));
    m_keepDate->setObjectName(QStringLiteral("chk_keep_date"));
    outputRows->addWidget(m_strip);
    outputRows->addWidget(m_keepDate);
    setOptions(options);

    auto* languageBox = new QGroupBox(tr("语言"), this);
    auto* languageRows = new QVBoxLayout(languageBox);
    const std::pair<LanguageChoice, QString> choices[] = {{LanguageChoice::System, tr("跟随系统")},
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
    setLanguageChoice(savedLanguageChoice());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btn_ok"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(outputBox);
    layout->addWidget(languageBox);
    layout->addWidget(buttons);
}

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
    options.stripMetadata = m_strip->isChecked();
    options.keepFileDate = m_keepDate->isChecked();
    return options;
}

void SettingsDlg::setOptions(const OutputOptions& options)
{
    m_strip->setChecked(options.stripMetadata);
    m_keepDate->setChecked(options.keepFileDate);
}

void SettingsDlg::accept()
{
    saveLanguageChoice(languageChoice());
    QDialog::accept();
}
