#include "ui/user_guide.h"

#include "ui/display_language.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

// The guide of the language in use: its own folder for English, the Chinese one otherwise.
QString guideResources()
{
    return UiTranslations::current() == QLatin1String("en") ? QStringLiteral(":/guide/en")
                                                            : QStringLiteral(":/guide");
}
const QString guidePage = QStringLiteral("guide.html");

} // namespace

QString writeUserGuide(const QString& folder)
{
    const QDir target(folder);
    if (!target.mkpath(QStringLiteral(".")))
        return {};
    const QDir source(guideResources());
    for (const QString& name : source.entryList(QDir::Files)) {
        QFile from(source.filePath(name));
        // Saved whole or not at all, so a browser never shows half a page.
        QSaveFile to(target.filePath(name));
        if (!from.open(QIODevice::ReadOnly) || !to.open(QIODevice::WriteOnly) ||
            to.write(from.readAll()) != from.size() || !to.commit())
            return {};
    }
    const QString page = target.filePath(guidePage);
    return QFile::exists(page) ? page : QString();
}
