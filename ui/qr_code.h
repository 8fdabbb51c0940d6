#pragma once

#include <QByteArray>
#include <QImage>

/// The bytes as a QR code no larger than `side` by `side` pixels: black modules on white with the
/// standard four-module quiet zone, each module as many whole pixels as fit. A null image when the
/// bytes are empty, do not fit in a QR code, or the code does not fit at one pixel per module.
QImage qrCodeImage(const QByteArray& bytes, int side);
