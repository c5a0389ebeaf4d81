// A progress bar on stderr for long jobs, drawn only when stderr is a
// terminal and the job has at least kLongJob units (records or bytes), and
// redrawn only when the shown percentage changes:
//
//   import  [##########..........]  50%  500000 records
#ifndef Q9_TOOLS_Q9DOS_PROGRESS_BAR_H_
#define Q9_TOOLS_Q9DOS_PROGRESS_BAR_H_

#include <cstdint>
#include <string>

namespace q9dos {

class ProgressBar {
 public:
  static constexpr uint64_t kLongJob = 50000;

  // `total` units make 100%; `shown` counts what the line reports ("records").
  ProgressBar(std::string label, uint64_t total);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // `done` units of the total, and `count` of what the line reports.
  void Update(uint64_t done, uint64_t count);
  // Draws 100% and ends the line.
  void Finish(uint64_t count);

 private:
  void Draw(int percent, uint64_t count);

  std::string label_;
  uint64_t total_;
  bool active_;
  int shown_percent_ = -1;
  uint64_t count_shown_ = 0;
};

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_PROGRESS_BAR_H_
