// The file chooser's filter for adding pictures, as Qt's own dialog reads it, in both languages:
// all pictures first, then one entry per format family.

#include "ui/display_language.h"
#include "ui/picture_file_filter.h"

#include "engine/formats.h"

#include <QFileDialog>
#include <QRegularExpression>
#include <QTest>

namespace {

/// The patterns of one filter entry "Label (*.a *.b)".
QStringList patternsOf(const QString& entry)
{
    // The pattern list may hold no parentheses and must end the entry, so brackets inside a label
    // stay in the label. An entry of another shape gives an empty list, which callers treat as a
    // failure.
    static const QRegularExpression form(QStringLiteral("^(.+) \\(([^()]+)\\)$"));
    const QRegularExpressionMatch match = form.match(entry);
    return match.hasMatch() ? match.captured(2).split(QLatin1Char(' ')) : QStringList();
}

QString labelOf(const QString& entry)
{
    // Searching from the end keeps earlier brackets in the label. Without any " (" the index is -1
    // and left() returns the whole entry.
    return entry.left(entry.lastIndexOf(QStringLiteral(" (")));
}

} // namespace

class PictureFileFilterTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the test of the same name without _data, once for each row; column
    // names and types must match the QFETCH calls there.
    void entriesNameTheFamiliesInTheWindowsLanguage_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("Chinese") << true
                                 << QStringList{"图片",      "JPEG 图片", "PNG 图片",
                                                "GIF 图片",  "WebP 图片", "HEIC 和 AVIF 图片",
                                                "TIFF 图片", "BMP 图片",  "PSD 文件",
                                                "图标",      "矢量图",    "高动态范围图片",
                                                "其他格式"};
        QTest::newRow("English") << false
                                 << QStringList{"Pictures",        "JPEG pictures",
                                                "PNG pictures",    "GIF pictures",
                                                "WebP pictures",   "HEIC and AVIF pictures",
                                                "TIFF pictures",   "BMP pictures",
                                                "PSD files",       "Icons",
                                                "Vector graphics", "HDR pictures",
                                                "Other formats"};
    }

    void entriesNameTheFamiliesInTheWindowsLanguage()
    {
        QFETCH(bool, chinese);
        QFETCH(QStringList, labels);
        // Must come before pictureFileFilter(), whose labels follow the language in force when it
        // is called.
        const UiTranslations translations(chinese);
        QFileDialog dialog;
        // Keeps the platform's own dialog out, so the filter is handled by Qt alone on every
        // desktop.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilter(pictureFileFilter());
        QStringList shown;
        for (const QString& entry : dialog.nameFilters())
            shown.append(labelOf(entry));
        // Compares the order as well as the labels.
        QCOMPARE(shown, labels);
    }

    void everyAcceptedExtensionIsInPicturesAndInOneFamily()
    {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilter(pictureFileFilter());
        const QStringList entries = dialog.nameFilters();

        // The first entry holds all pictures; the rest are families.
        QStringList together = patternsOf(entries.front());
        QStringList inFamilies;
        for (const QString& entry : entries.mid(1)) {
            const QStringList patterns = patternsOf(entry);
            // Catches an entry whose form patternsOf can't read, which would otherwise only show
            // as missing extensions.
            QVERIFY2(!patterns.isEmpty(), qPrintable(entry));
            inFamilies.append(patterns);
        }
        QStringList expected;
        for (const std::string& extension : supportedFormats()) {
            // The format table holds bare extensions, so "png" becomes "*.png".
            expected.append(QStringLiteral("*.") + QString::fromStdString(extension));
        }
        // Sorting removes differences of order but keeps duplicates, so an extension listed twice
        // still makes the lists unequal.
        expected.sort();
        together.sort();
        inFamilies.sort();
        QCOMPARE(together, expected);
        // Once each: no extension is offered by two families, none by none.
        QCOMPARE(inFamilies, expected);
    }

    // Family names here are Chinese, so the test must switch to Chinese before it builds the
    // filter.
    void familiesHoldTheirFormats_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("family");
        QTest::newRow("jpeg") << "*.jpeg"
                              << "JPEG 图片";
        QTest::newRow("jfif") << "*.jfif"
                              << "JPEG 图片";
        QTest::newRow("png") << "*.png"
                             << "PNG 图片";
        QTest::newRow("heic") << "*.heic"
                              << "HEIC 和 AVIF 图片";
        QTest::newRow("tif") << "*.tif"
                             << "TIFF 图片";
        QTest::newRow("ico") << "*.ico"
                             << "图标";
        QTest::newRow("svg") << "*.svg"
                             << "矢量图";
        QTest::newRow("xcf") << "*.xcf"
                             << "其他格式";
    }

    void familiesHoldTheirFormats()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, family);
        const UiTranslations translations(true);
        // The first entry is skipped because it holds every pattern and would match before any
        // family did.
        for (const QString& entry : pictureFileFilter().split(QStringLiteral(";;")).mid(1)) {
            if (patternsOf(entry).contains(pattern)) {
                QCOMPARE(labelOf(entry), family);
                // Ends at the first family that holds the pattern; that no second one does is
                // checked by everyAcceptedExtensionIsInPicturesAndInOneFamily.
                return;
            }
        }
        QFAIL(qPrintable(pattern + " is in no family"));
    }

    void formatsPeopleLookForAreAmongAllPictures_data()
    {
        QTest::addColumn<QString>("pattern");
        for (const char* pattern : {"*.jpg", "*.jpeg", "*.png", "*.gif", "*.bmp", "*.webp", "*.tif",
                                    "*.tiff", "*.heic"}) {
            QTest::newRow(pattern) << QString::fromLatin1(pattern);
        }
    }

    void formatsPeopleLookForAreAmongAllPictures()
    {
        QFETCH(QString, pattern);
        // Takes the text before the first ";;", the all-pictures entry. The list is searched for
        // whole patterns, so "*.tiff" can't stand in for "*.tif".
        QVERIFY(
            patternsOf(pictureFileFilter().section(QStringLiteral(";;"), 0, 0)).contains(pattern));
    }
};

// QFileDialog is a widget and needs a full application object, which the guiless main wouldn't
// create.
QTEST_MAIN(PictureFileFilterTest)
#include "picture_file_filter_test.moc"
