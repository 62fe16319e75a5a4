#pragma once
// Goods pictures: JPEG decoded by libjpeg, every other format by Qt's image readers.

#include <QImage>
#include <QString>

// Decodes a JPEG file; a missing, damaged or truncated file gives a null image.
QImage decodeJpeg(const QString &path);

// Loads a picture file of any format Qt reads (BMP, GIF, PNG, ...), JPEG through
// decodeJpeg(); a null image on any failure.
QImage loadPicture(const QString &path);
