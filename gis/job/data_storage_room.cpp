#include "gis/job/data_storage_room.h"

#include <chrono>
#include <mutex>

#include "frame/device/data_storage_root.h"
#include "frame/storage/storage_files.h"
#include "frame/storage/storage_space.h"
#include "gis/job/record_memory.h"

namespace ostrel {
namespace {

constexpr std::chrono::milliseconds kFreeFigureAge{1000};

struct FreeFigure {
  bool valid = false;
  int root = -1;
  uint32_t freeBytes = 0;
  std::chrono::steady_clock::time_point asked;
};

// The figure and its lock. While it is held only the medium and the open
// streams are asked (their own locks); nothing that takes it is called with
// one of those held.
std::mutex& FigureMutex() {
  static std::mutex m;
  return m;
}

FreeFigure& Figure() {
  static FreeFigure figure;
  return figure;
}

}  // namespace

uint64_t DataStorageRoomToKeep(uint64_t more) {
  return uint64_t(kDataStorageReserve) + uint64_t(RecordMemoryCounter()) + more;
}

uint32_t DataStorageFreeBytes(bool fresh) {
  const int root = GetStorageRoot();  // may raise an alarm: outside the figure's lock
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(FigureMutex());
  FreeFigure& figure = Figure();
  if (fresh || !figure.valid || figure.root != root || now - figure.asked >= kFreeFigureAge) {
    // What the streams still hold is written (and counted off the figure
    // when it was), but not yet on the medium: counted first, so that bytes
    // reaching the medium in between are counted twice rather than never.
    const uint64_t held = StorageBytesHeldBack();
    uint32_t firstSize = 0, secondSize = 0;
    QueryStorageSpace(root, firstSize, secondSize, figure.freeBytes);
    figure.freeBytes = held < figure.freeBytes ? uint32_t(figure.freeBytes - held) : 0;
    figure.valid = true;
    figure.root = root;
    figure.asked = now;
  }
  return figure.freeBytes;
}

void NoteDataStorageWritten(size_t bytes) {
  std::lock_guard lock(FigureMutex());
  FreeFigure& figure = Figure();
  figure.freeBytes = bytes < figure.freeBytes ? uint32_t(figure.freeBytes - bytes) : 0;
}

void ForgetDataStorageFreeBytes() {
  std::lock_guard lock(FigureMutex());
  Figure().valid = false;
}

}  // namespace ostrel
