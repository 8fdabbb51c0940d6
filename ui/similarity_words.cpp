#include "ui/similarity_words.h"

#include <QCoreApplication>

namespace similarityWords {

SimilarityBand bandOf(double similarity)
{
    if (similarity >= imperceptibleFrom)
        return SimilarityBand::Imperceptible;
    if (similarity >= slightFrom)
        return SimilarityBand::Slight;
    return SimilarityBand::Visible;
}

QString word(SimilarityBand band)
{
    switch (band) {
    case SimilarityBand::Imperceptible:
        return QCoreApplication::translate("SimilarityWords", "几乎无差别");
    case SimilarityBand::Slight:
        return QCoreApplication::translate("SimilarityWords", "轻微");
    case SimilarityBand::Visible:
        return QCoreApplication::translate("SimilarityWords", "明显");
    }
    return {};
}

QString figure(double similarity)
{
    return QString::number(similarity, 'f', 3);
}

QString tipLine(double similarity)
{
    return QCoreApplication::translate("SimilarityWords", "与原图的相似度 %1（差别：%2）")
        .arg(figure(similarity), word(bandOf(similarity)));
}

} // namespace similarityWords
