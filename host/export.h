// Linkage of the host runtime library's services. The runtime is a shared
// library (q9runx.dll, libq9runx.so); the driver and host programs import it.
#ifndef Q9_HOST_EXPORT_H_
#define Q9_HOST_EXPORT_H_

#if defined(_WIN32)
#if defined(Q9_BUILDING_RUNTIME)
#define Q9_RUNTIME_API __declspec(dllexport)
#else
#define Q9_RUNTIME_API __declspec(dllimport)
#endif
#else
#define Q9_RUNTIME_API __attribute__((visibility("default")))
#endif

#endif  // Q9_HOST_EXPORT_H_
