#include "desktop/mapbuild/street_runs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "desktop/mapbuild/map_frame.h"
#include "geodesy/datums/geodesy_constants.h"

namespace ostrel::desktop::mapbuild {
namespace {

// Two pieces are joined only where the street goes on within this turn
// (the cosine of 60 degrees): a sharper turn, a carriageway's end meeting
// its twin's, starts a run of its own.
constexpr double kLeastJoinCosine = 0.5;
constexpr double kMetresPerRadian = kEarthMeanRadius;

// Metres east and north of an origin, locally flat.
struct Flat {
  double x, y;
};
struct Plane {
  LonLat origin;
  double cosLat;
  explicit Plane(LonLat o) : origin(o), cosLat(std::cos(DegreesToRadians(o.lat))) {}
  Flat operator()(LonLat p) const {
    return {DegreesToRadians(p.lon - origin.lon) * cosLat * kMetresPerRadian,
            DegreesToRadians(p.lat - origin.lat) * kMetresPerRadian};
  }
};

double DistanceToStretch(Flat p, Flat a, Flat b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double t = len2 <= 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

void Thin(const std::vector<Flat>& flat, size_t first, size_t last, double tolerance, std::vector<bool>& keep) {
  if (last <= first + 1) return;
  double farthest = -1;
  size_t at = first;
  for (size_t i = first + 1; i < last; ++i) {
    const double d = DistanceToStretch(flat[i], flat[first], flat[last]);
    if (d > farthest) farthest = d, at = i;
  }
  if (farthest <= tolerance) return;
  keep[at] = true;
  Thin(flat, first, at, tolerance, keep);
  Thin(flat, at, last, tolerance, keep);
}

using Key = std::pair<double, double>;
Key KeyOf(LonLat p) { return {p.lon, p.lat}; }

// The cosine of the turn from the stretch a -> b on to b -> c.
double TurnCosine(LonLat a, LonLat b, LonLat c) {
  const Plane plane(b);
  const Flat u = plane(a), w = plane(c);
  const double ux = -u.x, uy = -u.y;
  const double n = std::hypot(ux, uy) * std::hypot(w.x, w.y);
  return n <= 0 ? 1 : (ux * w.x + uy * w.y) / n;
}

// One street's lines joined into runs.
class Joiner {
 public:
  explicit Joiner(const std::vector<const std::vector<LonLat>*>& lines) : lines_(lines), used_(lines.size(), false) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i]->size() < 2) {
        used_[i] = true;
        continue;
      }
      ends_.push_back({KeyOf(lines[i]->front()), i});
      ends_.push_back({KeyOf(lines[i]->back()), i});
    }
    // By end, each end's lines in the order of the lines.
    std::stable_sort(ends_.begin(), ends_.end(), [](const End& a, const End& b) { return a.first < b.first; });
  }

  std::vector<std::vector<LonLat>> Runs() {
    std::vector<std::vector<LonLat>> runs;
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (used_[i]) continue;
      used_[i] = true;
      std::vector<LonLat> run = *lines_[i];
      Extend(run);
      std::reverse(run.begin(), run.end());
      Extend(run);
      std::reverse(run.begin(), run.end());
      runs.push_back(std::move(run));
    }
    return runs;
  }

 private:
  // Joins on at the run's end the unused line that goes on straightest,
  // while one does.
  void Extend(std::vector<LonLat>& run) {
    for (;;) {
      const LonLat end = run.back(), before = run[run.size() - 2];
      const auto [from, to] = std::equal_range(ends_.begin(), ends_.end(), End{KeyOf(end), 0},
                                               [](const End& a, const End& b) { return a.first < b.first; });
      size_t best = lines_.size();
      double bestCosine = kLeastJoinCosine;
      for (auto it = from; it != to; ++it) {
        const size_t j = it->second;
        if (used_[j]) continue;
        const std::vector<LonLat>& line = *lines_[j];
        const LonLat next = line.front() == end ? line[1] : line[line.size() - 2];
        const double cosine = TurnCosine(before, end, next);
        if (cosine >= bestCosine) bestCosine = cosine, best = j;
      }
      if (best == lines_.size()) return;
      used_[best] = true;
      const std::vector<LonLat>& line = *lines_[best];
      if (line.front() == end) run.insert(run.end(), line.begin() + 1, line.end());
      else run.insert(run.end(), line.rbegin() + 1, line.rend());
    }
  }

  const std::vector<const std::vector<LonLat>*>& lines_;
  std::vector<bool> used_;
  using End = std::pair<Key, size_t>;  // where a line ends, which line
  std::vector<End> ends_;
};

// Whether every point of `run` lies within kTwinMetres of `other`.
bool RunsBeside(const StreetRun& run, const StreetRun& other) {
  const Plane plane(other.points.front());
  std::vector<Flat> line;
  for (const LonLat& p : other.points) line.push_back(plane(p));
  for (const LonLat& p : run.points) {
    const Flat f = plane(p);
    double nearest = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i + 1 < line.size(); ++i) nearest = std::min(nearest, DistanceToStretch(f, line[i], line[i + 1]));
    if (!(nearest <= kTwinMetres)) return false;
  }
  return true;
}

// kTwinMetres in degrees of latitude, and of longitude up to 80 degrees.
const double kTwinLat = kTwinMetres / kMetresPerRadian * 180 / kPi;
const double kTwinLon = kTwinLat / std::cos(DegreesToRadians(80.0));

bool BoxesNear(const LonLatBox& a, const LonLatBox& b) {
  return a.southWest.lon - kTwinLon <= b.northEast.lon && b.southWest.lon - kTwinLon <= a.northEast.lon &&
         a.southWest.lat - kTwinLat <= b.northEast.lat && b.southWest.lat - kTwinLat <= a.northEast.lat;
}

// A street's earlier runs that may have twins, by the grid cells their
// boxes widened by the twin distance cover: a run is measured only against
// those of the cells its own box covers (every box near it in BoxesNear's
// measure shares one of them). A box that covers too many cells, or none
// that the grid can number, is measured against every run.
class NearRuns {
 public:
  // Whether test(i) holds for one of the runs added whose box may be near
  // `box`.
  template <typename Test>
  bool Any(const LonLatBox& box, const Test& test) {
    ++query_;
    Cells cells;
    if (!CellsOf(box, 0, 0, cells)) {
      for (uint32_t i : all_)
        if (Once(i) && test(i)) return true;
      return false;
    }
    for (int64_t row = cells.firstRow; row <= cells.lastRow; ++row)
      for (int64_t column = cells.firstColumn; column <= cells.lastColumn; ++column) {
        const auto it = cells_.find(row * kRowSpan + column);
        if (it == cells_.end()) continue;
        for (uint32_t i : it->second)
          if (Once(i) && test(i)) return true;
      }
    for (uint32_t i : everywhere_)
      if (Once(i) && test(i)) return true;
    return false;
  }

  void Add(uint32_t index, const LonLatBox& box) {
    all_.push_back(index);
    if (seen_.size() <= index) seen_.resize(index + 1, 0);
    Cells cells;
    // A little more than the widening, for the rounding of the two measures.
    if (!CellsOf(box, kTwinLon * 1.001, kTwinLat * 1.001, cells)) {
      everywhere_.push_back(index);
      return;
    }
    for (int64_t row = cells.firstRow; row <= cells.lastRow; ++row)
      for (int64_t column = cells.firstColumn; column <= cells.lastColumn; ++column)
        cells_[row * kRowSpan + column].push_back(index);
  }

 private:
  static constexpr double kCellDegrees = 0.01;
  static constexpr int64_t kMostCells = 64;  // across or up
  static constexpr int64_t kRowSpan = int64_t(1) << 32;
  struct Cells {
    int64_t firstRow, lastRow, firstColumn, lastColumn;
  };

  static bool CellsOf(const LonLatBox& box, double lon, double lat, Cells& cells) {
    const double w = box.southWest.lon - lon, s = box.southWest.lat - lat;
    const double e = box.northEast.lon + lon, n = box.northEast.lat + lat;
    if (!(w <= e && s <= n && w >= -360 && e <= 360 && s >= -180 && n <= 180)) return false;
    cells = {Cell(s), Cell(n), Cell(w), Cell(e)};
    return cells.lastRow - cells.firstRow < kMostCells && cells.lastColumn - cells.firstColumn < kMostCells;
  }
  static int64_t Cell(double degrees) { return int64_t(std::floor(degrees / kCellDegrees)); }
  // Whether run i is met the first time in this query.
  bool Once(uint32_t i) {
    if (seen_[i] == query_) return false;
    seen_[i] = query_;
    return true;
  }

  std::unordered_map<int64_t, std::vector<uint32_t>> cells_;
  std::vector<uint32_t> everywhere_, all_;
  std::vector<uint64_t> seen_;  // the query that last met each run
  uint64_t query_ = 0;
};

std::vector<StreetRun> RunsOfStreet(const Street* street, const std::vector<const std::vector<LonLat>*>& lines) {
  std::vector<StreetRun> runs;
  NearRuns untwinned;
  for (std::vector<LonLat>& points : Joiner(lines).Runs()) {
    StreetRun run;
    run.street = street;
    run.points = ThinLine(points, kRunToleranceMetres);
    run.box = BoxOf(run.points);
    if (!street->name.IsEmpty()) {
      run.twin = untwinned.Any(run.box, [&](uint32_t i) {
        return BoxesNear(run.box, runs[i].box) && RunsBeside(run, runs[i]);
      });
      if (!run.twin) untwinned.Add(uint32_t(runs.size()), run.box);
    }
    runs.push_back(std::move(run));
  }
  return runs;
}

}  // namespace

std::vector<LonLat> ThinLine(const std::vector<LonLat>& points, double tolerance) {
  if (points.size() < 3) return points;
  const Plane plane(points.front());
  std::vector<Flat> flat;
  flat.reserve(points.size());
  for (const LonLat& p : points) flat.push_back(plane(p));
  std::vector<bool> keep(points.size(), false);
  keep.front() = keep.back() = true;
  Thin(flat, 0, points.size() - 1, tolerance, keep);
  std::vector<LonLat> out;
  for (size_t i = 0; i < points.size(); ++i)
    if (keep[i]) out.push_back(points[i]);
  return out;
}

double MetresFromStretch(LonLat p, LonLat a, LonLat b) {
  const Plane plane(a);
  return DistanceToStretch(plane(p), plane(a), plane(b));
}

std::vector<StreetRun> StreetRuns(const StreetPieces& pieces, const std::vector<size_t>& indexes,
                                  uint32_t roadClasses) {
  std::unordered_map<const Street*, size_t> slot;
  std::vector<const Street*> order;
  std::vector<std::vector<const std::vector<LonLat>*>> lines;
  for (size_t i : indexes) {
    const Street* street = pieces[i].street;
    if ((roadClasses >> unsigned(street->roadClass) & 1u) == 0) continue;
    const auto [it, added] = slot.try_emplace(street, order.size());
    if (added) {
      order.push_back(street);
      lines.emplace_back();
    }
    lines[it->second].push_back(&pieces[i].points);
  }
  std::vector<StreetRun> runs;
  for (size_t k = 0; k < order.size(); ++k) {
    for (StreetRun& run : RunsOfStreet(order[k], lines[k])) runs.push_back(std::move(run));
  }
  return runs;
}

}  // namespace ostrel::desktop::mapbuild
