// The signals that ask q9dos to stop (SIGINT, SIGTERM and, on POSIX,
// SIGHUP): while a StopSignals lives, they set a flag that a change of a
// file reads between records, so that it stops at a record boundary and
// puts the file back, instead of dying with part of it written.
//
// SIGXFSZ (a file-size limit reached) is ignored for the whole run, so
// that the limit fails a write with an error that is undone like any other.
#ifndef Q9_TOOLS_Q9DOS_STOP_SIGNALS_H_
#define Q9_TOOLS_Q9DOS_STOP_SIGNALS_H_

#include <atomic>

namespace q9dos {

// Called once at start-up.
void IgnoreFileSizeSignal();

class StopSignals {
 public:
  StopSignals();
  // Puts the earlier handlers back. A stop asked for after the change's
  // last record lets it end whole.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  const std::atomic<bool>* Flag() const;
};

}  // namespace q9dos

#endif  // Q9_TOOLS_Q9DOS_STOP_SIGNALS_H_
