#include "plot/plot.h"

#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "proteinmatrix/matrix_testing.h"
#include "proteinmatrix/protein_matrix.h"
#include "seqtools/drand48.h"
#include "seqtools/sequence_testing.h"

namespace {

// Fontconfig keeps the fonts cairo's text found until the process ends; its
// caches are released at the end of the tests so that the leak check sees
// only what the pictures themselves allocate.
class ReleaseFontCaches : public testing::Environment {
 public:
  void TearDown() override {
    cairo_debug_reset_static_data();
    FcFini();
  }
};
testing::Environment* const releaseFontCaches = testing::AddGlobalTestEnvironment(new ReleaseFontCaches);

std::vector<ProteinSequence> ReadGlobins() { return ReadProteins(VELLICOR_EXAMPLES "/globins.fa"); }

// The pairs whose posterior passes 1/2 at a low temperature: the optimal
// alignment, when it is unique.
std::vector<std::pair<int, int>> ColdPath(const Sequence& first, const Sequence& second) {
  const ScoreMatrix matrix = Blosum62();
  const PosteriorTable cold = ComputePosteriors(first, second, BoltzmannWeight(matrix, 0.05), 11, 1);
  std::vector<std::pair<int, int>> path;
  for (std::size_t i = 0; i < cold.rows; ++i)
    for (std::size_t j = 0; j < cold.columns; ++j)
      if (cold.At(i, j) > 0.5) path.emplace_back(static_cast<int>(i), static_cast<int>(j));
  return path;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row-major
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

Picture ReadPng(const std::string& path) {
  cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
  Picture picture;
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(surface);
    picture.width = cairo_image_surface_get_width(surface);
    picture.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        picture.pixels.push_back(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFFu);
  }
  cairo_surface_destroy(surface);
  return picture;
}

std::string Scratch(const std::string& name) {
  return testing::TempDir() + "plot_test_" + std::to_string(getpid()) + "_" + name;
}

std::string Head(const std::string& path, std::size_t count) {
  std::ifstream file(path, std::ios::binary);
  std::string head(count, '\0');
  file.read(&head[0], static_cast<std::streamsize>(count));
  head.resize(static_cast<std::size_t>(file.gcount()));
  return head;
}

// The colours inside the heat map's rectangle of `frame`.
std::set<std::uint32_t> MapColours(const Picture& picture, const PosteriorMapFrame& frame) {
  std::set<std::uint32_t> colours;
  const int right = static_cast<int>(frame.left + frame.residuePixels * frame.gridColumns * frame.bin);
  const int bottom = static_cast<int>(frame.top + frame.residuePixels * frame.gridRows * frame.bin);
  for (int y = static_cast<int>(frame.top) + 1; y < bottom - 1; ++y)
    for (int x = static_cast<int>(frame.left) + 1; x < right - 1; ++x) colours.insert(picture.At(x, y));
  return colours;
}

bool IsPathBlue(std::uint32_t pixel) {
  const int red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
  return blue > 200 && red < 80 && blue > green + 60;
}

class GlobinPicture : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::vector<ProteinSequence> globins = ReadGlobins();
    first = new ProteinSequence(globins.at(0));
    second = new ProteinSequence(globins.at(1));
    const ScoreMatrix matrix = Blosum62();
    table = new PosteriorTable(ComputePosteriors(*first, *second, BoltzmannWeight(matrix, 1.0), 11, 1));
    path = new std::vector<std::pair<int, int>>(ColdPath(*first, *second));
  }
  static void TearDownTestSuite() {
    delete first;
    delete second;
    delete table;
    delete path;
  }
  static ProteinSequence* first;
  static ProteinSequence* second;
  static PosteriorTable* table;
  static std::vector<std::pair<int, int>>* path;
};
ProteinSequence* GlobinPicture::first = nullptr;
ProteinSequence* GlobinPicture::second = nullptr;
PosteriorTable* GlobinPicture::table = nullptr;
std::vector<std::pair<int, int>>* GlobinPicture::path = nullptr;

TEST_F(GlobinPicture, PngHasItsSizeAndAHeatMap) {
  const std::string file = Scratch("globins.png");
  PlotPosteriors(file, PosteriorViewOf(*table), "MYG_HORSE", "HBB_RABIT", *path);
  const Picture picture = ReadPng(file);
  EXPECT_EQ(picture.width, plotWidth);
  EXPECT_EQ(picture.height, plotHeight);
  ASSERT_EQ(picture.pixels.size(), static_cast<std::size_t>(plotWidth) * plotHeight);
  EXPECT_GT(MapColours(picture, PosteriorMapFrameOf(table->rows, table->columns)).size(), 20u);
  EXPECT_GT(path->size(), 100u);  // the globins align over most of their length
  std::remove(file.c_str());
}

// Each format starts as its kind of file does and, where a renderer is
// installed, renders into a picture of the stated size.
struct FormatCase {
  const char* extension;
  const char* magic;
};
void PrintTo(const FormatCase& format, std::ostream* out) { *out << "a " << format.extension << " file"; }
class EveryFormat : public GlobinPicture, public testing::WithParamInterface<FormatCase> {};

std::string Tool(const char* configured) {
  const std::string tool = configured;
  return tool.empty() || tool.find("NOTFOUND") != std::string::npos ? "" : tool;
}

// Renders `file` to a PNG with the format's tool; "" when none is installed.
std::string RenderedPng(const std::string& file, const std::string& extension) {
  std::string command;
  const std::string png = file + ".rendered";
  if (extension == ".svg") {
    const std::string tool = Tool(VELLICOR_RSVG_CONVERT);
    if (tool.empty()) return "";
    command = tool + " -o '" + png + ".png' '" + file + "'";
  } else if (extension == ".pdf") {
    const std::string tool = Tool(VELLICOR_PDFTOPPM);
    if (tool.empty()) return "";
    command = tool + " -png -r 72 -singlefile '" + file + "' '" + png + "'";
  } else {
    return file;
  }
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return png + ".png";
}

// Checks that `file` starts as its format's files do and renders it; "" (and
// `file` removed) when no renderer of the format is installed.
std::string CheckedRendering(const std::string& file, const FormatCase& format) {
  EXPECT_EQ(Head(file, std::string(format.magic).size()), format.magic);
  const std::string png = RenderedPng(file, format.extension);
  if (png.empty()) std::remove(file.c_str());
  return png;
}

// The rendered picture, checked to have the plot's size.
Picture CheckedPicture(const std::string& png) {
  const Picture picture = ReadPng(png);
  EXPECT_EQ(picture.width, plotWidth);
  EXPECT_EQ(picture.height, plotHeight);
  return picture;
}

void RemovePlot(const std::string& file, const std::string& png) {
  std::remove(file.c_str());
  if (png != file) std::remove(png.c_str());
}

TEST_P(EveryFormat, PosteriorsRender) {
  const FormatCase& format = GetParam();
  const std::string file = Scratch(std::string("posteriors") + format.extension);
  PlotPosteriors(file, PosteriorViewOf(*table), "MYG_HORSE", "HBB_RABIT", *path);
  const std::string png = CheckedRendering(file, format);
  if (png.empty()) GTEST_SKIP() << "no renderer for " << format.extension << " installed";
  const Picture picture = CheckedPicture(png);
  if (!picture.pixels.empty()) {
    EXPECT_GT(MapColours(picture, PosteriorMapFrameOf(table->rows, table->columns)).size(), 20u);
  }
  RemovePlot(file, png);
}

TEST_P(EveryFormat, TemperatureScanRenders) {
  const FormatCase& format = GetParam();
  const std::string file = Scratch(std::string("scan") + format.extension);
  PlotTemperatureScan(file, {0.1, 0.3, 1, 3, 10}, {37.0, 37.2, 40.5, 55.1, 120.3}, 37, "MYG_HORSE HBB_RABIT");
  const std::string png = CheckedRendering(file, format);
  if (png.empty()) GTEST_SKIP() << "no renderer for " << format.extension << " installed";
  const Picture picture = CheckedPicture(png);
  std::set<std::uint32_t> colours(picture.pixels.begin(), picture.pixels.end());
  EXPECT_GT(colours.size(), 2u);
  RemovePlot(file, png);
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat,
                         testing::Values(FormatCase{".png", "\x89PNG"}, FormatCase{".svg", "<?xml"},
                                         FormatCase{".pdf", "%PDF"}),
                         [](const testing::TestParamInfo<FormatCase>& param) {
                           return std::string(param.param.extension + 1);
                         });

// A sequence against a copy with a few letters changed: the optimal path is
// the diagonal, and every path pixel of the picture lies on (or beside, where
// the line crosses a cell corner) a pair of posterior near 1.
TEST(PosteriorPicture, PathLiesOnTheHighestPosteriors) {
  const std::vector<ProteinSequence> globins = ReadGlobins();
  ProteinSequence first;
  first.codes.assign(globins.at(0).codes.begin(), globins.at(0).codes.begin() + 60);
  ProteinSequence second = first;
  DRand48 random(11);
  for (int change = 0; change < 4; ++change)
    second.codes[static_cast<std::size_t>(random.Next() * second.Length())] =
        static_cast<int>(random.Next() * 20);
  const ScoreMatrix matrix = Blosum62();
  const PosteriorTable table = ComputePosteriors(first, second, BoltzmannWeight(matrix, 1.0), 11, 1);
  const std::vector<std::pair<int, int>> path = ColdPath(first, second);
  ASSERT_GE(path.size(), 50u);  // a local alignment may leave out a poorly scoring end
  for (const auto& pair : path) EXPECT_EQ(pair.first, pair.second);

  const std::string file = Scratch("near_identical.png");
  PlotPosteriors(file, PosteriorViewOf(table), "first", "second", path);
  const Picture picture = ReadPng(file);
  ASSERT_EQ(picture.width, plotWidth);
  const PosteriorMapFrame frame = PosteriorMapFrameOf(table.rows, table.columns);
  EXPECT_EQ(frame.bin, 1u);
  int pathPixels = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      if (!IsPathBlue(picture.At(x, y))) continue;
      const int i = static_cast<int>(std::floor((y - frame.top) / frame.residuePixels));
      const int j = static_cast<int>(std::floor((x - frame.left) / frame.residuePixels));
      ASSERT_TRUE(i >= 0 && j >= 0 && i < 60 && j < 60) << "path pixel off the map at " << x << ", " << y;
      double best = 0;
      for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj)
          if (i + di >= 0 && i + di < 60 && j + dj >= 0 && j + dj < 60)
            best = std::max(best, table.At(i + di, j + dj));
      EXPECT_GT(best, 0.9) << "path pixel " << x << ", " << y << " over pair " << i << ", " << j;
      ++pathPixels;
    }
  EXPECT_GT(pathPixels, 500);  // a line of 1.5 px across 640 px of diagonal
  // And each pair's centre is drawn in the path's blue; at the two ends the
  // line's round cap covers only part of the pixel, so those are left out.
  for (std::size_t k = 1; k + 1 < path.size(); ++k) {
    const auto& pair = path[k];
    const std::uint32_t centre =
        picture.At(static_cast<int>(frame.left + (pair.second + 0.5) * frame.residuePixels),
                   static_cast<int>(frame.top + (pair.first + 0.5) * frame.residuePixels));
    EXPECT_TRUE(IsPathBlue(centre)) << "pair " << pair.first << ", " << pair.second << ": " << std::hex
                                    << centre;
  }
  std::remove(file.c_str());
}

TEST(PosteriorPicture, LongSequencesAreBinned) {
  const PosteriorMapFrame frame = PosteriorMapFrameOf(2554, 3148);
  EXPECT_EQ(frame.bin, 5u);
  EXPECT_EQ(frame.gridRows, 511u);
  EXPECT_EQ(frame.gridColumns, 630u);
  EXPECT_LE(frame.residuePixels * 3148, 640.0);
  const PosteriorMapFrame small = PosteriorMapFrameOf(153, 146);
  EXPECT_EQ(small.bin, 1u);
  EXPECT_DOUBLE_EQ(small.residuePixels * 153, 640.0);
}

// Up to 640 residues either way each has its own cell; from 641 on two
// residues share a bin, so the grid keeps under 640 cells.
TEST(PosteriorPicture, BinningStartsPast640Residues) {
  struct Row {
    std::size_t rows, columns, bin, gridRows, gridColumns;
  };
  for (const Row& row : {Row{640, 640, 1, 640, 640}, Row{640, 1, 1, 640, 1}, Row{641, 641, 2, 321, 321},
                         Row{640, 641, 2, 320, 321}, Row{1, 641, 2, 1, 321}, Row{1280, 1281, 3, 427, 427}}) {
    const PosteriorMapFrame frame = PosteriorMapFrameOf(row.rows, row.columns);
    const std::string where = std::to_string(row.rows) + " x " + std::to_string(row.columns);
    EXPECT_EQ(frame.bin, row.bin) << where;
    EXPECT_EQ(frame.gridRows, row.gridRows) << where;
    EXPECT_EQ(frame.gridColumns, row.gridColumns) << where;
    EXPECT_DOUBLE_EQ(frame.residuePixels,
                     640.0 / static_cast<double>(std::max(row.gridRows, row.gridColumns) * row.bin))
        << where;
  }
}

// A binned map shows each bin's largest posterior: one pair of 1 among low
// ones makes its bin the map's darkest, in the colour of 1, where the frame
// puts it.
TEST(PosteriorPicture, BinnedMapShowsTheLargestPosteriorOfEachBin) {
  PosteriorTable table;
  table.rows = 700;
  table.columns = 650;
  table.probability.resize(table.rows * table.columns);
  DRand48 random(5);
  for (double& probability : table.probability) probability = 0.3 * random.Next();
  const std::size_t highRow = 351, highColumn = 200;  // bin (175, 100), its other three pairs low
  table.probability[highRow * table.columns + highColumn] = 1.0;
  const std::string file = Scratch("binned.png");
  PlotPosteriors(file, PosteriorViewOf(table), "first", "second", {});
  const Picture picture = ReadPng(file);
  std::remove(file.c_str());
  ASSERT_EQ(picture.width, plotWidth);
  const PosteriorMapFrame frame = PosteriorMapFrameOf(table.rows, table.columns);
  ASSERT_EQ(frame.bin, 2u);

  const auto brightness = [](std::uint32_t pixel) {
    return (pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF);
  };
  const double cell = frame.residuePixels * static_cast<double>(frame.bin);
  const int right = static_cast<int>(frame.left + cell * static_cast<double>(frame.gridColumns));
  const int bottom = static_cast<int>(frame.top + cell * static_cast<double>(frame.gridRows));
  int darkX = 0, darkY = 0;
  for (int y = static_cast<int>(frame.top) + 1; y < bottom - 1; ++y)
    for (int x = static_cast<int>(frame.left) + 1; x < right - 1; ++x)
      if (brightness(picture.At(x, y)) < brightness(picture.At(darkX, darkY)) || darkX == 0) {
        darkX = x;
        darkY = y;
      }
  EXPECT_EQ(static_cast<std::size_t>((darkY - frame.top) / cell), highRow / 2);
  EXPECT_EQ(static_cast<std::size_t>((darkX - frame.left) / cell), highColumn / 2);
  const Rgb one = ProbabilityColour(1);
  const auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(v * 255)); };
  EXPECT_EQ(picture.At(darkX, darkY), channel(one.red) << 16 | channel(one.green) << 8 | channel(one.blue));
}

TEST(PosteriorPicture, ColourScaleRunsFromWhiteToDark) {
  const Rgb zero = ProbabilityColour(0), one = ProbabilityColour(1), half = ProbabilityColour(0.5);
  EXPECT_EQ(zero.red + zero.green + zero.blue, 3.0);
  EXPECT_LT(one.red + one.green + one.blue, 1.0);
  EXPECT_LT(half.red + half.green + half.blue, 3.0);
  EXPECT_GT(half.red + half.green + half.blue, 1.0);
  EXPECT_EQ(ProbabilityColour(-1).red, zero.red);
  EXPECT_EQ(ProbabilityColour(2).blue, one.blue);
}

TEST(PosteriorPicture, EmptyTableStillDrawsItsAxes) {
  PosteriorTable table;
  table.columns = 3;
  const std::string file = Scratch("empty.png");
  PlotPosteriors(file, PosteriorViewOf(table), "empty", "three", {});
  EXPECT_EQ(ReadPng(file).width, plotWidth);
  std::remove(file.c_str());
}

std::string PlotErrorOf(const std::function<void()>& plot) {
  try {
    plot();
  } catch (const PlotError& error) {
    return error.Message();
  }
  return "no error";
}

TEST(PlotErrors, OneLineNamingTheFile) {
  PosteriorTable table;
  table.rows = table.columns = 1;
  table.probability = {0.5};
  const auto posteriors = [&](const std::string& file) {
    return PlotErrorOf([&] { PlotPosteriors(file, PosteriorViewOf(table), "a", "b", {}); });
  };
  EXPECT_EQ(posteriors("picture.jpg"),
            "vellicor: cannot plot to 'picture.jpg': the extension '.jpg' is none of .svg, .png, .pdf");
  EXPECT_EQ(posteriors("dir.png/picture"),
            "vellicor: cannot plot to 'dir.png/picture': the extension (none) is none of .svg, .png, .pdf");
  EXPECT_EQ(posteriors("/nonexistent-directory/p.png"),
            "vellicor: cannot write plot file '/nonexistent-directory/p.png': No such file or directory");
  EXPECT_EQ(PlotErrorOf([&] {
              PlotPosteriors(Scratch("outside.png"), PosteriorViewOf(table), "a", "b", {{0, 1}});
            }).substr(0, 24),
            "vellicor: cannot plot to");
  // A full disk: /dev/full under a name with the extension.
  const std::string full = Scratch("full.svg");
  ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
  EXPECT_EQ(posteriors(full), "vellicor: cannot write plot file '" + full + "': No space left on device");
  const std::string fullPng = Scratch("full.png");
  ASSERT_EQ(symlink("/dev/full", fullPng.c_str()), 0);
  EXPECT_EQ(posteriors(fullPng),
            "vellicor: cannot write plot file '" + fullPng + "': No space left on device");
  std::remove(full.c_str());
  std::remove(fullPng.c_str());
}

TEST(PlotErrors, TemperatureScanNeedsPositiveTemperaturesAndFiniteValues) {
  const auto scan = [](const std::vector<double>& t, const std::vector<double>& v) {
    return PlotErrorOf([&] { PlotTemperatureScan("scan.png", t, v, 1, "ids"); });
  };
  EXPECT_EQ(scan({}, {}), "vellicor: cannot plot to 'scan.png': no temperatures to plot");
  EXPECT_EQ(scan({1, 2}, {1}),
            "vellicor: cannot plot to 'scan.png': temperatures and vellicors differ in number");
  EXPECT_EQ(scan({1, 0}, {1, 1}),
            "vellicor: cannot plot to 'scan.png': temperature 0 has no place on a log axis");
  EXPECT_EQ(scan({1}, {NAN}), "vellicor: cannot plot to 'scan.png': a vellicor of nan cannot be drawn");
  EXPECT_EQ(PlotErrorOf([] { PlotTemperatureScan("scan.gif", {1}, {1}, 1, "ids"); }),
            "vellicor: cannot plot to 'scan.gif': the extension '.gif' is none of .svg, .png, .pdf");
}

}  // namespace

namespace {
std::string Bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The plugin as the program loads it: its table draws, through C types only,
// the very pictures the library draws, and hands its errors back as text.
TEST(PlotPlugin, DrawsTheLibrarysPicturesAndReturnsItsErrors) {
  void* library = dlopen(VELLICOR_PLOT_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  const auto entry = reinterpret_cast<PlotPluginEntry>(dlsym(library, plotPluginEntry));
  ASSERT_NE(entry, nullptr);
  const PlotFunctions& plugin = *entry();
  EXPECT_EQ(plugin.version, plotPluginVersion);

  const std::vector<ProteinSequence> globins = ReadGlobins();
  const PosteriorTable table =
      ComputePosteriors(globins.at(0), globins.at(1), BoltzmannWeight(Blosum62(), 1.0), 11, 1);
  const std::vector<std::pair<int, int>> path = ColdPath(globins.at(0), globins.at(1));
  ASSERT_GE(path.size(), 10u);
  std::vector<PlotResiduePair> pairs;
  for (const auto& [i, j] : path) pairs.push_back({i, j});
  const PlotPosteriorView view = PosteriorViewOf(table);
  char error[plotErrorSize] = {};

  const std::string direct = Scratch("direct.png"), loaded = Scratch("plugin.png");
  PlotPosteriors(direct, view, "MYG_HORSE", "HBB_RABIT", path);
  ASSERT_EQ(plugin.plotPosteriors(loaded.c_str(), &view, "MYG_HORSE", "HBB_RABIT", pairs.data(), pairs.size(),
                                  error),
            1)
      << error;
  EXPECT_EQ(Bytes(loaded), Bytes(direct));

  const std::vector<double> temperatures{0.1, 1, 10}, vellicors{37.0, 40.5, 120.3};
  PlotTemperatureScan(direct, temperatures, vellicors, 37, "MYG_HORSE HBB_RABIT");
  ASSERT_EQ(plugin.plotTemperatureScan(loaded.c_str(), temperatures.data(), vellicors.data(), 3, 37, nullptr,
                                       nullptr, "MYG_HORSE HBB_RABIT", error),
            1)
      << error;
  EXPECT_EQ(Bytes(loaded), Bytes(direct));

  const PlotResiduePair outside{0, static_cast<int>(table.columns)};
  EXPECT_EQ(plugin.plotPosteriors(loaded.c_str(), &view, "a", "b", &outside, 1, error), 0);
  EXPECT_EQ(std::string(error), PlotErrorOf([&] {
              PlotPosteriors(loaded, view, "a", "b", {{outside.first, outside.second}});
            }));
  EXPECT_EQ(plugin.plotTemperatureScan("scan.gif", temperatures.data(), vellicors.data(), 3, 1, nullptr,
                                       nullptr, "ids", error),
            0);
  EXPECT_EQ(std::string(error), PlotErrorOf([&] { PlotTemperatureScan("scan.gif", {1}, {1}, 1, "ids"); }));
  std::remove(direct.c_str());
  std::remove(loaded.c_str());
  // The library stays loaded: its fontconfig caches are released at exit with the others'.
}

TEST(PosteriorPicture, TheCaptionOfAFaintMapSaysSo) {
  struct Case {
    std::vector<double> probabilities;  // a 2 x 2 table
    double expectedPairs;
    std::vector<std::string> lines;
  };
  const std::string size = "2 x 2 residues at T = 1; expected aligned pairs ";
  for (const Case& c :
       {Case{{0.9, 0.01, 0.02, 0.8}, 1.73, {size + "1.73"}},
        Case{{0.25, 0.01, 0.02, 0.03}, 0.31, {size + "0.31"}},  // yellow: a cell to see
        Case{{0.05, 0.2499, 0.02, 0.03},
             0.3499,
             {size + "0.3499",
              "Faint map: no pair aligned with confidence; largest posterior 0.2499, total posterior mass "
              "0.3499"}},
        Case{{0, 0, 0, 0},
             0,
             {size + "0",
              "Faint map: no pair aligned with confidence; largest posterior 0, total posterior mass 0"}}}) {
    const PlotPosteriorView view{2, 2, c.probabilities.data(), 1.0, c.expectedPairs, 0};
    EXPECT_EQ(PosteriorCaption(view, PosteriorMapFrameOf(2, 2)), c.lines);
  }
}

// An SVG keeps its text as text (selectable, searchable; escaped for XML) and
// draws the cells as shapes, not as a bitmap a viewer would smooth.
TEST_F(GlobinPicture, SvgTextIsTextAndCellsAreShapes) {
  const std::string file = Scratch("text.svg");
  PlotPosteriors(file, PosteriorViewOf(*table), "MYG<&>HORSE", "HBB_RABIT", *path);
  const std::string svg = Bytes(file);
  for (const std::string& text :
       {std::string(">MYG&lt;&amp;&gt;HORSE</text>"), std::string(">HBB_RABIT</text>"),
        std::string(">Posterior probabilities of aligned residue pairs</text>"), std::string(">140</text>"),
        std::string(">153 x 146 residues at T = 1; expected aligned pairs 143.244</text>"),
        std::string(">P(residues aligned)</text>")})
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  EXPECT_NE(svg.find("rotate(-90 "), std::string::npos);  // the first id runs up the left side
  EXPECT_EQ(svg.find("glyph"), std::string::npos);
  EXPECT_EQ(svg.find("<image"), std::string::npos);
  EXPECT_EQ(svg.rfind("</svg>"), svg.size() - 7);  // the text comes inside the document
  std::remove(file.c_str());

  const std::string scan = Scratch("scan_text.svg");
  PlotTemperatureScan(scan, {0.1, 1, 10}, {37.0, 40.5, 120.3}, 37, "MYG_HORSE HBB_RABIT");
  EXPECT_NE(Bytes(scan).find(">temperature T (log scale)</text>"), std::string::npos);
  std::remove(scan.c_str());
}

// The scan draws the excess over the optimal score on a log axis: from 0.1
// to 1 is a decade, a third of the height from 0.1 to 100, where a linear
// axis of the vellicor would show 0.9 of 100 as a few pixels.
TEST(ScanPicture, TheExcessOverTheOptimalScoreIsOnALogAxis) {
  const std::string file = Scratch("scan_excess.png");
  PlotTemperatureScan(file, {0.1, 1, 10}, {114.1, 115, 214}, 114, "a b");
  const Picture picture = ReadPng(file);
  int top = picture.height, bottom = 0;  // of the curve over the lower half of the temperatures
  for (int y = 0; y < picture.height; ++y)
    for (int x = 180; x < 480; ++x)  // right of the legend's line
      if (IsPathBlue(picture.At(x, y))) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EXPECT_GT(bottom - top, 150);
  EXPECT_LT(bottom - top, 300);
  std::remove(file.c_str());
}

// --plot-scale log: each decade from 1e-4 to 1 a quarter of the ramp, so a
// map of small posteriors shows them; the caption says which scale it is.
TEST(PosteriorPicture, TheLogScaleShowsSmallPosteriors) {
  struct Case {
    double probability, linear, log;
  };
  for (const Case& c : {Case{1, 1, 1}, Case{0.1, 0.1, 0.75}, Case{0.01, 0.01, 0.5}, Case{1e-4, 1e-4, 0},
                        Case{5e-5, 5e-5, 0}, Case{0, 0, 0}, Case{2, 2, 1}}) {
    EXPECT_DOUBLE_EQ(ScalePosition(c.probability, false), c.linear) << c.probability;
    EXPECT_NEAR(ScalePosition(c.probability, true), c.log, 1e-12) << c.probability;
  }
  EXPECT_EQ(ScalePosition(std::nan(""), true), 0);

  std::vector<double> small(20 * 20, 0.0);
  for (std::size_t k = 0; k < 20; ++k) small[k * 20 + k] = 0.003;  // a faint diagonal
  for (const int logScale : {0, 1}) {
    const PlotPosteriorView view{20, 20, small.data(), 1.0, 0.06, logScale};
    const std::vector<std::string> caption = PosteriorCaption(view, PosteriorMapFrameOf(20, 20));
    ASSERT_EQ(caption.size(), 2u);
    EXPECT_EQ(caption[1].substr(0, 10), logScale ? "Colours on" : "Faint map:");
    const std::string file = Scratch("small.png");
    PlotPosteriors(file, view, "a", "b", {});
    const Picture picture = ReadPng(file);
    const PosteriorMapFrame frame = PosteriorMapFrameOf(20, 20);
    const std::uint32_t cell = picture.At(static_cast<int>(frame.left + 5.5 * frame.residuePixels),
                                          static_cast<int>(frame.top + 5.5 * frame.residuePixels));
    const int green = cell >> 8 & 0xFF, blue = cell & 0xFF;
    if (logScale) {
      EXPECT_LT(blue, 160) << std::hex << cell;  // well into the ramp: yellow to orange
      EXPECT_LT(green, 240) << std::hex << cell;
    } else {
      EXPECT_GT(blue, 240) << std::hex << cell;  // next to white
    }
    std::remove(file.c_str());
  }
}

// With the shuffles' figures the scan draws their mean excess ± sd as a grey
// band: the same picture through the plugin's C types; figures that do not
// fit the temperatures are refused.
TEST(ScanPicture, TheShufflesBandIsDrawnGrey) {
  const std::vector<double> temperatures{0.1, 1, 10}, vellicors{114.1, 115, 214};
  const ScanNull null{{0.5, 3, 400}, {0.2, 1, 50}};
  const std::string direct = Scratch("scan_band.png");
  PlotTemperatureScan(direct, temperatures, vellicors, 114, "a b", null);
  const Picture picture = ReadPng(direct);
  int grey = 0;
  for (const std::uint32_t pixel : picture.pixels) grey += pixel == 0xD9D9D9;
  EXPECT_GT(grey, 1000);  // the band's fill, 0.85 of white
  const std::string plain = Scratch("scan_plain.png");
  PlotTemperatureScan(plain, temperatures, vellicors, 114, "a b");
  int plainGrey = 0;
  for (const std::uint32_t pixel : ReadPng(plain).pixels) plainGrey += pixel == 0xD9D9D9;
  EXPECT_LT(plainGrey, 100);  // antialiased edges only

  EXPECT_EQ(PlotErrorOf([&] {
              PlotTemperatureScan(direct, temperatures, vellicors, 114, "a b", {{1, 2}, {1, 2}});
            }),
            "vellicor: cannot plot to '" + direct +
                "': the shuffles' figures and the temperatures differ in number");
  EXPECT_EQ(PlotErrorOf([&] {
              PlotTemperatureScan(direct, temperatures, vellicors, 114, "a b", {{1, 2, 3}, {1, NAN, 3}});
            }),
            "vellicor: cannot plot to '" + direct + "': a shuffles' excess of 2 ± nan cannot be drawn");
  std::remove(direct.c_str());
  std::remove(plain.c_str());
}
}  // namespace
