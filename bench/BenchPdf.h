// Shared by the benchmarks that draw pages: one page drawn again and again
// into a PDF that is thrown away, as export and printing draw it.
#pragma once

#include <benchmark/benchmark.h>

#include <cairo-pdf.h>

#include "report/PageRender.h"
#include "report/ReportModel.h"

namespace qm::bench {

inline void DrawIntoPdf(benchmark::State& state, const TfrxReportPage& page) {
    cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(
        [](void*, const unsigned char*, unsigned int) { return CAIRO_STATUS_SUCCESS; }, nullptr, PageWidthPt(page),
        PageHeightPt(page));
    cairo_t* cr = cairo_create(pdf);
    TRenderOptions opt;
    opt.Scale = 72.0 / 96.0;
    opt.PaintPaper = false;
    for (auto _ : state) {
        RenderPage(cr, page, opt);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(pdf);
    cairo_surface_destroy(pdf);
}

} // namespace qm::bench
