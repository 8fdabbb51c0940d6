// The file chooser's filter for adding pictures, as Qt's own dialog reads it, in both languages.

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
    static const QRegularExpression form(QStringLiteral("^(.+) \\(([^()]+)\\)$"));
    const QRegularExpressionMatch match = form.match(entry);
    return match.hasMatch() ? match.captured(2).split(QLatin1Char(' ')) : QStringList();
}

QString labelOf(const QString& entry)
{
    return entry.left(entry.lastIndexOf(QStringLiteral(" (")));
}

} // namespace

class PictureFileFilterTest : public QObject
{
    Q_OBJECT

private slots:
    void firstEntryNamesAllPicturesInTheWindowsLanguage_data()
    {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("label");
        QTest::newRow("Chinese") << true << QStringLiteral("所有图片");
        QTest::newRow("English") << false << QStringLiteral("All pictures");
    }

    void firstEntryNamesAllPicturesInTheWindowsLanguage()
    {
        QFETCH(bool, chinese);
        QFETCH(QString, label);
        const UiTranslations translations(chinese);
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilter(pictureFileFilter());
        QCOMPARE(labelOf(dialog.nameFilters().front()), label);
    }

    void everyAcceptedExtensionIsOfferedTogetherAndAlone()
    {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilter(pictureFileFilter());
        const QStringList entries = dialog.nameFilters();
        QCOMPARE(entries.size(), int(supportedFormats().size()) + 1);

        QStringList together = patternsOf(entries.front());
        QStringList alone;
        for (const QString& entry : entries.mid(1)) {
            const QStringList patterns = patternsOf(entry);
            QCOMPARE(patterns.size(), 1);
            QCOMPARE(labelOf(entry), patterns.front().mid(2).toUpper());
            alone.append(patterns.front());
        }
        QStringList expected;
        for (const std::string& extension : supportedFormats()) {
            expected.append(QStringLiteral("*.") + QString::fromStdString(extension));
        }
        expected.sort();
        together.sort();
        QCOMPARE(together, expected);
        QCOMPARE(alone, expected);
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
        QVERIFY(
            patternsOf(pictureFileFilter().section(QStringLiteral(";;"), 0, 0)).contains(pattern));
    }
};

QTEST_MAIN(PictureFileFilterTest)
#include "picture_file_filter_test.moc"
