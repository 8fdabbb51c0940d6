#pragma once

#include <QLocale>
#include <QString>

#include <memory>
#include <vector>

class QTranslator;

/// The language the windows speak, as the settings choose it.
enum class LanguageChoice
{
    System, ///< Chinese for Chinese locales, English for any other
    Chinese,
    English
};

/// The choice stored in the per-user config.ini (section "Settings", key "language": "zh", "en",
/// or nothing for the system's language).
LanguageChoice savedLanguageChoice();
/// Stores the choice; it applies at the next start. False when config.ini could not be written.
bool saveLanguageChoice(LanguageChoice choice);

/// True when the windows speak Chinese under this choice and system locale.
bool speaksChinese(LanguageChoice choice, const QLocale& system);

/// The string table's value of `name` in the language the windows speak: the entry
/// `name`_en for English when there is one, else `name`.
QString localizedUiString(const char* name);

/// The program's and Qt's own translations for the language chosen, installed into the
/// application for as long as this object lives. Chinese is the source language and needs only
/// Qt's own texts.
class UiTranslations
{
public:
    explicit UiTranslations(bool chinese);
    ~UiTranslations();

    UiTranslations(const UiTranslations&) = delete;
    UiTranslations& operator=(const UiTranslations&) = delete;

    /// The language now in use: "zh_CN" or "en".
    static QString current();

private:
    std::vector<std::unique_ptr<QTranslator>> m_translators;
};
