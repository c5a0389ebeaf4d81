// The hooks (q9dos/host_services.hpp: ServiceHooks) through which tests see
// what the driver asks of the runtime's stateful services: the bookkeeping
// log and the state check's override (bookkeeping_log.h), the module counts
// (module_counts.h) and the string stack (string_stack_watch.h). Each of
// those files puts the watch in force before main, so that it sees every
// call of the program from the first; the hooks it found in force, if any,
// are told of every call too.
#ifndef Q9_RUNTIME_TESTING_SERVICE_WATCH_H_
#define Q9_RUNTIME_TESTING_SERVICE_WATCH_H_

#include "q9dos/host_services.hpp"

namespace q9dos {

// Puts the watch's hooks in force, the first time only. Returns true.
bool WatchServiceCalls();

// Where the watch hands each call; defined by the files named above.
void NoteBookkeepingCall(const ServiceCall& call);
int32_t AnswerStateCheck(int32_t answer);
void NoteModuleCall(const ServiceCall& call);
void NoteStringCall(const ServiceCall& call);

}  // namespace q9dos

#endif  // Q9_RUNTIME_TESTING_SERVICE_WATCH_H_
