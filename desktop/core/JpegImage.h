#pragma once
// JPEG pictures decoded with libjpeg.

#include <QByteArray>
#include <QImage>
#include <QString>

// Decodes JPEG bytes; a null image when they are no JPEG the library reads.
QImage DecodeJpeg(const QByteArray& data);
// Reads and decodes a JPEG file (a Qt resource path such as ":/x.jpg" works too).
QImage LoadJpegFile(const QString& path);
