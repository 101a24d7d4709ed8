/*
 * Decodes JPEG bytes into an RGB888 QImage with libjpeg, and turns every library error into a null
 * image: the error manager jumps back into DecodeJpeg instead of letting the library exit.
 * LoadJpegFile reads a whole file and hands its bytes on.
 */
#include "JpegImage.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

// pub must stay the first member, because libjpeg keeps only a pointer to it and onError casts
// that pointer back to the whole struct to reach jump.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void onError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

void onMessage(j_common_ptr) {}

} // namespace

QImage DecodeJpeg(const QByteArray& data)
{
    if (data.size() < 4)
        return {};
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.output_message = onMessage;
    QImage image;
    // Any libjpeg error after this point comes back here through onError; the struct is destroyed
    // and a null image is returned.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    // Asking for RGB turns greyscale input into three components; a colour conversion the library
    // cannot make fails and ends at the setjmp above.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const int w = int(cinfo.output_width);
    const int h = int(cinfo.output_height);
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    image = QImage(w, h, QImage::Format_RGB888);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image;
}

QImage LoadJpegFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return DecodeJpeg(f.readAll());
}
