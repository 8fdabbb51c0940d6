/*
 * Reads and writes the language choice as a short config value, resolves it to Chinese or English,
 * and installs the matching translators. Once they are installed, localizedUiString() and
 * current() ask the translation itself which language is in use, not the setting. A UiTranslations
 * for English therefore has to exist before either of them can answer in English.
 */
#include "ui/display_language.h"

#include "core/app_info.h"
#include "core/settings.h"
#include "resources/string_table.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

constexpr const char* settingsSection = "Settings";
constexpr const char* languageKey = "language";

// The installed translation says which language the texts are in, so the string table's values
// always agree with every other text.
bool chineseInUse()
{
    // With no translator that knows this text, translate() returns the source text, so the answer
    // is also Chinese when the English translation did not load.
    return QCoreApplication::translate("DisplayLanguage", "zh_CN",
                                       "the language code of this translation") ==
           QLatin1String("zh_CN");
}

} // namespace

LanguageChoice savedLanguageChoice()
{
    const std::string value =
        ReadIniString(settingsSection, languageKey, "", AppInfo().userConfigPath);
    if (value == "zh")
        return LanguageChoice::Chinese;
    if (value == "en")
        return LanguageChoice::English;
    // A missing key, an empty value and an unknown one such as "fr" all end here.
    return LanguageChoice::System;
}

bool saveLanguageChoice(LanguageChoice choice)
{
    const char* value = choice == LanguageChoice::Chinese   ? "zh"
                        : choice == LanguageChoice::English ? "en"
                                                            : "";
    return WriteIniString(settingsSection, languageKey, value, AppInfo().userConfigPath);
}

bool speaksChinese(LanguageChoice choice, const QLocale& system)
{
    if (choice == LanguageChoice::System)
        return system.language() == QLocale::Chinese;
    return choice == LanguageChoice::Chinese;
}

QString localizedUiString(const char* name)
{
    if (!chineseInUse()) {
        // For "title" this looks up "title_en" first; an empty result counts as no entry and the
        // plain name is used.
        const std::string english = uiString(std::string(name) + "_en");
        if (!english.empty())
            return QString::fromStdString(english);
    }
    return QString::fromStdString(uiString(name));
}

UiTranslations::UiTranslations(bool chinese)
{
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const auto install = [this](const QString& file, const QString& folder) {
        auto translator = std::make_unique<QTranslator>();
        // A translator that fails to load or install is freed on return, and its texts stay in the
        // source language.
        if (translator->load(file, folder) && QCoreApplication::installTranslator(translator.get()))
            m_translators.push_back(std::move(translator));
    };
    if (chinese) {
        install(QStringLiteral("qtbase_zh_CN"), qtFolder);
    } else {
        install(QStringLiteral("brvpic_en"), QStringLiteral(":/i18n"));
        install(QStringLiteral("qtbase_en"), qtFolder);
    }
}

UiTranslations::~UiTranslations()
{
    // The application holds plain pointers, so each translator is taken out before the vector
    // frees it.
    for (const auto& translator : m_translators)
        QCoreApplication::removeTranslator(translator.get());
}

QString UiTranslations::current()
{
    return chineseInUse() ? QStringLiteral("zh_CN") : QStringLiteral("en");
}
