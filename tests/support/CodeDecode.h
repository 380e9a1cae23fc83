// Reads codes back from images with decoders written elsewhere: zbarimg
// (Code 128, QR), dmtxread (Data Matrix) and, for Code 128 beyond ASCII,
// zxing-cpp.
#pragma once

#include "support/PdfInfo.h"

#include <cairo.h>

#include <string>

namespace qm::test {

// The image with a white border of px pixels around it (decoders want a
// quiet zone, and a tape label's code may reach near its edge).
inline void AddWhiteBorder(const std::string& in, const std::string& out, int px) {
    cairo_surface_t* src = cairo_image_surface_create_from_png(in.c_str());
    const int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w + 2 * px, h + 2 * px);
    cairo_t* cr = cairo_create(dst);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, src, px, px);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(dst, out.c_str());
    cairo_surface_destroy(dst);
    cairo_surface_destroy(src);
}

// What the decoder reads in the PNG, its line break taken off: "zbarimg"
// for the symbology code ("code128" or "qr"), "dmtxread", or "zxing".
inline std::string DecodeCode(const std::string& decoder, const std::string& code, const std::string& png) {
    std::string cmd;
    if (decoder == "zbarimg")
        cmd = "zbarimg -q --raw -Sdisable -S" + std::string(code == "qr" ? "qrcode" : "code128") + ".enable '" + png + "'";
    else if (decoder == "dmtxread")
        cmd = "dmtxread -U -N1 '" + png + "'";   // -U: Latin-1 letters as UTF-8
    else
        cmd = std::string("'") + QM_FIXTURES + "/zxing-read.py' '" + png + "'";
    std::string out = RunCommand(cmd + " 2>/dev/null");
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

} // namespace qm::test
