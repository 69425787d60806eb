/*
 * Guards one shared solution and a generation number with the atomic section, so that results
 * worked out for an old target are refused. PublishNavSolution enters the section again through
 * SetNavSolution, so it must nest.
 */
#include "navigation/guidance/nav_solution.h"

#include "frame/base/atomic_section.h"

namespace ostrel {
namespace {

NavSolution solution{};
uint32_t targetGeneration = 0;  // read and changed inside the atomic section

}  // namespace

void SetNavSolution(const NavSolution& record) {
  AtomicSection atomic;
  solution = record;
  solution.valid = 1;
}

bool PublishNavSolution(const NavSolution& record, uint32_t generation) {
  AtomicSection atomic;
  // An update that read generation 7 is refused once a target change has made it 8.
  if (generation != targetGeneration) return false;
  SetNavSolution(record);
  return true;
}

uint8_t GetNavSolution(NavSolution& record) {
  AtomicSection atomic;
  record = solution;
  return record.valid;
}

void InvalidateNavSolution() {
  AtomicSection atomic;
  ++targetGeneration;
  solution.valid = 0;
}

uint32_t NavTargetGeneration() {
  AtomicSection atomic;
  return targetGeneration;
}

void ResetNavSolution() {
  AtomicSection atomic;
  solution = NavSolution{};
  // Keeps an update already under way from filling the cleared record.
  ++targetGeneration;
}

}  // namespace ostrel
