/*
 * Draws a whole status page afresh from the receiver's tables on a periodic tick and when the page
 * gains focus. Draw lays down the circles, direction letters, power box and grid first, then the
 * fix mode, the satellites and the battery fill, so later parts cover earlier ones. The cells of
 * the direction letters are handed to DrawSatellites as the first taken areas, and each number
 * placed in the sky adds its own, so the drawing order decides which number keeps its true place.
 * The SBAS helpers decide whether a bar is filled by checking a record's ranges and its age. The
 * page itself remembers little between passes: the pending first fix, the power source and the
 * gauge's left end.
 */
#include "screens/nav/pages/satellite_status_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "comm/receiver/state/satellite_snapshot.h"
#include "frame/device/device_hooks.h"
#include "frame/device/device_power.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "frame/window/main_window.h"
#include "geodesy/earth/degree_tables.h"
#include "frame/base/status_flags.h"
#include "gis/raw/raw_recording.h"
#include "mapview/view/map_view_record.h"
#include "frame/device/map_refresh_flags.h"
#include "navigation/almanac/ephemeris_store.h"
#include "navigation/almanac/gps_prn.h"
#include "navigation/almanac/receiver_channel_table.h"
#include "navigation/almanac/satellite_health.h"
#include "navigation/fix/position_fix.h"
#include "frame/base/unit_format_number.h"
#include "frame/time/gps_clock.h"
#include "platform/gui/core/display.h"
#include "platform/gui/core/gui_draw_scope.h"
#include "screens/nav/menu/context_menu.h"
#include "screens/nav/menu/menu_commands.h"
#include "ui/base/standard_fonts.h"
#include "frame/base/gps_time.h"
#include "screens/nav/pages/page_common.h"

namespace ostrel {
namespace {

using gui::GuiBrush;
using gui::GuiRect;
using gui::kBrushFill;

constexpr uint32_t kStatusPositionValid = 0x0004;  // the receiver's last position was usable

// The 45 degree circle, by the same truncating formula as SkyPoint: (90 - 45) * 75 / 90 = 37.
constexpr int kInnerRadius = 37;
constexpr int kGaugeLeftLeast = 116;
constexpr int kGaugeLeftMost = 200;  // a long "Power" never pushes the gauge past its right end
// 16 pixels apart, which is four signal levels: bars of level 4, 8 and 12 end on the lines at 212,
// 196 and 180.
constexpr int kGridLines[] = {180, 196, 212, 228};
constexpr int kGpsDigitRows[] = {230, 248};
constexpr int kSbasDigitRows[] = {228, 240, 252};
constexpr int kFixTextRight = 234;
constexpr int kFixTextCentreY = 17;
constexpr int kStaleFixSeconds = 15;
constexpr float kPoorPdop = 10.0f;
constexpr double kSbasDataMaxAge = 360.0;

// True when all the given bits are set; one load serves the whole test, so a combined mask is
// judged at a single moment.
bool HasSystemStatus(uint32_t bits) { return (StatusFlags().load() & bits) == bits; }

bool IsTrackingState(uint8_t state) { return state == kChannelTracking || state == kChannelUsed || state == 2; }

int SignalLevel(uint16_t signal) { return std::min(SignalBarLevel(signal, 0), kMaxSignalBarLevel); }

// The level of the first channel that tracks the satellite, 0 when none does.
int LevelOfSatellite(const ReceiverChannelTable& channels, int prn) {
  // The first match ends the search, so a satellite on two tracking channels shows the level of
  // the lower-numbered one, not the stronger.
  for (const ReceiverChannelRecord& channel : channels) {
    if (channel.satellite == prn && IsTrackingState(channel.state)) return SignalLevel(channel.signalLevel);
  }
  return 0;
}

// Where the sky plot puts a text of w x h centred on a satellite; false
// when the satellite has no place there (no direction, or a damaged one).
bool SkyPoint(int elevation, int azimuth, int w, int h, int& x, int& y) {
  // Zero in either angle stands for "no direction", and x and y are left untouched then; callers
  // must test the result before using them.
  if (elevation == 0 || azimuth == 0 || elevation > 90) return false;
  // The zenith lands in the centre and the horizon on the outer circle; elevation 30 gives 60 * 75
  // / 90 = 50 pixels.
  const int r = ((90 - elevation) * SatelliteStatusPage::kHorizonRadius) / 90;
  // Turns a compass bearing (clockwise from north) into the angle the sine and cosine need
  // (counter-clockwise from east): azimuth 180 gives -90, wrapped to 270.
  int a = 90 - azimuth;
  if (a < 0) a += 360;
  if (a >= 360) a -= 360;
  int32_t s = 0, c = 0;
  SinCosQ16(a, s, c);
  // The shift removes the 16 fraction bits of the sine and cosine. Half the text size is taken off
  // because x and y are the text's top left corner, not its centre.
  x = SatelliteStatusPage::kSkyX + ((c * r) >> 16) - w / 2;
  // Minus, because screen rows grow downwards while north must be at the top.
  y = SatelliteStatusPage::kSkyY - ((s * r) >> 16) - h / 2;
  return true;
}

// What a satellite's number at (x, y) covers: its box and its text's cell.
GuiRect SkyLabelArea(int x, int y, int w, int h) { return GuiRect(x - 2, y, x + w, y + h - 1); }

// How far a number may move from its place in the sky to stay clear of the
// others, and where the plot's numbers may go (above the bars' grid).
constexpr int kMostLabelShift = 40;
// The tallest bar, level 13, is 50 pixels high and reaches up to 228 - 50 = 178.
constexpr int kPlotBottom = 178;

bool Overlaps(const GuiRect& a, const std::vector<GuiRect>& taken) {
  const GuiRect apart = a.Inflated(1);  // a pixel between two boxes
  return std::any_of(taken.begin(), taken.end(), [&](const GuiRect& t) { return !apart.Intersect(t).IsEmpty(); });
}

// The place nearest (x, y) for a number of w x h whose area overlaps nothing
// taken, within kMostLabelShift pixels and the plot; (x, y) itself when there
// is none. The place's area joins the taken ones.
void PlaceSkyLabel(int& x, int& y, int w, int h, std::vector<GuiRect>& taken) {
  // best is the squared distance of the nearest free place so far; -1 means none yet, and then the
  // starting place stands.
  int bestX = x, bestY = y, best = -1;
  for (int dy = -kMostLabelShift; dy <= kMostLabelShift; ++dy) {
    for (int dx = -kMostLabelShift; dx <= kMostLabelShift; ++dx) {
      const int d = dx * dx + dy * dy;
      // Limits the search to a circle: a shift of (30, 30) has 1800 > 1600 and is skipped. Places
      // no nearer than the best are dropped before the costlier overlap test; among equally near
      // ones the first scanned wins, that is the highest, then the leftmost.
      if (d > kMostLabelShift * kMostLabelShift || (best >= 0 && d >= best)) continue;
      const GuiRect area = SkyLabelArea(x + dx, y + dy, w, h);
      // The area's edges are inclusive, so right may be at most the screen width less one.
      if (area.left < 0 || area.right >= gui::kScreenWidth || area.top < 0 || area.bottom > kPlotBottom) continue;
      if (Overlaps(area, taken)) continue;
      best = d;
      bestX = x + dx;
      bestY = y + dy;
    }
  }
  x = bestX;
  y = bestY;
  // Recorded even when no free place was found, so that later numbers still try to keep clear of
  // this one.
  taken.push_back(SkyLabelArea(x, y, w, h));
}

// A satellite's number in the sky plot over its box.
void DrawSkyLabel(gui::GuiDisplay& d, int x, int y, const char* text, int count, GuiBrush box, GuiBrush ink) {
  // Must be the font DrawSatellites measures with, or the box drawn here would not match the area
  // PlaceSkyLabel reserved.
  const gui::GuiFont* font = DefaultTextFont();
  const int w = d.TextWidth(text, font, count);
  const int h = d.TextHeight(font);
  d.Rectangle(GuiRect(x - 2, y, x + w, y + h - 2), box);
  d.DrawText(x, y, text, ink, font, count);
}

void DrawBar(gui::GuiDisplay& d, int x, int level, bool filled) {
  // Level 0 leaves the column empty instead of drawing a flat outline on the base line.
  if (level <= 0) return;
  const GuiRect bar(x, SatelliteStatusPage::kBarBase - SignalBarPixels(level), x + SatelliteStatusPage::kBarWidth,
                    SatelliteStatusPage::kBarBase);
  d.Rectangle(bar, filled ? Brush(gui::kColorBlue, gui::kColorBlue, true) : Brush(gui::kColorBlue, gui::kColorWhite, false));
}

// Characters of a number written one below the other under a bar.
void DrawColumn(gui::GuiDisplay& d, int x, const char* text, const int* rows, int count) {
  // Stops at the end of a short text, leaving the remaining rows blank; rows must hold at least
  // count entries.
  for (int i = 0; i < count && text[i] != '\0'; ++i)
    d.DrawText(x, rows[i], text + i, Brush(gui::kColorBlue, gui::kColorWhite, false), GlobalTextFont(), 1);
}

// Draws the text centred on (cx, cy); the cell it fills.
GuiRect DrawCentred(gui::GuiDisplay& d, int cx, int cy, const char* text, GuiBrush brush, const gui::GuiFont* font) {
  const int w = d.TextWidth(text, font), h = d.TextHeight(font);
  d.DrawText(cx - w / 2, cy - h / 2, text, brush, font);
  // Inclusive edges, hence the -1: a text 10 wide starting at 100 fills columns 100 to 109.
  return GuiRect(cx - w / 2, cy - h / 2, cx - w / 2 + w - 1, cy - h / 2 + h - 1);
}

}  // namespace

int SignalBarPixels(int level) {
  // Keeps the table index in range; a negative level gives a bar of 0 pixels.
  const int l = std::clamp(level, 0, kMaxSignalBarLevel);
  return int(kSignalBarHeights[size_t(l)] * kSignalBarScale);
}

int IsSbasGeoNavDataValid(const SbasDataRecord& r) {
  // The largest magnitude each field of the message can carry (its field
  // width times its scale); t0 counts the day in steps of 16 s.
  constexpr int32_t kLastReferenceTime = 86384;
  // For example, a signed 30-bit field in steps of 0.08 m reaches 2^29 * 0.08 = 42949672.96. The
  // bound is rounded up so that the extreme value itself still passes.
  constexpr double kPositionXY = 42949673.0, kPositionZ = 6710886.4;
  constexpr double kVelocityXY = 40.96, kVelocityZ = 524.288;
  constexpr double kAccelerationXY = 0.0064, kAccelerationZ = 0.032;
  constexpr double kClockOffset = 9.537e-7, kClockDrift = 1.1642e-10;
  // A NaN compares false and so fails the check.
  auto within = [](double value, double bound) { return std::fabs(value) <= bound; };
  return r.referenceTime >= 0 && r.referenceTime <= kLastReferenceTime && within(r.position[0], kPositionXY) &&
         within(r.position[1], kPositionXY) && within(r.position[2], kPositionZ) &&
         within(r.velocity[0], kVelocityXY) && within(r.velocity[1], kVelocityXY) &&
         within(r.velocity[2], kVelocityZ) && within(r.acceleration[0], kAccelerationXY) &&
         within(r.acceleration[1], kAccelerationXY) && within(r.acceleration[2], kAccelerationZ) &&
         within(r.clockOffset, kClockOffset) && within(r.clockDrift, kClockDrift);
}

int IsSbasDataCurrent(int prn) {
  // Must come before the table is read, since the record index is prn - kFirstSbasNumber.
  if (prn < kFirstSbasNumber || prn > kLastSbasNumber) return 0;
  uint8_t bytes[kSbasRecordBytes];
  GetSbasDataRecord(bytes, prn - kFirstSbasNumber);
  const SbasDataRecord r = ReadSbasDataRecord(bytes);
  if (!IsSbasGeoNavDataValid(r)) return 0;
  // The time of the data: the reference time of day on the day of
  // reception, or of the day before or after when that lies nearer.
  int64_t week = r.week;
  const int64_t s = r.secondsOfWeek;
  const int64_t dayTime = s % kSecondsPerDay;
  // The record carries a time of day without a date. Received 10 s after midnight with reference
  // time 86384, t first lies almost a day ahead; the second test below takes a day off, leaving 26
  // s before reception.
  int64_t t = s - dayTime + r.referenceTime;
  if (dayTime > int64_t(r.referenceTime) + kSecondsPerDay / 2) t += kSecondsPerDay;
  if (int64_t(r.referenceTime) > dayTime + kSecondsPerDay / 2) t -= kSecondsPerDay;
  // Carries a shift across the week's end into the week number. The age below is the same with or
  // without the carry, as week and seconds move together.
  if (t > kSecondsPerWeek) {
    t -= kSecondsPerWeek;
    week += 1;
  } else if (t < 0) {
    t += kSecondsPerWeek;
    week -= 1;
  }
  int16_t nowWeek = 0;
  int32_t nowSeconds = 0;
  GetGpsTime(nowWeek, nowSeconds);
  // Worked in 64 bits because weeks times seconds can exceed 32. Data at second 604700 of one
  // week, seen at second 50 of the next, is 604800 - 604700 + 50 = 150 s old.
  const double age = double((int64_t(nowWeek) - week) * kSecondsPerWeek - t + nowSeconds);
  // The absolute value also accepts a reference time up to 360 s ahead of the clock.
  return std::fabs(age) <= kSbasDataMaxAge ? 1 : 0;
}

SatelliteStatusPage::SatelliteStatusPage() {
  SetId(1);
  // A page created when the receiver already has a position never moves the map view by itself.
  firstFixPending_ = HasSystemStatus(kStatusReceiverPosition) ? 0 : 1;
}

int SatelliteStatusPage::Message(const gui::GuiMessage& message) {
  if (message.type == gui::kMsgFocusGained) {
    // The base handles the focus first; the page is then redrawn at once rather than at the next
    // tick.
    NavPageScreen::Message(message);
    Invalidate();
    Redraw();
    return 0;
  }
  if (message.type == gui::kMsgPeriodic) {
    // Ticks end here and are not passed on to the base class.
    OnPeriodicTick();
    return 0;
  }
  if (gui::IsKeyPressed(message, gui::kKeyMenu)) {
    OpenContextMenu(kMenuSatelliteStatus);
    return 0;
  }
  return NavPageScreen::Message(message);
}

void SatelliteStatusPage::OnPeriodicTick() {
  if (firstFixPending_ && HasSystemStatus(kStatusReceiverPosition)) {
    // Cleared before the conditions are tested, so the chance is used up even if the page lacks
    // focus at this tick.
    firstFixPending_ = 0;
    if (!IsReferenceStationMode() && HasFocus()) {
      PositionFix fix{};
      FixHeader header{};
      GetCurrentFix(fix, header);
      // The fix is stored in the view record before the refresh that makes use of it is requested.
      SelectMapViewRecord(fix, 1);
      RequestMapRefresh(kMapRefreshViewRecord);
      SetLastKeyCode(gui::kKeyPage);
      SignalTaskEvent(9, 3, 0);
    }
    return;
  }
  Invalidate();
  Redraw();
}

void SatelliteStatusPage::Draw() {
  gui::GuiDrawScope scope(this);
  if (!scope) return;
  // Sampled once per pass, so that the label, the gauge outline and its fill agree even if the
  // power source changes while drawing.
  onExternalPower_ = IsOnExternalPower() ? 1 : 0;
  NavPageScreen::Draw();
  gui::GuiDisplay& d = scope.Display();

  const GuiBrush black = Brush(gui::kColorBlack, gui::kColorWhite, false);
  d.Circle(kSkyX, kSkyY, kHorizonRadius, black);
  d.Circle(kSkyX, kSkyY, kInnerRadius, black);

  const struct {
    TextId message;
    // Counter-clockwise from east, as SinCosQ16 takes it, not a compass bearing; hence north is 90
    // and west 180.
    int angle;
  } labels[] = {{text::kNorthShort, 90}, {text::kWestShort, 180}, {text::kSouthShort, 270}, {text::kEastShort, 0}};
  std::vector<GuiRect> letters;
  for (auto [message, angle] : labels) {
    int32_t s = 0, c = 0;
    SinCosQ16(angle, s, c);
    const int x = kSkyX + ((c * kHorizonRadius) >> 16);
    const int y = kSkyY - ((s * kHorizonRadius) >> 16);
    letters.push_back(
        DrawCentred(d, x, y, GetUiMessage(message), Brush(gui::kColorGreen, gui::kColorWhite, true), LargeLabelFont()));
  }

  // Filled, so it has to precede the power text and the gauge, which lie on it.
  d.Rectangle(GuiRect(2, 268, 236, 316), Brush(gui::kColorBlack, gui::kColorWhite, true));
  d.DrawText(6, 280, GetUiMessage(onExternalPower_ ? text::kPowerExternal : text::kPower), black, DefaultTextFont());
  for (int y : kGridLines) d.Line(2, y, 236, y, gui::kColorBlack);

  if (!onExternalPower_) {
    // The text starts at x = 6, so the 10 leaves a gap of 4 pixels after it. A width of 120 puts
    // the gauge at 130, one of 60 at the least value, 116. On external power the old value stays.
    gaugeLeft_ = int16_t(std::clamp(d.TextWidth(GetUiMessage(text::kPower), DefaultTextFont()) + 10, kGaugeLeftLeast,
                                    kGaugeLeftMost));
    d.Rectangle(GuiRect(gaugeLeft_, kGaugeTop, kGaugeRight, kGaugeBottom), black);
    d.Rectangle(GuiRect(kGaugeRight, 290, 219, 296), black);
  }

  DrawFixMode(d);
  DrawSatellites(d, std::move(letters));

  if (!onExternalPower_) {
    const int p = std::clamp(int(GetBatteryPermille()), 0, 1000);
    // Whole percents of the gauge's width: with the left end at 116, 555 permille gives 55 * 99 /
    // 100 = 54, so the fill ends at 170.
    const int right = gaugeLeft_ + ((p / 10) * (kGaugeRight - gaugeLeft_)) / 100;
    const gui::GuiColor level = p >= 100 ? gui::kColorGreen : gui::kColorRed;
    d.Rectangle(GuiRect(gaugeLeft_, kGaugeTop, right, kGaugeBottom), Brush(gui::kColorBlack, level, true));
  }
}

void SatelliteStatusPage::DrawFixMode(gui::GuiDisplay& d) {
  PositionFix newest{};
  if (!GetFixHistoryEntry(newest, 0)) return;
  const uint32_t status = StatusFlags().load();
  // Nothing is shown unless the receiver has a usable position of its own, so a simulated one gets
  // no fix mode.
  if ((status & kStatusReceiverPosition) == 0 || (status & kStatusPositionValid) == 0 ||
      (status & kStatusSimulation) != 0)
    return;
  int16_t week = 0;
  int32_t seconds = 0;
  GetGpsTime(week, seconds);
  // Counted across weeks, so a fix from just before the week's rollover gets its true age.
  const int64_t age = (int64_t(week) - newest.week) * kSecondsPerWeek - int64_t(newest.secondsOfWeek) + seconds;
  const char* text = nullptr;
  // Reference-station mode comes first and hides whether the fix is 2D or 3D.
  if (IsReferenceStationMode()) {
    text = "R";
  } else if (newest.fixMode == 2) {
    text = GetUiMessage(text::k2d);
  } else if (!(age > kStaleFixSeconds && newest.pdop >= kPoorPdop)) {
    // Blank only when the fix is both old and poor: 20 s with PDOP 12 shows nothing, while 20 s
    // with PDOP 3 or 10 s with PDOP 12 still shows "3D".
    text = GetUiMessage(text::k3d);
  }
  if (text == nullptr) return;
  const gui::GuiFont* font = LargeLabelFont();
  // The width of "2D" is used for all the texts, so they start at the same column whichever is
  // shown.
  const int x = kFixTextRight - d.TextWidth(GetUiMessage(text::k2d), font);
  const int y = kFixTextCentreY - d.TextHeight(font) / 2;
  d.DrawText(x, y, text, Brush(gui::kColorBlack, gui::kColorWhite, false), font);
}

void SatelliteStatusPage::DrawSatellites(gui::GuiDisplay& d, std::vector<GuiRect> taken) {
  const ReceiverChannelTable channels = GetReceiverChannelTable();
  const SatelliteSnapshot snapshot = GetSatelliteSnapshot();
  // Without a valid time and a position the sky plot stays empty of numbers, but the bars are
  // still drawn.
  const bool placed = HasSystemStatus(kStatusTimeValid | kStatusPositionAvailable);
  const GuiBrush blueText = Brush(gui::kColorBlue, gui::kColorWhite, false);
  const gui::GuiFont* skyFont = DefaultTextFont();
  int x = kFirstBarX;

  // Entries past the epoch's count are left over from earlier epochs.
  const int entries = std::clamp<int>(snapshot.count, 0, kMaxSnapshotEntries);
  for (int i = 0; i < entries; ++i) {
    const SnapshotEntry& entry = snapshot.entries[i];
    // Skipped before x advances, so absent entries leave no gap between the bars.
    if (!entry.present) continue;
    char prn[kMaxFixedWidth + 1] = {};
    FormatFixedShort(int16_t(entry.satellite), "02", prn);
    DrawColumn(d, x, prn, kGpsDigitRows, 2);
    // 0 when no tracking channel has the satellite: its number then stands under an empty column
    // and is blue on white in the sky.
    const int level = LevelOfSatellite(channels, entry.satellite);
    int px = 0, py = 0;
    const int w = d.TextWidth(prn, skyFont, 2), h = d.TextHeight(skyFont);
    if (placed && SkyPoint(entry.elevation, entry.azimuth, w, h, px, py)) {
      PlaceSkyLabel(px, py, w, h, taken);
      if (IsSatelliteUsable(entry.satellite) && level > 0) {
        DrawSkyLabel(d, px, py, prn, 2, Brush(gui::kColorBlue, gui::kColorBlue, true),
                     Brush(gui::kColorWhite, gui::kColorBlue, false));
      } else {
        DrawSkyLabel(d, px, py, prn, 2, Brush(gui::kColorWhite, gui::kColorWhite, true), blueText);
      }
    }
    DrawBar(d, x, level, EphemerisStore::CheckAge(entry.satellite) != 0);
    x += kBarStep;
  }

  // The SBAS part needs both the setting and a position; its bars follow on from the last GPS bar
  // through x.
  if (ReadSetting(setting::WaasEnabled) == 0 || !HasSystemStatus(kStatusPositionAvailable)) return;
  const SbasSatelliteList sbas = GetSbasSatelliteList();
  const int count = std::min<int>(sbas.count, kSbasListEntries);
  for (int k = 0; k < count; ++k) {
    // Guards the index into the channel table on the next line.
    if (sbas.channel[k] >= kReceiverChannels) continue;
    const ReceiverChannelRecord& channel = channels[sbas.channel[k]];
    if (channel.state == 0) continue;
    // The entry of the satellite on that channel gives its direction.
    int j = 0;
    while (j < count && sbas.entries[j].satellite != channel.satellite) ++j;
    if (j == count) continue;
    const SbasListEntry& entry = sbas.entries[j];
    char number[8] = {};
    // Three digits for the three rows of kSbasDigitRows; with the offset of 87, satellite 33 reads
    // "120".
    std::snprintf(number, sizeof number, "%3d", entry.satellite + kSbasNumberOffset);
    // Taken straight from the channel, without the tracking test used for GPS, so a channel in any
    // state but 0 can show a bar.
    const int level = SignalLevel(channel.signalLevel);
    int px = 0, py = 0;
    const int w = d.TextWidth(number, skyFont), h = d.TextHeight(skyFont);
    if (placed && SkyPoint(entry.elevation, entry.azimuth, w, h, px, py)) {
      PlaceSkyLabel(px, py, w, h, taken);
      if (channel.state == kChannelTracking) {
        DrawSkyLabel(d, px, py, number, -1, Brush(gui::kColorRed, gui::kColorRed, true),
                     Brush(gui::kColorWhite, gui::kColorRed, false));
      } else {
        DrawSkyLabel(d, px, py, number, -1, Brush(gui::kColorWhite, gui::kColorWhite, true),
                     Brush(gui::kColorRed, gui::kColorWhite, false));
      }
    }
    // Filled while the satellite's navigation data is current, the SBAS counterpart of the
    // ephemeris check above.
    DrawBar(d, x, level, IsSbasDataCurrent(entry.satellite) != 0);
    DrawColumn(d, x, number, kSbasDigitRows, 3);
    x += kBarStep;
  }
}

}  // namespace ostrel
