#include "mapview/render/street_labeler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "mapview/canvas/drawing_state.h"
#include "mapview/canvas/map_text.h"
#include "mapview/render/label_placement.h"
#include "platform/gdi/int128.h"
#include "platform/gui/text/text_codec.h"
#include "frame/language/text_cut.h"

namespace ostrel {
namespace {

// Segment ends are kept within this many pixels of the image so that the
// integer tests below cannot overflow; such a segment is far off screen.
constexpr int64_t kCoordinateLimit = int64_t(1) << 24;
constexpr uint8_t kStreetTextColor = 3;
constexpr int32_t kStreetTextHalo = 1;
constexpr int32_t kRotatedText = 1;

int32_t ClampCoordinate(int32_t v) { return int32_t(std::clamp<int64_t>(v, -kCoordinateLimit, kCoordinateLimit)); }

int64_t IntegerSqrt(int64_t v) {
  int64_t r = 0;
  for (int64_t bit = int64_t(1) << 62; bit != 0; bit >>= 2) {
    if (v >= r + bit) {
      v -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
  }
  return r;
}

// The sign of the cross product (b - a) x (c - a): which side of ab c lies.
int Orientation(MapImagePoint a, MapImagePoint b, MapImagePoint c) {
  const int64_t cross = (int64_t(b.x) - a.x) * (int64_t(c.y) - a.y) - (int64_t(b.y) - a.y) * (int64_t(c.x) - a.x);
  return cross > 0 ? 1 : (cross < 0 ? -1 : 0);
}

// The squared distance from p to the segment ab: perpendicular where the
// foot lies on the segment, else to the nearer end.
int64_t SquaredDistanceToSegment(MapImagePoint p, MapImagePoint a, MapImagePoint b) {
  const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  const int64_t px = int64_t(p.x) - a.x, py = int64_t(p.y) - a.y;
  const int64_t length2 = dx * dx + dy * dy;
  const int64_t dot = px * dx + py * dy;
  if (length2 == 0 || dot <= 0) return px * px + py * py;
  if (dot >= length2) {
    const int64_t qx = int64_t(p.x) - b.x, qy = int64_t(p.y) - b.y;
    return qx * qx + qy * qy;
  }
  const Int128 cross = Int128(px) * dy - Int128(py) * dx;
  return int64_t(cross * cross / length2);
}

bool ExtentsOverlap(int64_t a1, int64_t a2, int64_t b1, int64_t b2) {
  return std::max(std::min(a1, a2), std::min(b1, b2)) <= std::min(std::max(a1, a2), std::max(b1, b2));
}

// Whether a name runs along x on a segment of these extents (no steeper
// than 60 degrees), and whether level (steeper than 30 degrees): the
// tangents 7/4 and 4/7.
bool RunsAlongX(int64_t adx, int64_t ady) { return 4 * ady <= 7 * adx; }
bool RunsLevel(int64_t adx, int64_t ady) { return 7 * ady >= 4 * adx && 4 * ady <= 7 * adx; }

// Fits the segment to a text: scaled about its midpoint by a / b, where
// a is the text's length along the dominant direction and b the segment's.
// margin adds two characters. False when the segment would be shorter than
// a pixel.
bool FitSegment(LabelSegment& s, int64_t textWidth, int64_t charWidth, bool margin) {
  const int64_t adx = std::llabs(int64_t(s.X2) - s.X1), ady = std::llabs(int64_t(s.Y2) - s.Y1);
  // The text runs along x up to 60 degrees, upwards beyond
  // (WritingAlong): its width along that axis.
  const int64_t a = margin ? textWidth + 2 * charWidth : textWidth;
  const int64_t b = RunsAlongX(adx, ady) ? adx : ady;
  if (a <= 0 || b <= 0) return false;
  const int64_t mx = (int64_t(s.X1) + s.X2) / 2, my = (int64_t(s.Y1) + s.Y2) / 2;
  const LabelSegment fitted{int32_t(mx + (s.X1 - mx) * a / b), int32_t(my + (s.Y1 - my) * a / b),
                            int32_t(mx + (s.X2 - mx) * a / b), int32_t(my + (s.Y2 - my) * a / b), s.State};
  if (fitted.X1 == fitted.X2 && fitted.Y1 == fitted.Y2) return false;
  s = fitted;
  return true;
}

// The width of a name's text in the current font, and its length; a
// deferred name is measured by its placeholder over its stored length.
int64_t NameWidth(const char* text, int64_t& n, bool& placeholder) {
  DeferredLabelText deferred;
  placeholder = LoadDeferredText(text, deferred);
  if (placeholder) {
    n = deferred.Length;
    return MeasureTextWidth(deferred.Placeholder, int(deferred.Length));
  }
  n = int64_t(strnlen(text, kLabelTextSize - 1));
  return MeasureTextWidth(text, int(n));
}

MapImagePoint First(const LabelSegment& s) { return {s.X1, s.Y1}; }
MapImagePoint Second(const LabelSegment& s) { return {s.X2, s.Y2}; }
// The ends of the line a name's text lies along (WrittenLine).
MapImagePoint WrittenFirst(const LabelSegment& s) { return First(WrittenLine(s)); }
MapImagePoint WrittenSecond(const LabelSegment& s) { return Second(WrittenLine(s)); }

// How a name runs along a segment: along x from its left end (text always
// runs left to right) where the segment is no steeper than 30 degrees, its
// letters upright and each lowered or raised to the line; from 30 to 60
// degrees level, in one row centred on the segment's middle, which the
// line crosses; steeper, rotated a quarter turn, reading upwards from its
// lower end, each letter moved sideways to the line. A letter moves across
// the text by at most 4/7 of its own width from the one before, so a name
// never comes apart into letters strung down the line (upright letters
// stacked one under the other, or a staircase of them along a diagonal).
struct Writing {
  MapImagePoint start;
  int64_t dx = 0, dy = 0;
  bool alongX = false, rotated = false, level = false;
};

// False when the segment has no length on the axis the name would run
// along: it has no direction to write along.
bool WritingAlong(const LabelSegment& s, Writing& w) {
  const int64_t dx = int64_t(s.X2) - s.X1, dy = int64_t(s.Y2) - s.Y1;
  w.alongX = RunsAlongX(std::llabs(dx), std::llabs(dy));
  w.level = RunsLevel(std::llabs(dx), std::llabs(dy));
  w.rotated = !w.alongX;
  // Along x from the left end; rotated from the lower end.
  const bool fromSecond = w.alongX ? dx < 0 : dy > 0;
  w.start = fromSecond ? Second(s) : First(s);
  w.dx = fromSecond ? -dx : dx;
  w.dy = fromSecond ? -dy : dy;
  return w.alongX ? w.dx != 0 : w.dy != 0;
}

// Calls each(text position, byte offset, byte count, width) for every
// character of the text as it is written along: each one at its own text
// position, advancing by its width along x, or upwards by its width when
// rotated.
template <typename Each>
void ForEachWrittenChar(const char* text, int length, const Writing& w, int64_t charHeight, bool doubleByte,
                        Each&& each) {
  const int64_t ch = charHeight;
  // A level name is centred on the segment's middle.
  const int64_t levelLeft = w.level ? w.start.x + w.dx / 2 - MeasureTextWidth(text, length) / 2 : 0;
  int64_t o = 0;
  for (int i = 0; i < length;) {
    const gui::DecodedChar c = gui::DecodeCharAt(text + i, length - i, doubleByte);
    const int64_t width = MeasureTextWidth(text + i, c.bytes);
    int64_t x, y;
    if (w.level) {
      x = levelLeft + o;
      y = w.start.y + w.dy / 2 - (ch + 1) / 2;
    } else if (w.alongX) {
      x = w.start.x + o;
      y = w.start.y + o * w.dy / w.dx - (ch + 1) / 2;
    } else {
      x = w.start.x + o * w.dx / w.dy;
      y = w.start.y + o;
      if (w.rotated) {
        x -= (ch + 1) / 2;
      } else {
        y -= (ch + 1) / 2;
      }
    }
    const SurfacePoint at{int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                          int32_t(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX))};
    each(at, i, c.bytes, width);
    o += w.alongX ? width : -width;
    i += c.bytes;
  }
}

// The text a name is laid out with: its own, or a deferred name's
// placeholder (as it was measured for fitting).
const char* LayoutText(const char* name, DeferredLabelText& deferred, int& length) {
  if (LoadDeferredText(name, deferred)) {
    length = int(strnlen(deferred.Placeholder, std::min<size_t>(deferred.Length, sizeof deferred.Placeholder)));
    return deferred.Placeholder;
  }
  length = int(strnlen(name, kLabelTextSize - 1));
  return name;
}

// The stable order of a name's segments by how much of them the screen
// shows, most first (dropped ones last); an insertion sort, so that
// nothing is allocated.
void SortByShownPart(StreetName& name) {
  auto key = [](const LabelSegment& s) { return s.State == kSegmentDropped ? -1 : int(s.Shown); };
  for (uint32_t i = 1; i < name.SegmentCount; ++i) {
    const LabelSegment moving = name.Segments[i];
    uint32_t j = i;
    for (; j > 0 && key(name.Segments[j - 1]) < key(moving); --j) name.Segments[j] = name.Segments[j - 1];
    name.Segments[j] = moving;
  }
}

}  // namespace

LabelSegment WrittenLine(const LabelSegment& s) {
  const int64_t adx = std::llabs(int64_t(s.X2) - s.X1), ady = std::llabs(int64_t(s.Y2) - s.Y1);
  if (!RunsLevel(adx, ady)) return s;
  LabelSegment line = s;
  line.Y1 = line.Y2 = int32_t((int64_t(s.Y1) + s.Y2) / 2);
  return line;
}

bool SegmentsConflict(MapImagePoint p1, MapImagePoint p2, MapImagePoint q1, MapImagePoint q2, int64_t threshold) {
  // A segment of no length is a point: only its distance counts.
  if (p1 != p2 && q1 != q2) {
    const int o1 = Orientation(p1, p2, q1), o2 = Orientation(p1, p2, q2);
    if (o1 == 0 && o2 == 0) {
      // On one line: overlapping, or else near only by the distance below
      // (two names in a row along a street, a few pixels apart).
      const bool alongX = std::llabs(int64_t(p2.x) - p1.x) >= std::llabs(int64_t(p2.y) - p1.y);
      if (alongX ? ExtentsOverlap(p1.x, p2.x, q1.x, q2.x) : ExtentsOverlap(p1.y, p2.y, q1.y, q2.y)) return true;
    } else if (o1 * o2 <= 0 && Orientation(q1, q2, p1) * Orientation(q1, q2, p2) <= 0) {
      return true;
    }
  }
  const int64_t nearest = std::min({SquaredDistanceToSegment(p1, q1, q2), SquaredDistanceToSegment(p2, q1, q2),
                                    SquaredDistanceToSegment(q1, p1, p2), SquaredDistanceToSegment(q2, p1, p2)});
  return nearest < threshold;
}

bool NamesSideBySide(MapImagePoint p1, MapImagePoint p2, MapImagePoint q1, MapImagePoint q2, int64_t clearance) {
  // Only segments near each other count (their boxes within the
  // clearance), so every product below stays small.
  int64_t reach = 0;
  while (reach * reach < clearance) ++reach;
  const int64_t pl = std::min(p1.x, p2.x), pr = std::max(p1.x, p2.x), pt = std::min(p1.y, p2.y),
                pb = std::max(p1.y, p2.y);
  const int64_t ql = std::min(q1.x, q2.x), qr = std::max(q1.x, q2.x), qt = std::min(q1.y, q2.y),
                qb = std::max(q1.y, q2.y);
  if (ql > pr + reach || pl > qr + reach || qt > pb + reach || pt > qb + reach) return false;
  constexpr int64_t kLongest = 1 << 13;
  if (pr - pl > kLongest || pb - pt > kLongest || qr - ql > kLongest || qb - qt > kLongest) return false;
  const auto beside = [clearance](MapImagePoint a1, MapImagePoint a2, MapImagePoint b1, MapImagePoint b2) {
    const int64_t dx = int64_t(a2.x) - a1.x, dy = int64_t(a2.y) - a1.y;
    const int64_t ex = int64_t(b2.x) - b1.x, ey = int64_t(b2.y) - b1.y;
    const int64_t length2 = dx * dx + dy * dy;
    // Side by side only where the two run within 45 degrees of each other.
    if (length2 == 0 || ex * ex + ey * ey == 0 || std::llabs(dx * ey - dy * ex) > std::llabs(dx * ex + dy * ey)) {
      return false;
    }
    // b's ends along a (u, in a's length squared) and across it (v, in a's
    // length): the part of b beside a is where u lies in 0 .. length2.
    const int64_t u1 = (int64_t(b1.x) - a1.x) * dx + (int64_t(b1.y) - a1.y) * dy;
    const int64_t u2 = (int64_t(b2.x) - a1.x) * dx + (int64_t(b2.y) - a1.y) * dy;
    const int64_t v1 = dx * (int64_t(b1.y) - a1.y) - dy * (int64_t(b1.x) - a1.x);
    const int64_t v2 = dx * (int64_t(b2.y) - a1.y) - dy * (int64_t(b2.x) - a1.x);
    if (std::max(u1, u2) < 0 || std::min(u1, u2) > length2) return false;
    // v runs straight along b: at the ends of the part beside a it is
    // largest and least (or changes side there).
    const auto across = [&](int64_t u) {
      return u1 == u2 ? (std::llabs(v1) < std::llabs(v2) ? v1 : v2) : v1 + (v2 - v1) * (u - u1) / (u2 - u1);
    };
    const int64_t va = across(std::clamp(u1, int64_t{0}, length2)), vb = across(std::clamp(u2, int64_t{0}, length2));
    if ((va < 0) != (vb < 0)) return true;
    const int64_t nearest = std::min(std::llabs(va), std::llabs(vb));
    return nearest * nearest < clearance * length2;
  };
  return beside(p1, p2, q1, q2) || beside(q1, q2, p1, p2);
}

bool SegmentHitsRect(MapImagePoint p1, MapImagePoint p2, const ImageRect& rect, int64_t threshold) {
  const int32_t left = std::min(rect.Left, rect.Right), right = std::max(rect.Left, rect.Right);
  const int32_t top = std::min(rect.Top, rect.Bottom), bottom = std::max(rect.Top, rect.Bottom);
  enum : int { kLeft = 1, kRight = 2, kAbove = 4, kBelow = 8 };
  auto outcode = [&](MapImagePoint p) {
    return (p.x < left ? kLeft : 0) | (p.x > right ? kRight : 0) | (p.y < top ? kAbove : 0) | (p.y > bottom ? kBelow : 0);
  };
  const int c1 = outcode(p1), c2 = outcode(p2);
  if (c1 == 0 || c2 == 0) return true;
  const MapImagePoint tl{left, top}, tr{right, top}, bl{left, bottom}, br{right, bottom};
  if (threshold <= 0) {
    // Only a crossing counts: a segment wholly beyond one side misses, and
    // one that enters crosses a side it passes.
    if ((c1 & c2) != 0) return false;
    const int crossed = c1 | c2;
    return ((crossed & kLeft) != 0 && SegmentsConflict(p1, p2, tl, bl, 0)) ||
           ((crossed & kRight) != 0 && SegmentsConflict(p1, p2, tr, br, 0)) ||
           ((crossed & kAbove) != 0 && SegmentsConflict(p1, p2, tl, tr, 0)) ||
           ((crossed & kBelow) != 0 && SegmentsConflict(p1, p2, bl, br, 0));
  }
  // Near counts too: a segment beyond one side (a name's line running
  // along a label's top edge) comes nearest to one of the sides, which
  // its end points' side alone does not tell; missed, its name would be
  // written on the label's letters.
  return SegmentsConflict(p1, p2, tl, tr, threshold) || SegmentsConflict(p1, p2, bl, br, threshold) ||
         SegmentsConflict(p1, p2, tl, bl, threshold) || SegmentsConflict(p1, p2, tr, br, threshold);
}

void StreetLabeler::Reset() {
  for (StreetName& n : names_) {
    n.SegmentCount = 0;
    for (LabelSegment& s : n.Segments) s.State = kSegmentEmpty;
  }
  namesUsed_ = 0;
}

int StreetLabeler::FindNameSlot(const char* text) const {
  const bool deferred = IsDeferredText(text);
  for (uint32_t i = 0; i < namesUsed_; ++i) {
    const char* name = names_[i].Text;
    if (deferred ? std::memcmp(name, text, kDeferredReferenceBytes) == 0
                 : !IsDeferredText(name) && std::strncmp(name, text, kLabelTextSize - 1) == 0) {
      return int(i);
    }
  }
  return -1;
}

void StreetLabeler::SetMetrics() {
  TextStyle style;
  GetTextStyle(style);
  charHeight_ = style.font != nullptr ? style.font->height : 0;
  charWidth_ = GetAverageLowerCharWidth();
  proximity_ = (int64_t(charWidth_) * charWidth_ + int64_t(charHeight_) * charHeight_) / 4;
  // Each name's text lies half its height (and its halo) to either side of
  // its segment: two names whose segments come nearer than a text's height
  // with its halo would be written over each other.
  nameClearance_ = (int64_t(charHeight_) + 1) * (int64_t(charHeight_) + 1);
}

int StreetLabeler::AddSegment(MapImagePoint first, MapImagePoint second, const char* text) {
  int slot = FindNameSlot(text);
  if (slot < 0 && namesUsed_ >= kNameCapacity) return 0;
  if (slot >= 0 && names_[slot].SegmentCount >= kSegmentsPerName) return 0;
  int64_t n = 0;
  bool placeholder = false;
  const int64_t width = NameWidth(text, n, placeholder);
  LabelSegment segment{ClampCoordinate(first.x), ClampCoordinate(first.y), ClampCoordinate(second.x),
                       ClampCoordinate(second.y), kSegmentCandidate};
  if (!FitSegment(segment, width, charWidth_, false)) return 0;
  if (placeholder) deferredWidth_ = true;
  if (slot < 0) {
    slot = int(namesUsed_++);
    StreetName& name = names_[slot];
    if (IsDeferredText(text)) {
      std::memcpy(name.Text, text, kLabelTextSize);
    } else {
      CopyCut(name.Text, kLabelTextSize, text, kLabelTextSize - 1);
    }
    name.Text[kLabelTextSize - 1] = '\0';
    name.SegmentCount = name.Accepted = name.Candidates = 0;
  }
  StreetName& name = names_[slot];
  name.Segments[name.SegmentCount++] = segment;
  ++name.Candidates;
  return 1;
}

void StreetLabeler::Drop(StreetName& name, LabelSegment& segment) {
  if (segment.State == kSegmentCandidate && name.Candidates > 0) --name.Candidates;
  if (segment.State == kSegmentAccepted && name.Accepted > 0) --name.Accepted;
  segment.State = kSegmentDropped;
}

void StreetLabeler::ReadNamesAndRefit() {
  for (uint32_t k = 0; k < namesUsed_; ++k) {
    StreetName& name = names_[k];
    const bool readable = ResolveDeferredText(name.Text) != 0;
    int64_t n = 0;
    bool placeholder = false;
    const int64_t width = readable ? NameWidth(name.Text, n, placeholder) : 0;
    name.Accepted = name.Candidates = 0;
    for (uint32_t i = 0; i < name.SegmentCount; ++i) {
      LabelSegment& s = name.Segments[i];
      if (s.State == kSegmentDropped) continue;
      if (!readable || !FitSegment(s, width, charWidth_, true)) {
        s.State = kSegmentDropped;
        continue;
      }
      s.State = kSegmentCandidate;
      ++name.Candidates;
    }
  }
}

LabelSegmentShown StreetLabeler::ShownPart(const char* text, const LabelSegment& segment) const {
  Writing w;
  if (!WritingAlong(segment, w)) return kShownNone;
  DeferredLabelText deferred;
  int length = 0;
  const char* written = LayoutText(text, deferred, length);
  TextStyle style;
  GetTextStyle(style);
  const bool doubleByte = IsDoubleByteMapText(style.font);
  // Each character's cell with its halo one pixel further along and across
  // (right and down; right and up for rotated text).
  bool any = false, inside = true, outside = true;
  ForEachWrittenChar(written, length, w, charHeight_, doubleByte, [&](SurfacePoint at, int, int, int64_t width) {
    if (width <= 0) return;
    int64_t left = at.x, right = at.x + width, top = at.y, bottom = int64_t(at.y) + charHeight_;
    if (w.rotated) {
      right = int64_t(at.x) + charHeight_;
      top = at.y - width;
      bottom = at.y;
    }
    any = true;
    const bool in = left >= shown_.Left && right <= shown_.Right && top >= shown_.Top && bottom <= shown_.Bottom;
    const bool out = right < shown_.Left || left > shown_.Right || bottom < shown_.Top || top > shown_.Bottom;
    inside = inside && in;
    outside = outside && out;
  });
  if (!any || outside) return kShownNone;
  return inside ? kShownWhole : kShownCut;
}

void StreetLabeler::RankByShownPart() {
  // Without a shown part every name counts as shown whole: no order changes.
  const bool everywhere = shown_ == kShownEverywhere;
  for (uint32_t k = 0; k < namesUsed_; ++k) {
    StreetName& name = names_[k];
    for (uint32_t i = 0; i < name.SegmentCount; ++i) {
      LabelSegment& s = name.Segments[i];
      if (s.State != kSegmentDropped) s.Shown = everywhere ? kShownWhole : ShownPart(name.Text, s);
    }
    if (!everywhere) SortByShownPart(name);
  }
}

void StreetLabeler::ResolveConflicts() {
  for (uint32_t a = 0; a < namesUsed_; ++a) {
    StreetName& A = names_[a];
    for (uint32_t si = 0; si < A.SegmentCount; ++si) {
      LabelSegment& s = A.Segments[si];
      if (s.State != kSegmentCandidate) continue;
      bool lost = false;
      for (uint32_t b = a; b < namesUsed_ && !lost; ++b) {
        StreetName& B = names_[b];
        for (uint32_t ti = b == a ? si + 1 : 0; ti < B.SegmentCount; ++ti) {
          LabelSegment& t = B.Segments[ti];
          if (t.State == kSegmentDropped ||
              !(SegmentsConflict(WrittenFirst(s), WrittenSecond(s), WrittenFirst(t), WrittenSecond(t), proximity_) ||
                NamesSideBySide(WrittenFirst(s), WrittenSecond(s), WrittenFirst(t), WrittenSecond(t),
                                nameClearance_))) {
            continue;
          }
          bool sLoses;
          if (A.Accepted != B.Accepted) {
            sLoses = A.Accepted > B.Accepted;
          } else if (A.Candidates != B.Candidates) {
            sLoses = A.Candidates > B.Candidates;
          } else if (s.Shown != t.Shown) {
            // Either may go: the one the screen shows less of does.
            sLoses = s.Shown < t.Shown;
          } else {
            sLoses = tieToggle_ != 1;
            tieToggle_ = -tieToggle_;
          }
          if (sLoses) {
            Drop(A, s);
            lost = true;
            break;
          }
          Drop(B, t);
        }
      }
      if (lost) continue;
      s.State = kSegmentAccepted;
      ++A.Accepted;
      if (A.Candidates > 0) --A.Candidates;
    }
  }
}

void StreetLabeler::DropAtBox(const ImageRect& box) {
  for (uint32_t k = 0; k < namesUsed_; ++k) {
    StreetName& name = names_[k];
    for (uint32_t i = 0; i < name.SegmentCount; ++i) {
      LabelSegment& s = name.Segments[i];
      if (s.State != kSegmentDropped && SegmentHitsRect(WrittenFirst(s), WrittenSecond(s), box, proximity_)) {
        Drop(name, s);
      }
    }
  }
}

void StreetLabeler::DropUnderLabels(const LabelList& labels) {
  for (const LabelRecord& r : labels) {
    const int32_t left = r.CentreX - r.BoxWidth / 2, top = r.CentreY - r.BoxHeight / 2;
    DropAtBox({left, top, left + r.BoxWidth, top + r.BoxHeight});
  }
}

void StreetLabeler::DropAtBoxes(const ImageRect* boxes, size_t count) {
  for (size_t b = 0; b < count; ++b) DropAtBox(boxes[b]);
}

void StreetLabeler::Compact() {
  uint32_t keptNames = 0;
  for (uint32_t k = 0; k < namesUsed_; ++k) {
    StreetName& name = names_[k];
    uint32_t kept = 0;
    for (uint32_t i = 0; i < name.SegmentCount; ++i) {
      if (name.Segments[i].State == kSegmentDropped) continue;
      name.Segments[kept++] = name.Segments[i];
    }
    for (uint32_t i = kept; i < kSegmentsPerName; ++i) name.Segments[i].State = kSegmentEmpty;
    name.SegmentCount = kept;
    if (kept == 0) continue;
    if (keptNames != k) names_[keptNames] = name;
    ++keptNames;
  }
  for (uint32_t k = keptNames; k < namesUsed_; ++k) {
    names_[k].SegmentCount = 0;
    for (LabelSegment& s : names_[k].Segments) s.State = kSegmentEmpty;
  }
  namesUsed_ = keptNames;
}

void StreetLabeler::Settle(LabelManager& labels) {
  RankByShownPart();
  ResolveConflicts();
  if (dropUnderLabels_ != 0) {
    DropUnderLabels(labels.Upper());
    DropUnderLabels(labels.Lower());
  }
  Compact();
}

void StreetLabeler::Place(LabelManager& labels) {
  // Every placement turns the toggle from the same start: a view settles
  // the same way in every frame, the first one included.
  tieToggle_ = 1;
  const bool twoRuns = deferredWidth_;
  Settle(labels);
  if (!twoRuns) return;
  ReadNamesAndRefit();
  Settle(labels);
}

void StreetLabeler::DrawName(const char* text, const LabelSegment& s, const ImageRect& test) {
  if (!SegmentHitsRect(WrittenFirst(s), WrittenSecond(s), test, proximity_)) return;
  Writing w;
  if (!WritingAlong(s, w)) return;
  SetTextLayout(kStreetTextHalo, w.rotated ? kRotatedText : 0, 0);
  TextStyle style;
  GetTextStyle(style);
  const bool doubleByte = IsDoubleByteMapText(style.font);
  const int length = int(strnlen(text, kLabelTextSize - 1));
  ForEachWrittenChar(text, length, w, charHeight_, doubleByte, [&](SurfacePoint at, int i, int bytes, int64_t) {
    if (SetTextPosition(at) != 0) DrawMapText(text + i, bytes);
  });
  SetTextLayout(kStreetTextHalo, 0, 0);
}

void StreetLabeler::Draw(const ImageRect& given) {
  const ImageRect r = given == ImageRect{} ? rect_ : given;
  const ImageRect test{r.Left - charWidth_, r.Top - charHeight_, r.Right + charWidth_, r.Bottom + charHeight_};
  TextStyle saved;
  GetTextStyle(saved);
  const uint8_t foreground = GetForegroundColor();
  if (LabelStopRequested(false)) return;
  SetMapTextColor(kStreetTextColor);
  SetTextLayout(kStreetTextHalo, 0, 0);
  bool first = true;
  for (uint32_t k = 0; k < namesUsed_; ++k) {
    char text[kLabelTextSize];
    std::memcpy(text, names_[k].Text, kLabelTextSize);
    if (ResolveDeferredText(text) == 0) continue;
    const StreetName& name = names_[k];
    bool stop = false;
    for (uint32_t i = 0; i < name.SegmentCount && !stop; ++i) {
      if (name.Segments[i].State == kSegmentDropped) continue;
      if (LabelStopRequested(!first)) {
        stop = true;
        break;
      }
      first = false;
      DrawName(text, name.Segments[i], test);
    }
    if (stop) break;
  }
  GetDrawingState().textStyle = saved;
  SetForegroundColor(foreground);
}

int StreetLabeler::LayOut(const char* text, const LabelSegment& segment, SurfacePoint* at, int capacity,
                          bool& rotated) const {
  Writing w;
  if (!WritingAlong(segment, w)) return 0;
  rotated = w.rotated;
  TextStyle style;
  GetTextStyle(style);
  int count = 0;
  ForEachWrittenChar(text, int(strnlen(text, kLabelTextSize - 1)), w, charHeight_, IsDoubleByteMapText(style.font),
                     [&](SurfacePoint p, int, int, int64_t) {
                       if (count < capacity) at[count] = p;
                       ++count;
                     });
  return std::min(count, capacity);
}

StreetLabeler& GetStreetLabeler() {
  static StreetLabeler labeler;
  return labeler;
}

void OffsetLabelSegment(MapImagePoint& first, MapImagePoint& second, int side) {
  const bool vertical = first.x == second.x;
  if (vertical ? first.y > second.y : first.x > second.x) std::swap(first, second);
  if (side != 1) return;
  TextStyle style;
  GetTextStyle(style);
  const int32_t half = style.font != nullptr ? style.font->height / 2 : 0;
  if (vertical) {
    first.x -= half;
    second.x -= half;
    return;
  }
  const int64_t dx = int64_t(second.x) - first.x, dy = int64_t(second.y) - first.y;
  const int64_t length = IntegerSqrt(dx * dx + dy * dy);
  const int32_t ox = int32_t(half * dy / length), oy = int32_t(-half * dx / length);
  first = {first.x + ox, first.y + oy};
  second = {second.x + ox, second.y + oy};
}

}  // namespace ostrel
