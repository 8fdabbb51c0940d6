#include "ui/picture_file_filter.h"

#include "engine/formats.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <string>
#include <vector>

QString pictureFileFilter()
{
    std::vector<std::string> extensions(supportedFormats().begin(), supportedFormats().end());
    std::sort(extensions.begin(), extensions.end());

    QStringList patterns;
    QStringList entries;
    for (const std::string& extension : extensions) {
        const QString name = QString::fromStdString(extension);
        const QString pattern = QStringLiteral("*.") + name;
        patterns.append(pattern);
        entries.append(QStringLiteral("%1 (%2)").arg(name.toUpper(), pattern));
    }
    const QString all = QCoreApplication::translate("PictureFileFilter", "所有图片");
    entries.prepend(QStringLiteral("%1 (%2)").arg(all, patterns.join(QLatin1Char(' '))));
    return entries.join(QStringLiteral(";;"));
}
