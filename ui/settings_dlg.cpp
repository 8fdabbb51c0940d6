#include "ui/settings_dlg.h"

#include "window_drag.h"

#include "ui_settings.h"

#include <QButtonGroup>

#include <algorithm>

namespace {

constexpr int largestEdge = 100000;

} // namespace

SettingsDlg::SettingsDlg(const OutputOptions& options, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_ui(std::make_unique<Ui::SettingsForm>()), m_languages(new QButtonGroup(this))
{
    m_ui->setupUi(this);
    m_languages->addButton(m_ui->radio_language_system, static_cast<int>(LanguageChoice::System));
    m_languages->addButton(m_ui->radio_language_chinese, static_cast<int>(LanguageChoice::Chinese));
    m_languages->addButton(m_ui->radio_language_english, static_cast<int>(LanguageChoice::English));
    fillFitChoices();
    connect(m_ui->cb_resize, &QComboBox::currentIndexChanged, this, [this] { followResizeMode(); });
    connect(m_ui->sb_resize_value, &QSpinBox::valueChanged, this, [this](int value) {
        (m_ui->cb_resize->currentData().toInt() == static_cast<int>(ResizeMode::Percent)
             ? m_percent
             : m_pixels) = value;
    });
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

void SettingsDlg::fillFitChoices()
{
    m_ui->cb_resize->addItem(tr("保持原尺寸"), static_cast<int>(ResizeMode::Keep));
    m_ui->cb_resize->addItem(tr("长边不超过"), static_cast<int>(ResizeMode::LongEdge));
    m_ui->cb_resize->addItem(tr("宽度不超过"), static_cast<int>(ResizeMode::MaxWidth));
    m_ui->cb_resize->addItem(tr("高度不超过"), static_cast<int>(ResizeMode::MaxHeight));
    m_ui->cb_resize->addItem(tr("按百分比缩放"), static_cast<int>(ResizeMode::Percent));
    m_ui->cb_format->addItem(tr("自动（PNG 仍为 PNG，其余转为 JPEG）"),
                             static_cast<int>(OutputFormat::Auto));
    m_ui->cb_format->addItem(tr("保持原格式"), static_cast<int>(OutputFormat::Keep));
    m_ui->cb_format->addItem(QStringLiteral("JPEG"), static_cast<int>(OutputFormat::Jpeg));
    m_ui->cb_format->addItem(QStringLiteral("WebP"), static_cast<int>(OutputFormat::Webp));
    m_ui->cb_format->addItem(QStringLiteral("AVIF"), static_cast<int>(OutputFormat::Avif));
}

void SettingsDlg::followResizeMode()
{
    const auto mode = static_cast<ResizeMode>(m_ui->cb_resize->currentData().toInt());
    const bool percent = mode == ResizeMode::Percent;
    // Set before the range, so the value of the other kind is not clipped into this one's.
    const int value = percent ? m_percent : m_pixels;
    const QSignalBlocker quiet(m_ui->sb_resize_value);
    m_ui->sb_resize_value->setRange(1, percent ? 100 : largestEdge);
    m_ui->sb_resize_value->setSuffix(percent ? QStringLiteral(" %") : tr(" 像素"));
    m_ui->sb_resize_value->setValue(value);
    m_ui->sb_resize_value->setEnabled(mode != ResizeMode::Keep);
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
    options.stripMetadata = m_ui->chk_strip->isChecked();
    options.keepFileDate = m_ui->chk_keep_date->isChecked();
    const auto mode = static_cast<ResizeMode>(m_ui->cb_resize->currentData().toInt());
    if (mode != ResizeMode::Keep)
        options.resize = {mode, m_ui->sb_resize_value->value()};
    options.format = static_cast<OutputFormat>(m_ui->cb_format->currentData().toInt());
    options.keepFolders = m_ui->chk_keep_folders->isChecked();
    options.includeCompressed = m_ui->chk_include_compressed->isChecked();
    return options;
}

void SettingsDlg::setOptions(const OutputOptions& options)
{
    m_ui->chk_strip->setChecked(options.stripMetadata);
    m_ui->chk_keep_date->setChecked(options.keepFileDate);
    if (options.resize.mode == ResizeMode::Percent)
        m_percent = options.resize.value;
    else if (options.resize.mode != ResizeMode::Keep)
        m_pixels = options.resize.value;
    m_ui->cb_resize->setCurrentIndex(
        std::max(0, m_ui->cb_resize->findData(static_cast<int>(options.resize.mode))));
    followResizeMode();
    m_ui->cb_format->setCurrentIndex(
        std::max(0, m_ui->cb_format->findData(static_cast<int>(options.format))));
    m_ui->chk_keep_folders->setChecked(options.keepFolders);
    m_ui->chk_include_compressed->setChecked(options.includeCompressed);
}

void SettingsDlg::accept()
{
    saveLanguageChoice(languageChoice());
    QDialog::accept();
}
