/*
 * Draws two kinds of picture with cairo, a heat map of pair posteriors and a temperature scan, and
 * writes them as SVG, PNG or PDF. Both entry points check their input first and then hand Render a
 * drawing lambda; Render opens the file, builds the surface, runs the lambda and turns failures
 * into PlotError. Drawing code is the same for the three formats except where SvgTextsOf finds a
 * text layer on the context: then text is collected and later added as SVG elements, and heat map
 * cells become rectangles. Geometry comes from PosteriorMapFrameOf and colours from ScalePosition
 * followed by ProbabilityColour, so that map, axes, path and scale agree.
 */
#include "plot/plot.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

enum class Format { svg, png, pdf };

// Changing this also moves the colour scale, the axis titles and the caption, which are placed
// from mapLeft, mapTop and mapSide.
constexpr double mapSide = 640;  // the heat map fits a square of this size
constexpr double mapLeft = 120;
constexpr double mapTop = 120;
// Equal to mapSide, so a cell is at least one unit wide however long the sequences are: the longer
// side has at most 640 cells over 640 units.
constexpr std::size_t gridLimit = 640;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Searching for the last '.' or '/' together keeps a dot in a directory name from counting: for
// "a.b/picture" the last hit is the '/', so the extension is empty and refused. The comparison is
// case sensitive, so "x.PNG" is refused too.
Format FormatOf(const std::string& path) {
  const std::size_t dot = path.find_last_of("./");
  const std::string extension = dot == std::string::npos || path[dot] == '/' ? "" : path.substr(dot);
  if (extension == ".svg") return Format::svg;
  if (extension == ".png") return Format::png;
  if (extension == ".pdf") return Format::pdf;
  throw PlotError("vellicor: cannot plot to " + Quoted(path) + ": the extension " +
                  (extension.empty() ? std::string("(none)") : Quoted(extension)) +
                  " is none of .svg, .png, .pdf");
}

// The file the picture goes to: every write is checked, and the first error
// (its errno) kept for the message.
struct FileSink {
  // Opened and closed by Render; WriteToSink just borrows it.
  std::FILE* file = nullptr;
  // 0 as long as no write has failed.
  int error = 0;
};

// Cairo's write callback for PDF and PNG; Render also calls it directly for the finished SVG
// document. The closure must be a FileSink whose file is open.
cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
  FileSink& sink = *static_cast<FileSink*>(closure);
  // After a failure nothing more is written, so the file gets no later data behind a gap and the
  // first errno is not replaced.
  if (sink.error != 0) return CAIRO_STATUS_WRITE_ERROR;
  if (std::fwrite(data, 1, length, sink.file) != length) {
    // A short write may leave errno at 0; EIO then stands in, since an error of 0 would read as
    // success in Render.
    sink.error = errno != 0 ? errno : EIO;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

// Being noreturn, it lets Render use sink.file after the null check without another branch.
[[noreturn]] void WriteFailed(const std::string& path, const std::string& why) {
  throw PlotError("vellicor: cannot write plot file " + Quoted(path) + ": " + why);
}

// SVG text as text: cairo's SVG surface draws every glyph as a path, which
// no viewer lets one select or search, so on an SVG picture ShowText records
// the text here instead and Render writes it as <text> elements on top.
struct SvgText {
  double x, y;         // the anchor point on the baseline, in picture units
  double angle;        // degrees, as SVG's rotate()
  // Points to one of the string literals chosen in ShowText, so there is nothing to free.
  const char* anchor;  // SVG's text-anchor
  double size;
  bool bold;
  double red, green, blue;
  std::string text;
};
// Lives in Render for the length of one SVG picture. size and bold repeat the font last set
// through Font, because ShowText needs them for each text it records.
struct SvgTextLayer {
  std::vector<SvgText> texts;
  double size = 10;
  bool bold = false;
};
// Cairo tells user data apart by the address of the key; its contents do not matter.
const cairo_user_data_key_t svgTextKey{};

// Null unless Render attached a layer, which it does for SVG alone. The drawing functions use this
// as their test for an SVG picture.
SvgTextLayer* SvgTextsOf(cairo_t* cr) {
  return static_cast<SvgTextLayer*>(cairo_get_user_data(cr, &svgTextKey));
}

// Makes ids and labels fit for XML character data. Line breaks are below 0x20 and so are dropped,
// while a tab is kept.
std::string XmlEscaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      // The cast to unsigned matters: where char is signed, the bytes of a UTF-8 character such as
      // "±" are negative and would be dropped as control bytes.
      default:
        // Control bytes are no XML characters at all.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') escaped += c;
    }
  }
  return escaped;
}

std::string SvgTextElements(const std::vector<SvgText>& texts) {
  std::ostringstream svg;
  svg.precision(6);
  for (const SvgText& t : texts) {
    // Maps 0..1 to 0..255 with rounding: 0.45 * 255 = 114.75 gives 115. The clamp keeps the result
    // a valid rgb() value.
    const auto channel = [](double v) { return std::lround(std::clamp(v, 0.0, 1.0) * 255); };
    svg << "<text x=\"" << t.x << "\" y=\"" << t.y << "\" font-family=\"sans-serif\" font-size=\"" << t.size
        << "\"" << (t.bold ? " font-weight=\"bold\"" : "") << " text-anchor=\"" << t.anchor
        << "\" fill=\"rgb(" << channel(t.red) << "," << channel(t.green) << "," << channel(t.blue) << ")\"";
    // Turns the text about its own anchor point, so x and y stay the unrotated position. An
    // upright axis title has the angle -90.
    if (t.angle != 0) svg << " transform=\"rotate(" << t.angle << " " << t.x << " " << t.y << ")\"";
    svg << ">" << XmlEscaped(t.text) << "</text>\n";
  }
  return svg.str();
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using SurfacePointer = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPointer = std::unique_ptr<cairo_t, ContextDeleter>;

// Draws with `draw(cairo_t*)` on a plotWidth x plotHeight surface of the
// path's format and writes it to the file, every failure a PlotError.
template <typename Draw>
void Render(const std::string& path, Draw draw) {
  // Comes before fopen, so an unknown extension throws without creating or emptying a file.
  const Format format = FormatOf(path);
  FileSink sink;
  // Clears what earlier code left in errno, so that a stale value is not taken for the cause of a
  // short write in WriteToSink.
  errno = 0;
  sink.file = std::fopen(path.c_str(), "wb");
  if (sink.file == nullptr) WriteFailed(path, std::strerror(errno));
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  std::string svg;  // the SVG document, kept to add the text before its end
  SvgTextLayer svgTexts;
  {
    // The inner scope ends the surface before the file is closed and before the SVG string is
    // edited. Cairo may still call the write callbacks while a stream surface is being finished or
    // destroyed, so sink and svg must outlive it.
    SurfacePointer surface;
    switch (format) {
      case Format::svg:
        // Goes to memory instead of the file, because the recorded text has to be inserted before
        // the closing tag.
        surface.reset(cairo_svg_surface_create_for_stream(
            [](void* closure, const unsigned char* data, unsigned int length) {
              static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
              return CAIRO_STATUS_SUCCESS;
            },
            &svg, plotWidth, plotHeight));
        cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PX);  // 900 px, not 900 pt
        break;
      case Format::pdf:
        surface.reset(cairo_pdf_surface_create_for_stream(WriteToSink, &sink, plotWidth, plotHeight));
        break;
      case Format::png:
        surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, plotWidth, plotHeight));
        break;
    }
    {
      // A surface that failed to be created gives a context in error, so one status check after
      // drawing covers creation and drawing alike.
      ContextPointer context(cairo_create(surface.get()));
      // No destroy function is given, as svgTexts belongs to this function and outlives the
      // context.
      if (format == Format::svg) cairo_set_user_data(context.get(), &svgTextKey, &svgTexts, nullptr);
      // A new RGB24 image is black, and the SVG heat map leaves out its white cells, so the
      // background has to be painted first.
      cairo_set_source_rgb(context.get(), 1, 1, 1);
      cairo_paint(context.get());
      draw(context.get());
      // Read while the context still exists. Cairo keeps the first error and ignores later drawing
      // calls, so one look at the end is enough.
      status = cairo_status(context.get());
    }
    if (status == CAIRO_STATUS_SUCCESS) {
      if (format == Format::png) {
        status = cairo_surface_write_to_png_stream(surface.get(), WriteToSink, &sink);
      } else {
        // Finishing forces the rest of the document out through the callback; the status is read
        // afterwards so that it includes errors from that last output.
        cairo_surface_finish(surface.get());
        status = cairo_surface_status(surface.get());
      }
    }
  }
  if (format == Format::svg && status == CAIRO_STATUS_SUCCESS) {
    const std::size_t end = svg.rfind("</svg>");
    // Later elements are painted over earlier ones in SVG, so text placed just before the root's
    // closing tag ends up on top of the drawing.
    if (end != std::string::npos) svg.insert(end, SvgTextElements(svgTexts.texts));
    WriteToSink(&sink, reinterpret_cast<const unsigned char*>(svg.data()), static_cast<unsigned>(svg.size()));
  }
  // Buffered data may first fail here or at the close, for instance on a full disk. An error
  // already kept by WriteToSink is not overwritten.
  if (std::fflush(sink.file) != 0 && sink.error == 0) sink.error = errno;
  if (std::fclose(sink.file) != 0 && sink.error == 0) sink.error = errno;
  // Tested before cairo's status, because the errno text names the cause while cairo reports just
  // a failed write.
  if (sink.error != 0) WriteFailed(path, std::strerror(sink.error));
  if (status != CAIRO_STATUS_SUCCESS) WriteFailed(path, cairo_status_to_string(status));
}

// A step of 1, 2 or 5 times a power of ten giving at most `most` ticks over `span`.
double NiceStep(double span, int most) {
  // For a span of 250 and at most 8 ticks, raw is 31.25 and power 10; 10 and 20 are too small, so
  // the step is 50. The span must be positive.
  const double raw = span / most;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 5.0, 10.0})
    if (factor * power >= raw) return factor * power;
  // Reached just when rounding leaves raw slightly above 10 * power.
  return 10 * power;
}

std::string NumberText(double value) {
  std::ostringstream text;
  // Six significant digits: 0.1234567 becomes 0.123457, and 0.0001 stays as it is.
  text.precision(6);
  text << value;
  return text.str();
}

enum class Anchor { left, centre, right };

// Text with its baseline at y (centred vertically when `middle`), anchored at x.
void ShowText(cairo_t* cr, double x, double y, const std::string& text, Anchor anchor, bool middle = false) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  // Subtracting the bearing puts the left edge of the ink, not the pen origin, at x. With a
  // bearing of 1 and a width of 40, dx is -1 for left, -21 for centre and -41 for right.
  double dx = -extents.x_bearing;
  if (anchor == Anchor::centre) dx -= extents.width / 2;
  if (anchor == Anchor::right) dx -= extents.width;
  // y_bearing is negative for ink above the baseline: with -9 and a height of 9 the baseline moves
  // down by 4.5, which centres the ink on y.
  const double dy = middle ? -(extents.y_bearing + extents.height / 2) : 0;
  if (SvgTextLayer* layer = SvgTextsOf(cr)) {
    // x goes in without dx, because the viewer aligns the text itself through text-anchor, with
    // the width of its own font. dy is still needed, as the recorded y is a baseline.
    double px = x, py = y + dy;
    // The <text> elements stand outside any cairo transformation, so the position and the angle
    // must be resolved now. After a rotation by -90 degrees xx is about 0 and yx is -1, and atan2
    // gives -90.
    cairo_user_to_device(cr, &px, &py);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    double red = 0, green = 0, blue = 0, alpha = 1;
    cairo_pattern_get_rgba(cairo_get_source(cr), &red, &green, &blue, &alpha);
    const char* svgAnchor = anchor == Anchor::left ? "start" : anchor == Anchor::centre ? "middle" : "end";
    layer->texts.push_back({px, py, std::atan2(matrix.yx, matrix.xx) * 180 / M_PI, svgAnchor, layer->size,
                            layer->bold, red, green, blue, text});
    return;
  }
  cairo_move_to(cr, x + dx, y + dy);
  cairo_show_text(cr, text.c_str());
}

// Text must take its font from here, not from cairo directly, or the SVG layer would record the
// old size. Cairo's font is set for SVG as well, since ShowText measures with it. cairo_restore
// does not bring back the layer's size and weight, so call this outside a save and restore pair.
void Font(cairo_t* cr, double size, bool bold = false) {
  if (SvgTextLayer* layer = SvgTextsOf(cr)) {
    layer->size = size;
    layer->bold = bold;
  }
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

// The ramp's stops, evenly spaced over 0..1.
constexpr Rgb rampStops[] = {
    {1.00, 1.00, 1.00}, {1.00, 0.93, 0.45}, {0.99, 0.60, 0.16}, {0.84, 0.16, 0.16}, {0.30, 0.00, 0.33}};
// Five stops make 4 intervals. The log scale relies on this number, with one quarter of the ramp
// for each of its four decades.
constexpr int rampIntervals = sizeof rampStops / sizeof rampStops[0] - 1;

// The 1-based residue ticks along one axis of `length` residues.
std::vector<std::size_t> ResidueTicks(std::size_t length) {
  std::vector<std::size_t> ticks;
  // Without this an empty axis would still get the tick 1.
  if (length == 0) return ticks;
  // Very short sequences give a step below 1, which would become 0 in the cast and make the loop
  // endless. A length of 3 gives 0.5, raised to 1.
  const std::size_t step = static_cast<std::size_t>(std::max(1.0, NiceStep(static_cast<double>(length), 8)));
  // Residue 1 is marked whatever the step: a length of 250 gives 1, 50, 100, 150, 200, 250. With a
  // step of 1 the test in the loop prevents a second 1.
  ticks.push_back(1);
  for (std::size_t tick = step; tick <= length; tick += step)
    if (tick > 1) ticks.push_back(tick);
  return ticks;
}

void DrawHeatMap(cairo_t* cr, const PlotPosteriorView& table, const PosteriorMapFrame& frame) {
  if (frame.gridRows == 0 || frame.gridColumns == 0) return;
  // The largest posterior of each bin, then one pixel per bin.
  std::vector<double> binMax(frame.gridRows * frame.gridColumns, 0.0);
  // The bin counts are rounded up in PosteriorMapFrameOf, so i / bin and j / bin stay inside the
  // grid even when the last bin is partly filled. A nan entry loses the comparison in std::max and
  // leaves its bin as it was.
  for (std::size_t i = 0; i < table.rows; ++i) {
    const double* row = table.probability + i * table.columns;
    double* binRow = binMax.data() + (i / frame.bin) * frame.gridColumns;
    for (std::size_t j = 0; j < table.columns; ++j)
      binRow[j / frame.bin] = std::max(binRow[j / frame.bin], row[j]);
  }
  const double cell = frame.residuePixels * static_cast<double>(frame.bin);
  // Needs 0..1, which ProbabilityColour provides by clamping.
  const auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(v * 255)); };
  // Packs a colour as cairo's RGB24 pixel: red in bits 16 to 23, green in 8 to 15, blue in 0 to 7.
  // The SVG branch compares these packed values, so probabilities that round to the same colour
  // join in one run.
  const auto pixelOf = [&](double probability) {
    const Rgb colour = ProbabilityColour(ScalePosition(probability, table.logScale != 0));
    return channel(colour.red) << 16 | channel(colour.green) << 8 | channel(colour.blue);
  };
  if (SvgTextsOf(cr) != nullptr) {
    // SVG: the cells as rectangles, which every viewer draws sharp at any
    // zoom (a bitmap is smoothed by most); white ones are the background,
    // and a run of cells of one colour along a row is one rectangle.
    constexpr std::uint32_t white = 0xFFFFFF;
    for (std::size_t r = 0; r < frame.gridRows; ++r) {
      const double* bins = binMax.data() + r * frame.gridColumns;
      for (std::size_t c = 0; c < frame.gridColumns;) {
        const std::uint32_t pixel = pixelOf(bins[c]);
        std::size_t end = c + 1;
        while (end < frame.gridColumns && pixelOf(bins[end]) == pixel) ++end;
        if (pixel != white) {
          cairo_set_source_rgb(cr, (pixel >> 16) / 255.0, (pixel >> 8 & 0xFF) / 255.0,
                               (pixel & 0xFF) / 255.0);
          cairo_rectangle(cr, frame.left + static_cast<double>(c) * cell,
                          frame.top + static_cast<double>(r) * cell, static_cast<double>(end - c) * cell,
                          cell);
          cairo_fill(cr);
        }
        // Continues after the run, whether it was drawn or was white.
        c = end;
      }
    }
    return;
  }
  SurfacePointer image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(frame.gridColumns),
                                                  static_cast<int>(frame.gridRows)));
  // Cairo requires a flush before its pixels are touched directly, and the mark_dirty below
  // afterwards, so that it does not use stale contents.
  cairo_surface_flush(image.get());
  unsigned char* data = cairo_image_surface_get_data(image.get());
  if (data == nullptr) return;  // the surface is in error: the context reports it
  const int stride = cairo_image_surface_get_stride(image.get());
  for (std::size_t r = 0; r < frame.gridRows; ++r) {
    // Rows are stepped by the stride in bytes, which cairo chooses and which need not equal 4
    // times the columns.
    auto* pixel = reinterpret_cast<std::uint32_t*>(data + r * static_cast<std::size_t>(stride));
    for (std::size_t c = 0; c < frame.gridColumns; ++c) pixel[c] = pixelOf(binMax[r * frame.gridColumns + c]);
  }
  cairo_surface_mark_dirty(image.get());
  cairo_save(cr);
  cairo_translate(cr, frame.left, frame.top);
  // One image pixel becomes one cell; for 1000 residues in bins of 2 that is 0.64 * 2 = 1.28
  // units.
  cairo_scale(cr, cell, cell);
  cairo_set_source_surface(cr, image.get(), 0, 0);
  // Nearest keeps the cell edges sharp; cairo's default filter would blend neighbouring cells when
  // enlarging.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, 0, 0, static_cast<double>(frame.gridColumns), static_cast<double>(frame.gridRows));
  cairo_fill(cr);
  cairo_restore(cr);
}

void DrawColourScale(cairo_t* cr, bool logScale) {
  const double left = mapLeft + mapSide + 40, width = 22, top = mapTop, height = mapSide;
  // Runs from the bottom up, so offset 0 lies at the lower end. Cairo blends linearly between the
  // stops just as ProbabilityColour does, so the bar matches the cells.
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, top + height, 0, top);
  for (int stop = 0; stop <= rampIntervals; ++stop)
    cairo_pattern_add_color_stop_rgb(gradient, static_cast<double>(stop) / rampIntervals, rampStops[stop].red,
                                     rampStops[stop].green, rampStops[stop].blue);
  cairo_rectangle(cr, left, top, width, height);
  cairo_set_source(cr, gradient);
  cairo_fill_preserve(cr);
  // The context holds its own reference while the gradient is its source, so ours can go at once.
  cairo_pattern_destroy(gradient);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  Font(cr, 13);
  // The bar is the same on both scales and just the labels change: tick 1 reads 0.25 on the linear
  // scale and 0.001 on the log scale, where ScalePosition(0.001) is 1 - 3/4 = 0.25.
  for (int tick = 0; tick <= 4; ++tick) {
    const double y = top + height - height * tick / 4;
    cairo_move_to(cr, left + width, y);
    cairo_line_to(cr, left + width + 5, y);
    cairo_stroke(cr);
    ShowText(cr, left + width + 8, y, NumberText(logScale ? std::pow(10.0, tick - 4.0) : tick / 4.0),
             Anchor::left, true);
  }
  cairo_save(cr);
  cairo_translate(cr, left + width + 62, top + height / 2);
  cairo_rotate(cr, -M_PI / 2);
  ShowText(cr, 0, 0, logScale ? "P(residues aligned), log scale" : "P(residues aligned)", Anchor::centre,
           true);
  cairo_restore(cr);
}

void DrawPosteriorAxes(cairo_t* cr, const PlotPosteriorView& table, const PosteriorMapFrame& frame,
                       const std::string& firstId, const std::string& secondId) {
  // Covers whole bins, so the box can reach past the last residue by up to bin - 1 residues.
  const double width = frame.residuePixels * static_cast<double>(frame.gridColumns * frame.bin);
  const double height = frame.residuePixels * static_cast<double>(frame.gridRows * frame.bin);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  // The half unit puts the line just outside the cells instead of over them. The minimum of 1
  // leaves a small box for an empty table, whose residuePixels is 0.
  cairo_rectangle(cr, frame.left - 0.5, frame.top - 0.5, std::max(width, 1.0) + 1, std::max(height, 1.0) + 1);
  cairo_stroke(cr);
  Font(cr, 12);
  for (const std::size_t tick : ResidueTicks(table.columns)) {  // second sequence, across the top
    // Ticks count from 1, so residue 1 is centred half a residue from the edge, as in DrawPath
    // where (j + 0.5) counts from 0.
    const double x = frame.left + (static_cast<double>(tick) - 0.5) * frame.residuePixels;
    cairo_move_to(cr, x, frame.top - 1);
    cairo_line_to(cr, x, frame.top - 6);
    cairo_stroke(cr);
    ShowText(cr, x, frame.top - 10, std::to_string(tick), Anchor::centre);
  }
  for (const std::size_t tick : ResidueTicks(table.rows)) {  // first sequence, down the left
    const double y = frame.top + (static_cast<double>(tick) - 0.5) * frame.residuePixels;
    cairo_move_to(cr, frame.left - 1, y);
    cairo_line_to(cr, frame.left - 6, y);
    cairo_stroke(cr);
    ShowText(cr, frame.left - 9, y, std::to_string(tick), Anchor::right, true);
  }
  Font(cr, 15, true);
  // Centred on the full square, not on the drawn width, so a narrow map has its title in the same
  // place as a wide one.
  ShowText(cr, frame.left + mapSide / 2, frame.top - 36, secondId, Anchor::centre);
  cairo_save(cr);
  cairo_translate(cr, frame.left - 58, frame.top + mapSide / 2);
  cairo_rotate(cr, -M_PI / 2);
  ShowText(cr, 0, 0, firstId, Anchor::centre, true);
  cairo_restore(cr);
  Font(cr, 17, true);
  ShowText(cr, plotWidth / 2.0, 40, "Posterior probabilities of aligned residue pairs", Anchor::centre);
  Font(cr, 12);
  const std::vector<std::string> caption = PosteriorCaption(table, frame);
  for (std::size_t line = 0; line < caption.size(); ++line)
    ShowText(cr, frame.left, mapTop + mapSide + 40 + 18 * static_cast<double>(line), caption[line],
             Anchor::left);
}

void DrawPath(cairo_t* cr, const PosteriorMapFrame& frame,
              const std::vector<std::pair<int, int>>& optimalPath) {
  if (optimalPath.empty()) return;
  // Thin against the cells, so that the cells it passes over stay visible
  // beside it, and cased in white, so that it stands out from the dark ones.
  const double lineWidth = std::clamp(0.25 * frame.residuePixels, 0.75, 1.25);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (const auto& pair : optimalPath) {
    // Uses residue positions, not bins, so the line keeps its full detail on a binned map. second
    // is the column and first the row.
    const double x = frame.left + (pair.second + 0.5) * frame.residuePixels;
    const double y = frame.top + (pair.first + 0.5) * frame.residuePixels;
    if (&pair == &optimalPath.front())
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  if (optimalPath.size() == 1) cairo_rel_line_to(cr, 0.01, 0.01);  // a dot, with the round cap
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, lineWidth + 1.0);
  // Keeps the path, so the same line can be stroked again in blue over the wider white one,
  // leaving half a unit of white on either side.
  cairo_stroke_preserve(cr);
  cairo_set_source_rgb(cr, pathColour.red, pathColour.green, pathColour.blue);
  cairo_set_line_width(cr, lineWidth);
  cairo_stroke(cr);
}

}  // namespace

// For 1000 x 301 residues bin is (1000 + 639) / 640 = 2, the grid 500 x 151 and residuePixels 640
// / (500 * 2) = 0.64. The longer side fills the square and the shorter keeps the same scale.
PosteriorMapFrame PosteriorMapFrameOf(std::size_t rows, std::size_t columns) {
  PosteriorMapFrame frame;
  frame.left = mapLeft;
  frame.top = mapTop;
  const std::size_t longest = std::max(rows, columns);
  // An empty table keeps a grid of 0 x 0, which DrawHeatMap skips.
  if (longest == 0) return frame;
  frame.bin = (longest + gridLimit - 1) / gridLimit;
  frame.gridRows = (rows + frame.bin - 1) / frame.bin;
  frame.gridColumns = (columns + frame.bin - 1) / frame.bin;
  // Divides by whole bins rather than by the length, so a partly filled last bin still fits: 641
  // residues make 321 bins of 2, scaled as 642.
  frame.residuePixels =
      mapSide / static_cast<double>(std::max(frame.gridRows, frame.gridColumns) * frame.bin);
  return frame;
}

std::vector<std::string> PosteriorCaption(const PlotPosteriorView& table, const PosteriorMapFrame& frame) {
  std::ostringstream note;
  note << table.rows << " x " << table.columns << " residues at T = " << NumberText(table.temperature)
       << "; expected aligned pairs " << NumberText(table.expectedPairs);
  if (frame.bin > 1) note << "; each cell the largest of " << frame.bin << " x " << frame.bin << " pairs";
  std::vector<std::string> lines{note.str()};
  // A null table counts as no cells. largest then stays 0, which on the linear scale still adds
  // the line for a faint map.
  const std::size_t cells = table.probability == nullptr ? 0 : table.rows * table.columns;
  double largest = 0;
  for (std::size_t k = 0; k < cells; ++k) largest = std::max(largest, table.probability[k]);
  if (table.logScale != 0) {
    lines.push_back(
        "Colours on a log scale: each decade of probability from 0.0001 to 1 a quarter of the ramp");
  } else if (largest < faintPosterior) {
    std::ostringstream faint;
    faint << "Faint map: no pair aligned with confidence; largest posterior " << NumberText(largest)
          << ", total posterior mass " << NumberText(table.expectedPairs);
    lines.push_back(faint.str());
  }
  return lines;
}

double ScalePosition(double probability, bool logScale) {
  if (!logScale) return probability;
  // Written as a negated comparison because nan compares false with everything. It also keeps 0
  // and negative values away from log10.
  if (!(probability >= logScaleFloor)) return 0;  // nan too
  // A probability of 0.01 gives 1 - 2/4 = 0.5, the middle of the ramp. The minimum catches values
  // rounded to slightly above 1.
  return std::min(1.0, 1 + std::log10(probability) / 4);
}

Rgb ProbabilityColour(double probability) {
  // nan becomes 0, since converting it to int below would be undefined.
  const double p = std::isnan(probability) ? 0.0 : std::min(1.0, std::max(0.0, probability));
  // For 0.3, p * 4 is 1.2: interval 1 and t 0.2, a fifth of the way from yellow to orange. At
  // exactly 1 the minimum keeps interval at 3, so that t is 1 and the stop after it still exists.
  const int interval = std::min(rampIntervals - 1, static_cast<int>(p * rampIntervals));
  const double t = p * rampIntervals - interval;
  const Rgb& a = rampStops[interval];
  const Rgb& b = rampStops[interval + 1];
  return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

void PlotPosteriors(const std::string& path, const PlotPosteriorView& table, const std::string& firstId,
                    const std::string& secondId, const std::vector<std::pair<int, int>>& optimalPath) {
  // The result is dropped; the call is made for its exception. All input is checked before Render
  // opens the file, because opening empties it and a refused call must leave an old picture as it
  // was.
  FormatOf(path);  // an unknown extension before anything else
  for (const auto& pair : optimalPath)
    if (pair.first < 0 || pair.second < 0 || static_cast<std::size_t>(pair.first) >= table.rows ||
        static_cast<std::size_t>(pair.second) >= table.columns) {
      std::ostringstream text;
      text << "vellicor: cannot plot to " << Quoted(path) << ": the path pair (" << pair.first << ", "
           << pair.second << ") lies outside the " << table.rows << " x " << table.columns << " table";
      throw PlotError(text.str());
    }
  const PosteriorMapFrame frame = PosteriorMapFrameOf(table.rows, table.columns);
  Render(path, [&](cairo_t* cr) {
    // The order sets what covers what: the path is drawn last so that it lies over the cells.
    DrawHeatMap(cr, table, frame);
    DrawPosteriorAxes(cr, table, frame, firstId, secondId);
    DrawColourScale(cr, table.logScale != 0);
    DrawPath(cr, frame, optimalPath);
  });
}

void PlotTemperatureScan(const std::string& path, const std::vector<double>& temperatures,
                         const std::vector<double>& vellicors, double optScore, const std::string& ids,
                         const ScanNull& null) {
  FormatOf(path);
  // Throws, so the code after a refused check does not run. Later steps count on this, such as
  // indexing null.mean by the temperatures' count.
  const auto refuse = [&](const std::string& why) {
    throw PlotError("vellicor: cannot plot to " + Quoted(path) + ": " + why);
  };
  // min_element and max_element below are dereferenced, which needs at least one temperature.
  if (temperatures.empty()) refuse("no temperatures to plot");
  if (temperatures.size() != vellicors.size()) refuse("temperatures and vellicors differ in number");
  for (const double t : temperatures)
    if (!(t > 0) || !std::isfinite(t)) refuse("temperature " + NumberText(t) + " has no place on a log axis");
  for (const double v : vellicors)
    if (!std::isfinite(v)) refuse("a vellicor of " + NumberText(v) + " cannot be drawn");
  if (!std::isfinite(optScore)) refuse("an optimal score of " + NumberText(optScore) + " cannot be drawn");
  // One filled vector is enough to ask for the band, so a mean without its sd fails the length
  // check instead of being ignored.
  const bool band = !null.mean.empty() || !null.sd.empty();
  if (band && (null.mean.size() != temperatures.size() || null.sd.size() != temperatures.size()))
    refuse("the shuffles' figures and the temperatures differ in number");
  for (std::size_t k = 0; band && k < temperatures.size(); ++k)
    if (!std::isfinite(null.mean[k]) || !std::isfinite(null.sd[k]))
      refuse("a shuffles' excess of " + NumberText(null.mean[k]) + " ± " + NumberText(null.sd[k]) +
             " cannot be drawn");

  double xLow = std::log10(*std::min_element(temperatures.begin(), temperatures.end()));
  double xHigh = std::log10(*std::max_element(temperatures.begin(), temperatures.end()));
  // One temperature, or several equal ones, would give an axis of no width and a division by 0 in
  // X. T = 1 gets half a decade on either side, -0.5 to 0.5 before the margin.
  if (xHigh - xLow < 1e-9) {
    xLow -= 0.5;
    xHigh += 0.5;
  }
  const double xMargin = 0.03 * (xHigh - xLow);  // whole dots at the ends
  xLow -= xMargin;
  xHigh += xMargin;
  // The excess of the vellicor over the optimal score, on a log axis: it
  // spans decades (0.1 near T = 0 to thousands at high T), which a linear
  // axis of the vellicor flattens at the low temperatures. An excess of 0
  // (or below: a negative temperature) sits on the axis floor.
  std::vector<double> excess;
  for (const double v : vellicors) excess.push_back(v - optScore);
  std::vector<double> shown = excess;  // every value the axis must hold
  for (std::size_t k = 0; band && k < temperatures.size(); ++k)
    for (const double e : {null.mean[k] - null.sd[k], null.mean[k], null.mean[k] + null.sd[k]})
      shown.push_back(e);
  // smallest at 0 means no positive excess seen yet; the first one replaces it. Values at or below
  // 0 have no logarithm and do not shape the axis.
  double smallest = 0, largest = 0;
  for (const double e : shown)
    if (e > 0) {
      smallest = smallest > 0 ? std::min(smallest, e) : e;
      largest = std::max(largest, e);
    }
  // With nothing positive the axis runs from 1 to 10, and all points lie on its floor.
  if (!(smallest > 0)) smallest = largest = 1;
  // Whole decades around the data: 0.3 and 45 give -1 and 2, an axis from 0.1 to 100. If all
  // values are exactly 10 both ends would be 1, so yHigh is raised to 2 and Y does not divide by
  // 0.
  const double yLow = std::floor(std::log10(smallest)),
               yHigh = std::max(yLow + 1, std::ceil(std::log10(largest)));
  // Looks at the band's edges as well as the curve, so the legend explains the floor when just the
  // shuffles touch it.
  const bool floored = std::any_of(shown.begin(), shown.end(), [](double e) { return !(e > 0); });
  constexpr double left = 120, top = 90, width = 720, height = 680;
  const auto X = [&](double t) { return left + (std::log10(t) - xLow) / (xHigh - xLow) * width; };
  // On an axis from 0.1 to 100 an excess of 1 lies a third of the way up: 770 - 680 / 3, about
  // 543. An excess of 0 or less goes to 770, the floor.
  const auto Y = [&](double e) {
    const double at = e > 0 ? std::max(std::log10(e), yLow) : yLow;
    return top + height - (at - yLow) / (yHigh - yLow) * height;
  };

  Render(path, [&](cairo_t* cr) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, left, top, width, height);
    cairo_stroke(cr);
    Font(cr, 12);
    // Decades, and 2 and 5 times them when fewer than two decades show.
    const bool fine = std::floor(xHigh) - std::ceil(xLow) < 1;
    // Starts at or before the left edge and skips ticks outside it. Temperatures from 0.5 to 3
    // show one power of ten, so fine holds and the labels are 0.5, 1 and 2.
    for (double decade = std::floor(xLow); decade <= std::ceil(xHigh); ++decade)
      for (const double factor : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}) {
        const double t = factor * std::pow(10.0, decade);
        const double lt = std::log10(t);
        if (lt < xLow - 1e-12 || lt > xHigh + 1e-12) continue;
        const bool labelled = factor == 1 || (fine && (factor == 2 || factor == 5));
        const double x = X(t);
        cairo_move_to(cr, x, top + height);
        cairo_line_to(cr, x, top + height + (labelled ? 7 : 4));
        cairo_stroke(cr);
        if (labelled) ShowText(cr, x, top + height + 22, NumberText(t), Anchor::centre);
      }
    // The excess's decades, labelled, with 2 to 9 times them as short ticks.
    for (double decade = yLow; decade <= yHigh; ++decade)
      for (const double factor : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}) {
        const double e = factor * std::pow(10.0, decade);
        // In the last decade just the power of ten itself is left; the tolerance keeps it if log10
        // comes out slightly high.
        if (std::log10(e) > yHigh + 1e-12) continue;
        const double y = Y(e);
        cairo_move_to(cr, left, y);
        cairo_line_to(cr, left - (factor == 1 ? 6 : 3), y);
        cairo_stroke(cr);
        if (factor == 1) ShowText(cr, left - 9, y, NumberText(e), Anchor::right, true);
      }
    Font(cr, 15, true);
    ShowText(cr, left + width / 2, top + height + 52, "temperature T (log scale)", Anchor::centre);
    cairo_save(cr);
    cairo_translate(cr, 40, top + height / 2);
    cairo_rotate(cr, -M_PI / 2);
    ShowText(cr, 0, 0, "vellicor T ln Z - optimal score (log scale)", Anchor::centre, true);
    cairo_restore(cr);
    Font(cr, 17, true);
    ShowText(cr, plotWidth / 2.0, 40, "Vellicor against temperature: " + ids, Anchor::centre);

    // The clip trims dots, lines and band at the frame. It is undone before the legend is drawn.
    cairo_save(cr);
    cairo_rectangle(cr, left, top, width, height);
    cairo_clip(cr);
    if (band) {  // the shuffles' mean excess ± sd, under the pair's curve
      // The clip has emptied the path, and without a current point cairo_line_to acts as
      // cairo_move_to, so the first point starts the outline. It follows the upper edge forwards
      // and then the lower edge backwards.
      for (std::size_t k = 0; k < temperatures.size(); ++k)
        cairo_line_to(cr, X(temperatures[k]), Y(null.mean[k] + null.sd[k]));
      // The test comes before the decrement, so the unsigned index reaches 0 and the loop still
      // ends.
      for (std::size_t k = temperatures.size(); k-- > 0;)
        cairo_line_to(cr, X(temperatures[k]), Y(null.mean[k] - null.sd[k]));
      cairo_close_path(cr);
      cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
      cairo_set_line_width(cr, 1.5);
      // Relies on cairo_fill having cleared the path, so that this line also starts afresh.
      for (std::size_t k = 0; k < temperatures.size(); ++k)
        cairo_line_to(cr, X(temperatures[k]), Y(null.mean[k]));
      cairo_stroke(cr);
    }
    // Comes after the band so that the grey does not cover the pair's curve.
    cairo_set_source_rgb(cr, pathColour.red, pathColour.green, pathColour.blue);
    cairo_set_line_width(cr, 2);
    for (std::size_t k = 0; k < temperatures.size(); ++k) {
      if (k == 0)
        cairo_move_to(cr, X(temperatures[k]), Y(excess[k]));
      else
        cairo_line_to(cr, X(temperatures[k]), Y(excess[k]));
    }
    cairo_stroke(cr);
    for (std::size_t k = 0; k < temperatures.size(); ++k) {
      cairo_arc(cr, X(temperatures[k]), Y(excess[k]), 3.5, 0, 2 * M_PI);
      cairo_fill(cr);
    }
    cairo_restore(cr);
    // The legend, top left inside the frame.
    Font(cr, 13);
    cairo_set_source_rgb(cr, pathColour.red, pathColour.green, pathColour.blue);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, left + 16, top + 24);
    cairo_line_to(cr, left + 50, top + 24);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    ShowText(cr, left + 58, top + 24, "vellicor T ln Z minus the optimal score " + NumberText(optScore),
             Anchor::left, true);
    ShowText(cr, left + 58, top + 46, "(its limit as T falls to 0, where the excess vanishes)", Anchor::left,
             true);
    // The next free legend row. It moves down by 22 when the band has an entry, so the note on the
    // floor follows without a gap in either case.
    double legendY = top + 68;
    if (band) {
      cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
      cairo_rectangle(cr, left + 16, legendY - 7, 34, 14);
      cairo_fill(cr);
      cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
      cairo_set_line_width(cr, 1.5);
      cairo_move_to(cr, left + 16, legendY);
      cairo_line_to(cr, left + 50, legendY);
      cairo_stroke(cr);
      cairo_set_source_rgb(cr, 0, 0, 0);
      ShowText(cr, left + 58, legendY, "the shuffles' excess: mean and mean ± sd", Anchor::left, true);
      legendY += 22;
    }
    if (floored)
      ShowText(cr, left + 58, legendY, "an excess of 0 or less is drawn on the floor", Anchor::left, true);
  });
}

// The order matters: cairo's cached fonts hold fontconfig objects, so cairo lets go of them before
// FcFini tears fontconfig down.
void ReleasePlotCaches() {
  cairo_debug_reset_static_data();
  FcFini();
}
