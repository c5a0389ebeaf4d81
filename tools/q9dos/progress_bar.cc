/*
 * Draws the bar that ProgressBar declares. The constructor decides once whether the bar is active
 * at all. Update redraws only when the whole percentage moves. Finish forces a last 100% line,
 * ends it and turns the bar off. The destructor ends a line left drawn when Finish was never
 * called. Each draw returns to the line's start with a carriage return and flushes stderr so it
 * shows at once.
 */
#include "tools/q9dos/progress_bar.h"

#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace q9dos {

namespace {

constexpr int kBarWidth = 30;

// Whether standard error is a terminal (a console on Windows, where the C
// runtime's isatty also says yes for the NUL device).
bool ErrorIsTerminal() {
#if defined(_WIN32)
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
#else
  return isatty(STDERR_FILENO) == 1;
#endif
}

}  // namespace

ProgressBar::ProgressBar(std::string label, uint64_t total)
    : label_(std::move(label)),
      total_(total),
      active_(total >= kLongJob && ErrorIsTerminal()) {}

ProgressBar::~ProgressBar() {
  if (active_ && shown_percent_ >= 0) fputc('\n', stderr);
}

void ProgressBar::Update(uint64_t done, uint64_t count) {
  if (!active_) return;
  // An active bar has total_ of at least kLongJob, so the division is never by zero; for example,
  // done 25000 of total 60000 gives 41.
  int percent = static_cast<int>(done >= total_ ? 100 : done * 100 / total_);
  if (percent != shown_percent_) Draw(percent, count);
}

void ProgressBar::Finish(uint64_t count) {
  if (!active_) return;
  if (shown_percent_ != 100 || count_shown_ != count) Draw(100, count);
  fputc('\n', stderr);
  active_ = false;
}

void ProgressBar::Draw(int percent, uint64_t count) {
  shown_percent_ = percent;
  count_shown_ = count;
  int filled = percent * kBarWidth / 100;
  fprintf(stderr, "\r%s  [%s%s]  %3d%%  %llu records", label_.c_str(),
          std::string(static_cast<size_t>(filled), '#').c_str(),
          std::string(static_cast<size_t>(kBarWidth - filled), '.').c_str(), percent,
          static_cast<unsigned long long>(count));
  fflush(stderr);
}

}  // namespace q9dos
