/* Linkage of the host runtime library's services. The runtime is a shared
 * library (q9runx.dll, libq9runx.so); the driver and host programs import
 * it. Only what is marked Q9_RUNTIME_API leaves the library: on Windows as a
 * DLL export, elsewhere as a symbol of default visibility in a library
 * built with hidden visibility. */
#ifndef Q9DOS_EXPORT_H_
#define Q9DOS_EXPORT_H_

#if defined(_WIN32)
#if defined(Q9_BUILDING_RUNTIME)
#define Q9_RUNTIME_API __declspec(dllexport)
#else
#define Q9_RUNTIME_API __declspec(dllimport)
#endif
#else
#define Q9_RUNTIME_API __attribute__((visibility("default")))
#endif

#endif /* Q9DOS_EXPORT_H_ */
