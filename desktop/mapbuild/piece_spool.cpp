/*
 * Serialises street pieces into one byte stream on disk and rebuilds chosen pieces from it. Add
 * appends a piece's record to an in-memory chunk, which Flush writes out whenever it reaches the
 * chunk size, while the offsets and street pointers stay in memory as the index. Finish must run
 * before Get, since Get reads the file alone and never the chunk. PutPiece and GetPiece define the
 * record between them and must change together. WithPiecesOf then translates piece numbers to
 * positions in what Get returned.
 */
#include "desktop/mapbuild/piece_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "desktop/mapbuild/build_state.h"

namespace ostrel::desktop::mapbuild {
namespace {

// What the file is written and read back in at most.
constexpr size_t kChunkBytes = size_t(4) << 20;

// The bytes written depend on the argument's own type, while Reader names its types explicitly, so
// changing a field's type means changing the matching Get too. Bytes are in the machine's own
// order.
template <typename T>
void Put(std::string& out, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

void PutText(std::string& out, const std::string& text) {
  Put(out, uint32_t(text.size()));
  out += text;
}

void PutPoint(std::string& out, LonLat p) {
  Put(out, p.lon);
  Put(out, p.lat);
}

// Nothing in the record tags its fields, so order alone gives them meaning. A piece with two
// points and no ranges takes 32 bytes of box, 4 of count, 32 of points and 1 flag: 69 in all. The
// street is left out because the spool keeps its pointer in memory.
void PutPiece(std::string& out, const StreetPiece& piece) {
  PutPoint(out, piece.box.southWest);
  PutPoint(out, piece.box.northEast);
  Put(out, uint32_t(piece.points.size()));
  for (const LonLat& p : piece.points) PutPoint(out, p);
  Put(out, uint8_t(piece.ranges != nullptr));
  if (piece.ranges == nullptr) return;
  for (const PieceSide& side : piece.ranges->sides) {
    Put(out, uint8_t(side.parity));
    Put(out, side.first);
    Put(out, side.last);
    PutText(out, side.letterPrefix);
    Put(out, uint8_t(side.letters));
    Put(out, uint32_t(side.houses.size()));
    for (const HouseOnSegment& house : side.houses) {
      PutText(out, house.text);
      Put(out, house.number);
      Put(out, house.fraction);
      PutPoint(out, house.at);
      Put(out, uint8_t(house.interpolated));
    }
  }
  Put(out, piece.ranges->worstMetres);
}

// Reads back what PutPiece wrote; the file is the build's own, so a short
// record means it could not be read as written.
class Reader {
 public:
  Reader(const char* at, size_t size) : at_(at), end_(at + size) {}
  bool Whole() const { return ok_; }

  // A read past the end yields zero and clears ok_, which nothing sets again, so callers can read
  // a whole record and check Whole() once.
  template <typename T>
  T Get() {
    T value{};
    if (size_t(end_ - at_) < sizeof(T)) {
      ok_ = false;
      return value;
    }
    std::memcpy(&value, at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  std::string Text() {
    const uint32_t size = Get<uint32_t>();
    if (size_t(end_ - at_) < size) {
      ok_ = false;
      return {};
    }
    std::string text(at_, size);
    at_ += size;
    return text;
  }
  LonLat Point() {
    LonLat p;
    p.lon = Get<double>();
    p.lat = Get<double>();
    return p;
  }
  // A count of records of at least `each` bytes that the rest can hold.
  uint32_t Count(size_t each) {
    const uint32_t n = Get<uint32_t>();
    // Checked before the caller resizes, so a damaged count cannot ask for huge memory. With 40
    // bytes left and 16 a record, 2 fit and a count of 3 gives 0. Dividing avoids the overflow
    // that multiplying n could bring.
    if (size_t(end_ - at_) / each < n) ok_ = false;
    return ok_ ? n : 0;
  }

 private:
  const char* at_;
  const char* end_;
  bool ok_ = true;
};

void GetPiece(Reader& in, StreetPiece& piece) {
  piece.box.southWest = in.Point();
  piece.box.northEast = in.Point();
  piece.points.resize(in.Count(2 * sizeof(double)));
  for (LonLat& p : piece.points) p = in.Point();
  if (in.Get<uint8_t>() == 0) return;
  auto ranges = std::make_unique<AddressPiece>();
  for (PieceSide& side : ranges->sides) {
    side.parity = Parity(in.Get<uint8_t>());
    side.first = in.Get<uint32_t>();
    side.last = in.Get<uint32_t>();
    side.letterPrefix = in.Text();
    side.letters = in.Get<uint8_t>() != 0;
    // Four bytes is only a lower bound for a house, the length of its text; the reads below catch
    // a record that ends sooner.
    side.houses.resize(in.Count(sizeof(uint32_t)));
    for (HouseOnSegment& house : side.houses) {
      house.text = in.Text();
      house.number = in.Get<uint32_t>();
      house.fraction = in.Get<double>();
      house.at = in.Point();
      house.interpolated = in.Get<uint8_t>() != 0;
    }
  }
  ranges->worstMetres = in.Get<double>();
  piece.ranges = std::move(ranges);
}

}  // namespace

PieceSpool::PieceSpool(const std::filesystem::path& folder) : folder_(folder.empty() ? "." : folder) {
  errno = 0;
  fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    // A file system without unnamed files: a named one, removed at once.
    std::string name = (folder_ / "pieces.XXXXXX").string();
    fd_ = ::mkstemp(name.data());
    // mkstemp has put the real name into the string, and the unlinked file lives on until its
    // descriptor is closed.
    if (fd_ >= 0) ::unlink(name.c_str());
  }
  if (fd_ < 0) CannotWrite();
}

PieceSpool::~PieceSpool() {
  if (fd_ >= 0) ::close(fd_);
}

void PieceSpool::CannotWrite() const {
  throw Refused{"cannot write the street pieces' spool in " + folder_.string() +
                    (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()),
                true};
}

void PieceSpool::Flush() {
  for (size_t done = 0; done < chunk_.size();) {
    // A write that returns 0 sets no errno; clearing it keeps an older error out of the message.
    errno = 0;
    const ssize_t n = ::pwrite(fd_, chunk_.data() + done, chunk_.size() - done, off_t(written_ + done));
    if (n <= 0) CannotWrite();
    done += size_t(n);
  }
  written_ += chunk_.size();
  chunk_.clear();
}

void PieceSpool::Add(StreetPiece& piece) {
  if (offsets_.empty()) offsets_.push_back(0);
  PutPiece(chunk_, piece);
  // The end of this piece counted from the start of the file, whether or not its chunk is written
  // yet; it is also the next piece's start, hence the leading 0.
  offsets_.push_back(written_ + chunk_.size());
  streets_.push_back(piece.street);
  // Swapping with an empty vector frees the memory, which clear() would keep.
  std::vector<LonLat>().swap(piece.points);
  piece.ranges.reset();
  if (chunk_.size() >= kChunkBytes) Flush();
}

void PieceSpool::Finish() {
  Flush();
  std::string().swap(chunk_);
  offsets_.shrink_to_fit();
  streets_.shrink_to_fit();
}

void PieceSpool::Put(StreetPieces& pieces) {
  offsets_.reserve(offsets_.size() + pieces.size() + 1);
  streets_.reserve(streets_.size() + pieces.size());
  // Each piece is let go once written, so that the pieces do not stand
  // twice, in memory and in the chunk.
  for (; !pieces.empty(); pieces.pop_front()) Add(pieces.front());
  Finish();
  StreetPieces().swap(pieces);
}

StreetPieces PieceSpool::Get(const std::vector<size_t>& indexes) const {
  StreetPieces out;
  std::string chunk;
  for (size_t k = 0; k < indexes.size();) {
    // A run of pieces that lie one after another in the file, read at once.
    size_t end = k + 1;
    // Indexes 3, 4, 5, 9 give the runs 3 to 5 and 9, if the first fits the chunk size. A single
    // piece larger than that is still read whole, as the limit only stops a run from growing.
    while (end < indexes.size() && indexes[end] == indexes[end - 1] + 1 &&
           offsets_[indexes[end] + 1] - offsets_[indexes[k]] <= kChunkBytes)
      ++end;
    const uint64_t from = offsets_.at(indexes[k]), to = offsets_.at(indexes[end - 1] + 1);
    chunk.resize(size_t(to - from));
    for (size_t done = 0; done < chunk.size();) {
      // pread takes its own offset and leaves the shared file position alone, so threads using one
      // descriptor do not disturb each other.
      const ssize_t n = ::pread(fd_, chunk.data() + done, chunk.size() - done, off_t(from + done));
      if (n <= 0) Refuse("the street pieces' spool in " + folder_.string() + " cannot be read back");
      done += size_t(n);
    }
    for (size_t j = k; j < end; ++j) {
      StreetPiece& piece = out.emplace_back();
      piece.street = streets_[indexes[j]];
      const uint64_t at = offsets_[indexes[j]] - from;
      Reader in(chunk.data() + at, size_t(offsets_[indexes[j] + 1] - offsets_[indexes[j]]));
      GetPiece(in, piece);
      if (!in.Whole()) Refuse("the street pieces' spool in " + folder_.string() + " holds a damaged piece");
    }
    k = end;
  }
  return out;
}

DetailContent WithPiecesOf(const DetailContent& content, const std::vector<size_t>& drawn) {
  DetailContent local = content;
  const auto renumber = [&drawn](std::vector<size_t>& list) {
    // With drawn 4, 7, 9, piece 7 becomes 1. Each number must be in drawn, as lower_bound would
    // otherwise give the place of the next larger one.
    for (size_t& i : list) i = size_t(std::lower_bound(drawn.begin(), drawn.end(), i) - drawn.begin());
  };
  renumber(local.pieces);
  renumber(local.nearby.pieces);
  return local;
}

}  // namespace ostrel::desktop::mapbuild
