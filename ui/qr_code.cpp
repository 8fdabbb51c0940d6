#include "ui/qr_code.h"

#include <QPainter>

#include <qrencode.h>

#include <memory>

namespace {

constexpr int quietZone = 4;

struct QrCodeFree
{
    void operator()(QRcode* code) const { QRcode_free(code); }
};
using QrCodePtr = std::unique_ptr<QRcode, QrCodeFree>;

QrCodePtr encode(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return nullptr;
    // Version 0: the smallest symbol that holds the data; level M survives a smudged screen.
    return QrCodePtr(QRcode_encodeData(static_cast<int>(bytes.size()),
                                       reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                                       QR_ECLEVEL_M));
}

} // namespace

QImage qrCodeImage(const QByteArray& bytes, int side)
{
    const QrCodePtr code = encode(bytes);
    if (!code)
        return {};
    const int modules = code->width;
    const int moduleSide = side / (modules + 2 * quietZone);
    if (moduleSide < 1)
        return {};
    const int imageSide = (modules + 2 * quietZone) * moduleSide;
    QImage image(imageSide, imageSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // The lowest bit of each module's byte is set for a dark module.
            if (code->data[y * modules + x] & 1)
                painter.fillRect((x + quietZone) * moduleSide, (y + quietZone) * moduleSide,
                                 moduleSide, moduleSide, Qt::black);
        }
    }
    return image;
}
