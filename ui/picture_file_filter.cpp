/*
 * Sorts the supported extensions into named families and joins them into one filter string for a
 * Qt file dialog. A working set starts with every supported extension and loses each one a family
 * claims; what is left forms the last entry. With gif, jpg and tga supported, the entries are all
 * three together, JPEG with jpg, GIF with gif, and the other formats with tga.
 */
#include "ui/picture_file_filter.h"

#include "engine/formats.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

struct FormatFamily
{
    // Kept untranslated because the table is built once; pictureFileFilter() translates it on each
    // call and so follows the current language.
    const char* name; // translated in the "PictureFileFilter" context
    // Written in lower case without a dot, as they are compared exactly with the supported names.
    // Each extension belongs in one family only, or it would be offered twice.
    std::vector<std::string> extensions;
};

// The families people know their pictures by, in the order they are looked for; what belongs to
// none of them is offered as "other formats".
const std::vector<FormatFamily>& formatFamilies()
{
    static const std::vector<FormatFamily> families{
        {QT_TRANSLATE_NOOP("PictureFileFilter", "JPEG 图片"),
         {"jpg", "jpeg", "jpe", "jfif", "jif"}},
        {QT_TRANSLATE_NOOP("PictureFileFilter", "PNG 图片"),
         {"png", "png8", "png24", "png32", "png48", "png64", "apng", "jng", "mng"}},
        {QT_TRANSLATE_NOOP("PictureFileFilter", "GIF 图片"), {"gif"}},
        {QT_TRANSLATE_NOOP("PictureFileFilter", "WebP 图片"), {"webp"}},
        {QT_TRANSLATE_NOOP("PictureFileFilter", "HEIC 和 AVIF 图片"), {"heic", "heif", "avif"}},
        {QT_TRANSLATE_NOOP("PictureFileFilter", "TIFF 图片"), {"tif", "tiff", "ptif"}},
        {QT_TRANSLATE_NOOP("PictureFileFilter", "BMP 图片"), {"bmp", "dib"}},
        {QT_TRANSLATE_NOOP("PictureFileFilter", "PSD 文件"), {"psd", "psb"}},
        {QT_TRANSLATE_NOOP("PictureFileFilter", "图标"), {"ico", "cur"}},
        {QT_TRANSLATE_NOOP("PictureFileFilter", "矢量图"), {"svg", "emf", "wmf", "wpg"}},
        {QT_TRANSLATE_NOOP("PictureFileFilter", "高动态范围图片"), {"hdr", "exr", "rad", "pfm"}},
    };
    return families;
}

QString entry(const QString& label, const QStringList& patterns)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside a translated label is
    // not replaced.
    return QStringLiteral("%1 (%2)").arg(label, patterns.join(QLatin1Char(' ')));
}

QStringList patternsOf(const std::vector<std::string>& extensions)
{
    QStringList patterns;
    for (const std::string& extension : extensions)
        patterns.append(QStringLiteral("*.") + QString::fromStdString(extension));
    return patterns;
}

} // namespace

QString pictureFileFilter()
{
    // supportedFormats() is called twice, so both calls must refer to the same container. The set
    // also puts the patterns of the first entry in alphabetical order.
    const std::set<std::string> supported(supportedFormats().begin(), supportedFormats().end());
    std::set<std::string> others = supported;
    QStringList entries{entry(QCoreApplication::translate("PictureFileFilter", "图片"),
                              patternsOf({supported.begin(), supported.end()}))};
    for (const FormatFamily& family : formatFamilies()) {
        std::vector<std::string> offered;
        for (const std::string& extension : family.extensions) {
            // Families may list extensions the program does not support; those are passed over
            // here.
            if (supported.count(extension) != 0) {
                offered.push_back(extension);
                others.erase(extension);
            }
        }
        // A family with nothing supported is skipped, as its entry would have empty brackets.
        if (!offered.empty())
            entries.append(entry(QCoreApplication::translate("PictureFileFilter", family.name),
                                 patternsOf(offered)));
    }
    if (!others.empty())
        entries.append(entry(QCoreApplication::translate("PictureFileFilter", "其他格式"),
                             patternsOf({others.begin(), others.end()})));
    // ";;" is what Qt's file dialogs expect between filters.
    return entries.join(QStringLiteral(";;"));
}
