/*
 * Joins equal runs of neighbouring rows into rectangles. addRow matches a row's runs against
 * open_, gathers those that reach this row in next_, and moves the rest to done_, which finish
 * hands out.
 */
#include "fill_runs.h"

namespace fw {

void FillRuns::closeOpen() {
  done_.insert(done_.end(), open_.begin(), open_.end());
  open_.clear();
}

bool FillRuns::addRow(int y, const std::uint8_t* row, int first, int end, int maxRuns) {
  if (finished_) {
    done_.clear();
    finished_ = false;
  }
  if (first >= end) return true;
  int runs = 1;
  for (int x = first + 1; x < end; ++x) runs += row[x] != row[x - 1] ? 1 : 0;
  // Counted before the open rectangles are touched, so a refused row leaves them as they were; the
  // gap in y closes them at the next row taken.
  if (runs > maxRuns) return false;

  if (y != lastRow_ + 1) closeOpen();
  next_.clear();
  std::size_t above = 0;
  for (int left = first; left < end;) {
    const std::uint8_t colour = row[left];
    int right = left + 1;
    while (right < end && row[right] == colour) ++right;
    // The rectangles above that end before this run can no longer grow.
    while (above < open_.size() && open_[above].left < left) done_.push_back(open_[above++]);
    // Both edges must match: under columns 2..4, a run over 2..5 starts a new rectangle.
    if (above < open_.size() && open_[above].left == left && open_[above].right == right &&
        open_[above].colour == colour) {
      FillRect taller = open_[above++];
      taller.bottom = y + 1;
      next_.push_back(taller);
    } else {
      next_.push_back({y, y + 1, left, right, colour});
    }
    left = right;
  }
  done_.insert(done_.end(), open_.begin() + static_cast<std::ptrdiff_t>(above), open_.end());
  open_.swap(next_);
  lastRow_ = y;
  return true;
}

// The returned list holds only until the next addRow or finish, which clears it.
const std::vector<FillRect>& FillRuns::finish() {
  if (finished_) done_.clear();
  closeOpen();
  lastRow_ = -2;
  finished_ = true;
  return done_;
}

}  // namespace fw
