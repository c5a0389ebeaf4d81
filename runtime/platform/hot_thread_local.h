// Q9_HOT_THREAD_LOCAL marks a small per-thread variable that every driver
// call reads (error state, string stack depth).
//
// On ELF platforms it asks for the initial-exec model: one load relative to
// the thread pointer instead of a call through a TLS descriptor. That model
// needs the runtime's per-thread block in the static TLS area, which it is:
// the runtime is a dependency of every program that loads a driver (the
// driver loader lives in it), so it is loaded at start-up. Should it ever be
// loaded late with dlopen, its per-thread block (a few hundred bytes; large
// per-thread state lives in thread slots) fits the space the C library keeps
// free for such libraries. Elsewhere the mark does nothing.
#ifndef Q9_RUNTIME_PLATFORM_HOT_THREAD_LOCAL_H_
#define Q9_RUNTIME_PLATFORM_HOT_THREAD_LOCAL_H_

#if defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define Q9_HOT_THREAD_LOCAL __attribute__((tls_model("initial-exec")))
#else
#define Q9_HOT_THREAD_LOCAL
#endif

#endif  // Q9_RUNTIME_PLATFORM_HOT_THREAD_LOCAL_H_
