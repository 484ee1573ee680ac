/*
 * Turns the repeat signs, volta brackets and jumps of a score's bars into the order in which they
 * are played. One walk appends each bar it plays and tracks the current section's start, the pass
 * through it and whether a jump was taken. A repeat without volta brackets stays a range over the
 * played bars; one with brackets is written out by going back. After a jump, repeats are no longer
 * followed, and fine and to-coda signs begin to count.
 */
#include "playing_order.h"

#include <algorithm>
#include <set>

namespace fw::import {

namespace {

// More bars than any score plays: a loop of jumps ends here.
constexpr std::size_t kMostPlayedBars = 100000;

class OrderWalk {
 public:
  explicit OrderWalk(const std::vector<BarSigns>& bars) : bars_(bars) {}

  PlayingOrder walk() {
    const int count = static_cast<int>(bars_.size());
    int bar = 0;
    bool cameBack = false;
    while (bar < count) {
      if (order_.bars.size() > kMostPlayedBars) {
        order_.error = "its repeats and jumps never come to an end";
        return order_;
      }
      const BarSigns& signs = at(bar);
      // Coming back to a section's start must not reset the pass, or its first ending would be
      // played again and again up to the limit.
      if (signs.forwardRepeat && !cameBack) {
        sectionStart_ = bar;
        pass_ = 1;
      }
      cameBack = false;
      // With a first ending in bar 1 that leads back and a second in bar 2, the walk plays 0, 1,
      // 0, 2.
      if (!signs.endingStart.empty() && !playsEnding(bar)) {
        bar = endingEnd(bar) + 1;
        continue;
      }
      if (bar == sectionStart_) sectionStartPlaced_ = static_cast<int>(order_.bars.size());
      order_.bars.push_back(bar);
      if (jumped_ && signs.fine) break;
      if (jumped_ && signs.toCoda) {
        if (const int coda = codaAfter(bar, *signs.toCoda); coda >= 0) {
          bar = coda;
          continue;
        }
      }
      // A bracket that closes without leading back ends the section, so later brackets count their
      // passes from 1.
      if (signs.endingStop && !signs.backwardRepeat) startSectionAfter(bar);
      if (signs.backwardRepeat && !jumped_) {
        if (isPlainRepeat(bar)) {
          order_.repeats.push_back(
              {sectionStartPlaced_, static_cast<int>(order_.bars.size()) - 1, signs.times});
          startSectionAfter(bar);
        } else if (pass_ < signs.times) {
          ++pass_;
          bar = sectionStart_;
          cameBack = true;
          continue;
        } else {
          startSectionAfter(bar);
        }
      }
      if (signs.daCapo && takeJump(bar)) {
        bar = 0;
        startSection(0);
        continue;
      }
      if (signs.dalSegno) {
        const int segno = segnoNamed(*signs.dalSegno);
        // The segno is checked first, so a sign without a target does not count as a jump taken.
        if (segno >= 0 && takeJump(bar)) {
          bar = segno;
          startSection(segno);
          continue;
        }
      }
      ++bar;
    }
    return order_;
  }

 private:
  const BarSigns& at(int bar) const { return bars_[static_cast<std::size_t>(bar)]; }

  void startSection(int bar) {
    sectionStart_ = bar;
    pass_ = 1;
  }
  void startSectionAfter(int bar) { startSection(bar + 1); }

  // Each jump sign is followed once.
  bool takeJump(int bar) {
    // Kept by bar, so a bar with both jump signs jumps once.
    if (!jumpsTaken_.insert(bar).second) return false;
    jumped_ = true;
    return true;
  }

  // The last bar of the volta bracket that starts at `bar`.
  int endingEnd(int bar) const {
    for (int b = bar; b < static_cast<int>(bars_.size()); ++b)
      if (at(b).endingStop || at(b).backwardRepeat) return b;
    // A bracket with no end counts as its first bar alone.
    return bar;
  }

  bool endingLeadsBack(int bar) const {
    const int last = endingEnd(bar);
    for (int b = bar; b <= last; ++b)
      if (at(b).backwardRepeat) return true;
    return false;
  }

  bool playsEnding(int bar) const {
    // Pass numbers no longer apply after a jump: endings that lead back are skipped, the one that
    // goes on is played.
    if (jumped_) return !endingLeadsBack(bar);
    const std::vector<int>& passes = at(bar).endingStart;
    return std::find(passes.begin(), passes.end(), pass_) != passes.end();
  }

  // A repeat the song can keep: no volta bracket inside it or right after it.
  bool isPlainRepeat(int bar) const {
    for (int b = sectionStart_; b <= bar; ++b)
      if (!at(b).endingStart.empty()) return false;
    return bar + 1 >= static_cast<int>(bars_.size()) || at(bar + 1).endingStart.empty();
  }

  // The segno of that name, or the first one when the jump names none that exists.
  int segnoNamed(const std::string& name) const {
    int first = -1;
    for (int b = 0; b < static_cast<int>(bars_.size()); ++b) {
      if (!at(b).segno) continue;
      if (*at(b).segno == name) return b;
      if (first < 0) first = b;
    }
    return first;
  }

  int codaAfter(int bar, const std::string& name) const {
    int first = -1;
    // Starts after the bar, so the way to the coda is always forward.
    for (int b = bar + 1; b < static_cast<int>(bars_.size()); ++b) {
      if (!at(b).coda) continue;
      if (*at(b).coda == name) return b;
      if (first < 0) first = b;
    }
    return first;
  }

  const std::vector<BarSigns>& bars_;
  PlayingOrder order_;
  int sectionStart_ = 0;
  // The section start's place among the played bars, which differs from its bar number once bars
  // were repeated or skipped.
  int sectionStartPlaced_ = 0;
  int pass_ = 1;
  bool jumped_ = false;
  std::set<int> jumpsTaken_;
};

}  // namespace

PlayingOrder playingOrder(const std::vector<BarSigns>& bars) {
  return OrderWalk(bars).walk();
}

}  // namespace fw::import
