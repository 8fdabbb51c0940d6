#include "ui/settings_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int largestEdge = 100000;

} // namespace

SettingsDlg::SettingsDlg(const OutputOptions& options, QWidget* parent)
    : QDialog(parent), m_languages(new QButtonGroup(this)),
      m_strip(new QCheckBox(tr("去除照片信息"), this)),
      m_keepDate(new QCheckBox(tr("保留文件日期"), this)), m_resizeMode(new QComboBox(this)),
      m_resizeValue(new QSpinBox(this)), m_format(new QComboBox(this)),
      m_keepFolders(new QCheckBox(tr("输出到指定文件夹时保持文件夹结构"), this)),
      m_includeCompressed(new QCheckBox(tr("也压缩已压缩过的图片"), this))
{
    setObjectName(QStringLiteral("settings_dlg"));
    setWindowTitle(tr("设置"));

    auto* outputBox = new QGroupBox(tr("输出文件"), this);
    auto* outputRows = new QVBoxLayout(outputBox);
    m_strip->setObjectName(QStringLiteral("chk_strip"));
    m_keepDate->setObjectName(QStringLiteral("chk_keep_date"));
    outputRows->addWidget(m_strip);
    outputRows->addWidget(m_keepDate);
    QWidget* fitBox = makeFitBox();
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
    layout->addWidget(fitBox);
    layout->addWidget(languageBox);
    layout->addWidget(buttons);
}

QWidget* SettingsDlg::makeFitBox()
{
    auto* box = new QGroupBox(tr("尺寸与格式"), this);
    m_resizeMode->setObjectName(QStringLiteral("cb_resize"));
    m_resizeMode->addItem(tr("保持原尺寸"), static_cast<int>(ResizeMode::Keep));
    m_resizeMode->addItem(tr("长边不超过"), static_cast<int>(ResizeMode::LongEdge));
    m_resizeMode->addItem(tr("宽度不超过"), static_cast<int>(ResizeMode::MaxWidth));
    m_resizeMode->addItem(tr("高度不超过"), static_cast<int>(ResizeMode::MaxHeight));
    m_resizeMode->addItem(tr("按百分比缩放"), static_cast<int>(ResizeMode::Percent));
    m_resizeValue->setObjectName(QStringLiteral("sb_resize_value"));
    connect(m_resizeMode, &QComboBox::currentIndexChanged, this, [this] { followResizeMode(); });
    connect(m_resizeValue, &QSpinBox::valueChanged, this, [this](int value) {
        (m_resizeMode->currentData().toInt() == static_cast<int>(ResizeMode::Percent) ? m_percent
                                                                                      : m_pixels) =
            value;
    });

    m_format->setObjectName(QStringLiteral("cb_format"));
    m_format->addItem(tr("自动（PNG 仍为 PNG，其余转为 JPEG）"),
                      static_cast<int>(OutputFormat::Auto));
    m_format->addItem(tr("保持原格式"), static_cast<int>(OutputFormat::Keep));
    m_format->addItem(QStringLiteral("JPEG"), static_cast<int>(OutputFormat::Jpeg));
    m_format->addItem(QStringLiteral("WebP"), static_cast<int>(OutputFormat::Webp));
    m_format->addItem(QStringLiteral("AVIF"), static_cast<int>(OutputFormat::Avif));
    m_keepFolders->setObjectName(QStringLiteral("chk_keep_folders"));
    m_includeCompressed->setObjectName(QStringLiteral("chk_include_compressed"));

    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(m_resizeMode);
    sizeRow->addWidget(m_resizeValue);
    auto* form = new QFormLayout;
    form->addRow(tr("尺寸"), sizeRow);
    form->addRow(tr("格式"), m_format);
    auto* rows = new QVBoxLayout(box);
    rows->addLayout(form);
    rows->addWidget(m_keepFolders);
    rows->addWidget(m_includeCompressed);
    return box;
}

void SettingsDlg::followResizeMode()
{
    const auto mode = static_cast<ResizeMode>(m_resizeMode->currentData().toInt());
    const bool percent = mode == ResizeMode::Percent;
    // Set before the range, so the value of the other kind is not clipped into this one's.
    const int value = percent ? m_percent : m_pixels;
    const QSignalBlocker quiet(m_resizeValue);
    m_resizeValue->setRange(1, percent ? 100 : largestEdge);
    m_resizeValue->setSuffix(percent ? QStringLiteral(" %") : tr(" 像素"));
    m_resizeValue->setValue(value);
    m_resizeValue->setEnabled(mode != ResizeMode::Keep);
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
    const auto mode = static_cast<ResizeMode>(m_resizeMode->currentData().toInt());
    if (mode != ResizeMode::Keep)
        options.resize = {mode, m_resizeValue->value()};
    options.format = static_cast<OutputFormat>(m_format->currentData().toInt());
    options.keepFolders = m_keepFolders->isChecked();
    options.includeCompressed = m_includeCompressed->isChecked();
    return options;
}

void SettingsDlg::setOptions(const OutputOptions& options)
{
    m_strip->setChecked(options.stripMetadata);
    m_keepDate->setChecked(options.keepFileDate);
    if (options.resize.mode == ResizeMode::Percent)
        m_percent = options.resize.value;
    else if (options.resize.mode != ResizeMode::Keep)
        m_pixels = options.resize.value;
    m_resizeMode->setCurrentIndex(
        std::max(0, m_resizeMode->findData(static_cast<int>(options.resize.mode))));
    followResizeMode();
    m_format->setCurrentIndex(std::max(0, m_format->findData(static_cast<int>(options.format))));
    m_keepFolders->setChecked(options.keepFolders);
    m_includeCompressed->setChecked(options.includeCompressed);
}

void SettingsDlg::accept()
{
    saveLanguageChoice(languageChoice());
    QDialog::accept();
}
