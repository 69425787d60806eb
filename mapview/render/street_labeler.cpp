#include "mapview/render/street_labeler.h"

#include <cstring>
#include <utility>

#include "mapview/canvas/drawing_state.h"
#include "mapview/render/label_manager.h"

namespace ostrel {
namespace {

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

}  // namespace

void StreetLabeler::Reset() {
  for (StreetName& n : names_) {
    n.SegmentCount = 0;
    for (LabelSegment& s : n.Segments) s.State = 4;
  }
  namesUsed_ = 0;
}

int StreetLabeler::FindNameSlot(const char* text) const {
  const bool deferred = IsDeferredText(text);
  for (uint32_t i = 0; i < namesUsed_; ++i) {
    const char* name = names_[i].Text;
    if (deferred ? std::memcmp(name, text, kDeferredReferenceBytes) == 0
                 : std::strncmp(name, text, sizeof names_[i].Text) == 0) {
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
}

void StreetLabeler::Place(LabelManager&) {}

void StreetLabeler::Draw(const ImageRect&) {}

int StreetLabeler::AddSegment(MapImagePoint first, MapImagePoint second, const char* text) {
  int slot = FindNameSlot(text);
  if (slot < 0) {
    if (namesUsed_ >= kNameCapacity) return 0;
    slot = int(namesUsed_++);
    StreetName& n = names_[slot];
    if (IsDeferredText(text)) {
      std::memcpy(n.Text, text, sizeof n.Text);
    } else {
      std::strncpy(n.Text, text, sizeof n.Text - 1);
    }
    n.Text[sizeof n.Text - 1] = '\0';
    n.SegmentCount = 0;
    n.Accepted = 0;
    n.Candidates = 0;
  }
  StreetName& n = names_[slot];
  if (n.SegmentCount >= kSegmentsPerName) return 0;
  n.Segments[n.SegmentCount++] = {first.x, first.y, second.x, second.y, 0};
  ++n.Candidates;
  if (IsDeferredText(text)) deferredWidth_ = true;
  return 1;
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
