/*
 * Runs the real program as a child process on a throwaway device root, steered by text scripts,
 * and judges it by what it leaves behind: PNG snapshots, MEMORY.DAT and its exit code. The
 * fixtures build on each other: the base makes the root, the derived ones add a first start, and
 * tests then call Run, patch or read the stored state and load shots by name. The script builders
 * only compose strings, in which each key waits for the screen it is meant for. The remaining
 * functions compute expected values, partly through Python readers, cs2cs and GeoConvert, which
 * must be installed.
 */
#include "tests/program/live_program.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include "frame/language/font_roles.h"
#include "frame/language/ui_language.h"
#include "geodesy/datums/datum_table.h"
#include "platform/host/png_file.h"
#include "tests/support/maths_constants.h"
#include "tests/support/shown_text.h"

namespace ostrel::testing {

namespace fs = std::filesystem;

// Order is kept and an empty string gives no lines. A line break among the characters would split
// its script line in two.
std::string Typed(const std::string& characters) {
  std::string keys;
  for (char c : characters) keys += std::string("char ") + c + "\n";
  return keys;
}

const std::string kOstrel = OSTREL_BINARY;
const std::string kMakeDemoRoot = std::string(OSTREL_BINARY_DIR) + "/make_demo_root";
const std::string kEmulator = std::string(OSTREL_BINARY_DIR) + "/receiver_emulator";

void DemoRootProgram::SetUp() { ASSERT_EQ(ChildProcess({kMakeDemoRoot, Dir()}, false).Wait(), 0); }

void LiveProgram::SetUp() {
  DemoRootProgram::SetUp();
  // A fatal assertion leaves only the function it stands in, so a failure in the base SetUp has to
  // be asked for here, or the run would start on a root that was never made.
  if (HasFatalFailure()) return;
  // Splash, notices, language, warning, attention, the region screen's
  // "USA", Alabama, and its position confirmed (time, date, "Done").
  ASSERT_EQ(Run(kPastSplashAndNotices + "until 20000 text English\nkey 13\nuntil 20000 text WARNING!\nkey 13\n"
                "until 20000 text ATTENTION!\nkey 13\nuntil 20000 text Enter Coord\nkey 0x28\nkey 13\n"
                "until 20000 text Alabama\nkey 13\nuntil 20000 text Done\nkey 13\nkey 13\nkey 13\n"
                "until 20000 text Power External\nquit\n"),
            0);
  ASSERT_TRUE(fs::exists(MemoryDat()));
}

void TownCentreProgram::SetUp() {
  DemoRootProgram::SetUp();
  if (HasFatalFailure()) return;
  ASSERT_EQ(Run(kTownCentreFirstStart + "quit\n"), 0);
  // The run above chose its fonts inside the child process; the test process has its own
  // assignment, which must be set before texts are looked for.
  ResetFontAssignment();
  SelectLanguageFonts(0);
  ApplyLanguageFonts();
}

// The script goes to one fixed file that the next call overwrites, and the shots of all runs share
// one folder that is not emptied here, so give shots distinct names when a test tells runs apart.
// The caller owns the process and waits for it.
std::unique_ptr<ChildProcess> DemoRootProgram::Start(const std::string& script, const std::vector<int>& ignored) {
  root_.WriteFile("script.txt", script);
  return std::make_unique<ChildProcess>(std::vector<std::string>{kOstrel, "--root", Dir(), "--headless",
                                                                 "--script", Dir() + "/script.txt", "--shots",
                                                                 Dir() + "/shots"},
                                        false, ignored);
}

int DemoRootProgram::Run(const std::string& script) { return Start(script)->Wait(); }

int DemoRootProgram::RunWithErrors(const std::string& script, std::string& errors, const std::string& environment) {
  root_.WriteFile("script.txt", script);
  // The order of the redirections matters: standard error is first pointed at the pipe, then
  // standard output is discarded. The environment stands unquoted so that the shell reads it as
  // assignments. The echo adds the program's exit code as the last line.
  const std::string out = RunTool(environment + " '" + kOstrel + "' --root '" + Dir() + "' --headless" +
                                  " --script '" + Dir() + "/script.txt' --shots '" + Dir() +
                                  "/shots' 2>&1 >/dev/null; echo \"exit $?\"");
  // Searched from the end, since the program's own messages may contain "exit ". Output
  // "warn\nexit 3\n" gives the errors "warn\n" and the result 3; with no such line the result is
  // -1.
  const size_t last = out.rfind("exit ");
  if (last == std::string::npos) return -1;
  errors = out.substr(0, last);
  return std::atoi(out.c_str() + last + 5);
}

bool DemoRootProgram::MapPcPort(const std::string& hostPath) {
  std::string registry = root_.ReadFile("registry.txt");
  // The line break is part of the match, so only an entry with nothing after the equals sign is
  // found; a port already mapped is left alone and the answer is false.
  const std::string unmapped = "DRIVERS\\ACTIVE\\01\\HostPath =\n";
  const size_t at = registry.find(unmapped);
  if (at == std::string::npos) return false;
  registry.replace(at, unmapped.size(), "DRIVERS\\ACTIVE\\01\\HostPath = " + hostPath + "\n");
  root_.WriteFile("registry.txt", registry);
  return true;
}

// The script must not end with "quit", since the shot and the quit are appended here, and
// MEMORY.DAT must already exist to be copied. The answers are in the order of the texts.
std::vector<TextRows> DemoRootProgram::TextInkAfter(const std::string& script, const gui::GuiRect& area,
                                                   const std::vector<std::string>& texts, gui::BuiltInFontId font) {
  const fs::path before = root_.Path() / "MEMORY.DAT.look-ahead";
  fs::copy_file(MemoryDat(), before, fs::copy_options::overwrite_existing);
  EXPECT_EQ(Run(script + "shot look-ahead\nquit\n"), 0);
  // Put back so that the real run starts from the same stored state and finds its rows where the
  // look-ahead did.
  fs::copy_file(before, MemoryDat(), fs::copy_options::overwrite_existing);
  fs::remove(before);
  const std::vector<uint32_t> shot = Shot("look-ahead");
  std::vector<TextRows> rows;
  for (const std::string& text : texts) rows.push_back(TextInk(shot, area, text, font));
  return rows;
}

bool DemoRootProgram::HasShot(const std::string& name) const {
  return fs::exists(root_.Path() / "shots" / (name + ".png"));
}

std::vector<uint32_t> DemoRootProgram::Shot(const std::string& name) {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  std::string error;
  EXPECT_TRUE(host::ReadPng(root_.Path() / "shots" / (name + ".png"), pixels, w, h, &error)) << error;
  // A missing or wrongly sized picture has to become a full black screen, because the pixel
  // readers index by row and column without checking the size.
  if (pixels.size() != size_t(gui::kScreenWidth) * gui::kScreenHeight)
    pixels.assign(size_t(gui::kScreenWidth) * gui::kScreenHeight, 0);
  return pixels;
}

bool Shows(const std::vector<uint32_t>& shot, const gui::GuiRect& area, const std::string& text,
           gui::BuiltInFontId font) {
  return ShowsTextIn(shot, area, text.c_str(), gui::BuiltInFont(font));
}

int TextTop(const std::vector<uint32_t>& shot, const gui::GuiRect& area, const std::string& text,
            gui::BuiltInFontId font) {
  const int h = int(gui::BuiltInFont(font)->height);
  // Slides a band down one row at a time, so the answer is the highest band that holds the text,
  // which may start above the ink itself.
  for (int y = area.top; y + h <= area.bottom + 1; ++y) {
    if (Shows(shot, gui::GuiRect(area.left, y, area.right, y + h + 1), text, font)) return y;
  }
  return -1;
}

// The area needs spare rows above and below the text: bands start no higher than its top, so a
// tight area would shift the rows found.
TextRows TextInk(const std::vector<uint32_t>& shot, const gui::GuiRect& area, const std::string& text,
                 gui::BuiltInFontId font) {
  const int h = int(gui::BuiltInFont(font)->height);
  TextRows ink;
  const int first = TextTop(shot, area, text, font);
  if (first < 0) return ink;
  // TextTop answers the first band one line high that holds the text: its
  // last row is the ink's last; the last band that still holds it starts at
  // the ink's first row.
  int last = first;
  // With a font 15 high and ink on rows 50 to 60, a band covers y to y + 16: the first to hold the
  // ink starts at 44, giving the bottom 44 + 16 = 60, and the last starts at 50, the top.
  while (last + 1 + h <= area.bottom &&
         Shows(shot, gui::GuiRect(area.left, last + 1, area.right, last + 2 + h), text, font))
    ++last;
  ink.top = last;
  ink.bottom = first + h + 1;
  return ink;
}

// Reading stops at the first thing that is not a number, and a reader that fails to start gives an
// empty list, so check the size before indexing.
std::vector<int> StoredInts(const fs::path& memoryDat, uint32_t offset, int count) {
  const std::string command = std::string("'") + OSTREL_PYTHON + "' '" + OSTREL_SOURCE_DIR +
                              "/tests/program/memory_dat_fields.py' '" + memoryDat.string() + "' " +
                              std::to_string(offset) + ":" + std::to_string(count);
  std::vector<int> values;
  if (FILE* out = popen(command.c_str(), "r")) {
    int v = 0;
    while (std::fscanf(out, "%d", &v) == 1) values.push_back(v);
    pclose(out);
  }
  return values;
}

// The digits are typed without a decimal point: "4459979" is 44 59.979. The language row is
// reached by that many Down presses, so 0 stays on English.
std::string FirstStartScript(const std::string& latitude, const std::string& longitude,
                             const std::string& elevation, int language) {
  std::string languageRow;
  for (int i = 0; i < language; ++i) languageRow += "key 0x28\n";
  // The screens after the language close on keys only, each opening the
  // next at once, in the chosen language: each key waits for the one
  // before it to be taken and drawn.
  return kPastSplashAndNotices + "until 20000 text English\n" + languageRow +
         "key 13\nuntil 20000 drawn\nkey 13\nuntil 20000 drawn\nkey 13\nuntil 20000 drawn\n"
         "key 13\nuntil 20000 drawn\n" +
         Typed(latitude) + "key 13\n" + Typed(longitude) + "key 0x26\nkey 13\nuntil 20000 drawn\nkey 0x27\n" +
         Typed(elevation) + "key 13\nuntil 20000 drawn\nkey 13\nkey 13\nuntil 20000 drawn\nkey 13\n"
         "until 20000 drawn\nuntil 20000 step\nuntil 20000 drawn\n";
}

// The notice is awaited before its absence is: "not text" alone would hold at once, before the
// notice had come up, and the next key would be too early.
std::string StartSimulatorScript(const std::string& heading, const std::string& speed) {
  // "Setup" is the fifth row of the page menu, "Simulate" the fourteenth of
  // the setup menu, "User" two below "Off".
  // The notice "Simulate activated" (two lines) closes on its own time-out;
  // the page key is handed on when it has gone.
  return "char m\nuntil 20000 text Menu\n" + KeyPresses("0x28", 4) + "key 13\nuntil 20000 text Setup Menu\n" +
         KeyPresses("0x28", 13) + "key 13\nuntil 20000 text Auto\nkey 0x28\nkey 0x28\nkey 13\n" +
         "until 20000 text User Setup\n" + Typed(heading) + "key 13\n" + Typed(speed) + "key 13\nkey 13\n" +
         "until 20000 text Activate?\nkey 0x25\nkey 13\nuntil 20000 text activated\n" +
         "until 20000 not text activated\nuntil 20000 drawn\n";
}

// The name fills bytes 0 to 7 and is cut at eight characters; latitude and longitude are stored as
// doubles at 16 and 24, scaled by kDeg, in the host's byte order.
std::vector<uint8_t> UserWaypointBytes(const char* name, double latitude, double longitude) {
  std::vector<uint8_t> w(48, 0);
  std::memcpy(w.data(), name, std::min<size_t>(std::strlen(name), 8));
  const double lat = latitude * kDeg, lon = longitude * kDeg;
  std::memcpy(&w[16], &lat, 8);
  std::memcpy(&w[24], &lon, 8);
  w[40] = 1;
  return w;
}

// The reader is given by file name and taken from tests/program.
std::string MemoryDatReport(const char* script, const fs::path& memoryDat) {
  return RunTool(std::string("'") + OSTREL_PYTHON + "' '" + OSTREL_SOURCE_DIR + "/tests/program/" + script + "' '" +
                 memoryDat.string() + "'");
}

// The exit status is dropped and standard error is not captured unless the command redirects it,
// so a failed tool shows only as empty or short output, which callers have to test for.
std::string RunTool(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char chunk[256];
  while (size_t n = fread(chunk, 1, sizeof chunk, pipe.get())) out.append(chunk, n);
  return out;
}

// The bottom row is inclusive, hence the -1: a font 16 high at row 40 covers 40 to 55.
gui::GuiRect LineAt(int y, gui::BuiltInFontId font) {
  return gui::GuiRect(6, y, 233, y + int(gui::BuiltInFont(font)->height) - 1);
}

void BritishGridByProj(const char* lat, const char* lon, double& east, double& north) {
  constexpr int16_t kOsgbDatum = 31;
  DatumRecord osgb{};
  EXPECT_EQ(GetDatum(osgb, 1, kOsgbDatum), 1);
  // The grid command below needs the shift towards WGS 84, the reverse of the table's. Changing
  // the signs reverses it only while there is no rotation or scale.
  EXPECT_EQ(osgb.rx + osgb.ry + osgb.rz + osgb.scalePpm, 0.0) << "a translation only: its inverse is its negation";
  std::ostringstream command;
  // The default six digits would round the ellipsoid's axis, over six million metres, to tens of
  // metres.
  command.precision(12);
  command << "echo '" << lon << " " << lat << "' | cs2cs -f %.4f +proj=longlat +datum=WGS84 +to +proj=tmerc"
          << " +lat_0=49 +lon_0=-2 +k_0=0.9996012717 +x_0=400000 +y_0=-100000 +a=" << osgb.semiMajorAxis
          << " +rf=" << 1.0 / osgb.flattening << " +towgs84=" << -osgb.dx << "," << -osgb.dy << "," << -osgb.dz;
  std::istringstream grid(RunTool(command.str()));
  // Zeroed first so that empty output leaves a value the check below rejects.
  east = north = 0;
  grid >> east >> north;
  EXPECT_GT(east, 0.0) << "cs2cs ran";
}

UtmLines UtmLinesByGeoConvert(double latitude, double longitude) {
  std::ostringstream command;
  command.precision(12);
  command << "echo '" << latitude << " " << longitude << "' | GeoConvert -u -p 3";
  std::istringstream utm(RunTool(command.str()));
  std::string zone;
  double easting = 0, northing = 0;
  utm >> zone >> easting >> northing;
  EXPECT_GT(northing, 0.0) << "GeoConvert ran";
  // 500000.47 would fail here, being 0.03 from the half metre.
  for (const double metres : {easting, northing})
    EXPECT_GT(std::fabs(metres - std::floor(metres) - 0.5), 0.05) << metres << ": away from the rounding edge";
  char text[48];
  UtmLines lines;
  // The zone comes with a hemisphere letter, as in "33n", at which atoi stops. Adding a half and
  // taking the floor rounds before printing, so the format has nothing left to round.
  std::snprintf(text, sizeof text, "%02d %06.0fE", std::atoi(zone.c_str()), std::floor(easting + 0.5));
  lines.line1 = text;
  std::snprintf(text, sizeof text, "%07.0fN", std::floor(northing + 0.5));
  lines.line2 = text;
  return lines;
}

gui::GuiRect SkyLabelArea(const std::string& number, int elevation, int azimuth) {
  // The plot: horizon radius 75 around (119, 91), north up; the angle from
  // east counter-clockwise in 16.16 fixed point.
  const gui::GuiFont* font = gui::BuiltInFont(gui::BuiltInFontId::kBArial16);
  int w = 0;
  // A character's width is the distance to the next glyph's offset, so each character must be in
  // the font.
  for (const char c : number) w += int(font->offsets[c - font->first + 1] - font->offsets[c - font->first]);
  // The zenith is at the centre and the horizon at 75; elevation 45 gives 37, as the division
  // drops the fraction.
  const int64_t r = (90 - elevation) * 75 / 90;
  // Azimuth 90 becomes angle 0, to the right of the centre; adding 360 keeps the remainder from
  // going negative.
  const double a = Radians(double((90 - azimuth + 360) % 360));
  const auto q16 = [](double v) { return int64_t(std::trunc(v * 65536.0)); };
  const int x = 119 + int((q16(std::cos(a)) * r) >> 16) - w / 2;
  // Subtracted because screen rows grow downwards while the sine grows to the north.
  const int y = 91 - int((q16(std::sin(a)) * r) >> 16) - int(font->height) / 2;
  return gui::GuiRect(x - 1, y - 1, x + w, y + int(font->height));
}

// The Ordnance Survey's letters: 25 letters without I, the 500 km and
// 100 km squares counted from the north-west corner.
std::string BritishSquareLetters(double east, double north) {
  const char* letters = "ABCDEFGHJKLMNOPQRSTUVWXYZ";
  // Rows are counted down from the top one, 19. For 530000 east, 180000 north the squares are 5
  // and 1, so the row is 18: the first index is 18 - 3 + 3 = 18, "T", the second 90 % 25 + 0 = 15,
  // "Q". Holds for eastings from 0 to under 1500 km and northings from 0 to under 2000 km.
  const int e100 = int(east / 100000), n100 = int(north / 100000);
  const int first = (19 - n100) - (19 - n100) % 5 + (e100 + 10) / 5;
  const int second = (19 - n100) * 5 % 25 + e100 % 5;
  return std::string{letters[first], letters[second]};
}

}  // namespace ostrel::testing
