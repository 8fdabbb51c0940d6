#include "ui/settings_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

SettingsDlg::SettingsDlg(const OutputOptions& options, QWidget* parent)
    : QDialog(parent), m_strip(new QCheckBox(QStringLiteral("去除照片信息"), this)),
      m_keepDate(new QCheckBox(QStringLiteral("保留文件日期"), this))
{
    setObjectName(QStringLiteral("settings_dlg"));
    setWindowTitle(QStringLiteral("设置"));
    m_strip->setObjectName(QStringLiteral("chk_strip"));
    m_keepDate->setObjectName(QStringLiteral("chk_keep_date"));
    m_strip->setChecked(options.stripMetadata);
    m_keepDate->setChecked(options.keepFileDate);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btn_ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_strip);
    layout->addWidget(m_keepDate);
    layout->addWidget(buttons);
}

OutputOptions SettingsDlg::options() const
{
    OutputOptions options;
    options.stripMetadata = m_strip->isChecked();
    options.keepFileDate = m_keepDate->isChecked();
    return options;
}
