// Placeholder until the platform's file services land: every call fails.
#include "host/host_errors.h"
#include "runtime/file_services_table.h"

namespace {
int Win32Unsupported() { return kErrNotSupported; }
template <typename... A>
int Fail(A...) { return Win32Unsupported(); }
const FileServices kWin32Services = {
    sizeof(FileServices), Fail, Fail, Fail, Fail, Fail, Fail, Fail,
    Fail, Fail, Fail, Fail, Fail, Fail};
}  // namespace

const FileServices* PlatformFileServices() { return &kWin32Services; }
