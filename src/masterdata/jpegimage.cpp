// Goods pictures: libjpeg with an error manager that returns instead of ending the process.
#include "masterdata/jpegimage.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// Larger files or pictures are not goods pictures; refusing them keeps memory in bounds.
constexpr qint64 MaxFileBytes = 256LL * 1024 * 1024;
constexpr qint64 MaxPixels = 16384LL * 16384;

struct ErrorManager
{
    jpeg_error_mgr pub; // first, so that libjpeg's pointer is also ours
    std::jmp_buf jump;
};

// libjpeg's default ends the process; here the decode is abandoned instead.
[[noreturn]] void onError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(cinfo->err)->jump, 1);
}

// A truncated or garbled file only draws warnings and decodes as grey; such a picture is
// refused as damaged. Harmless warnings (extra bytes between markers, unknown revisions)
// are let through.
void onMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
        onError(cinfo);
    default:
        break;
    }
}

void onOutput(j_common_ptr) {}

// The decompressor and its error manager, kept in the caller's frame so that what the
// jump back reads was never a local of the frame that called setjmp.
struct Decoder
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
};

// Decodes into *out. Only plain data lives in this frame, so leaving it by longjmp skips no
// destructor; the image itself belongs to the caller.
bool decode(const QByteArray &data, QImage *out, Decoder *d)
{
    jpeg_decompress_struct &cinfo = d->cinfo;
    ErrorManager &err = d->err;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.emit_message = onMessage;
    err.pub.output_message = onOutput;

    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        *out = QImage();
        return false;
    }

    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);

    const int w = int(cinfo.output_width);
    const int h = int(cinfo.output_height);
    if (w <= 0 || h <= 0 || qint64(w) * h > MaxPixels || cinfo.output_components != (cmyk ? 4 : 3)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // CMYK rows land four bytes a pixel in the RGB32 rows and are converted in place.
    *out = QImage(w, h, cmyk ? QImage::Format_RGB32 : QImage::Format_RGB888);
    if (out->isNull()) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->scanLine(int(cinfo.output_scanline));
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            onError(reinterpret_cast<j_common_ptr>(&cinfo));
    }
    if (cmyk) {
        // Adobe writes CMYK inverted; others store it plainly.
        const bool inverted = cinfo.saw_Adobe_marker;
        for (int y = 0; y < h; ++y) {
            uchar *p = out->scanLine(y);
            auto *px = reinterpret_cast<QRgb *>(p);
            for (int x = 0; x < w; ++x) {
                int c = p[4 * x], m = p[4 * x + 1], yl = p[4 * x + 2], k = p[4 * x + 3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yl = 255 - yl;
                    k = 255 - k;
                }
                px[x] = qRgb(c * k / 255, m * k / 255, yl * k / 255);
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool hasJpegSuffix(const QString &path)
{
    const QString s = QFileInfo(path).suffix().toLower();
    return s == QLatin1String("jpg") || s == QLatin1String("jpeg") || s == QLatin1String("jpe") ||
           s == QLatin1String("jfif");
}

} // namespace

QImage decodeJpeg(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxFileBytes)
        return {};
    const QByteArray data = f.readAll();
    if (data.size() < 4)
        return {};
    QImage img;
    Decoder d;
    if (!decode(data, &img, &d))
        return {};
    return img;
}

QImage loadPicture(const QString &path)
{
    if (path.trimmed().isEmpty())
        return {};
    if (hasJpegSuffix(path))
        return decodeJpeg(path);
    QImageReader reader(path);
    // A JPEG under another name still goes through libjpeg.
    if (reader.format() == "jpeg" || reader.format() == "jpg")
        return decodeJpeg(path);
    QImage img;
    if (!reader.read(&img))
        return {};
    return img;
}
