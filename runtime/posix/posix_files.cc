// Placeholder until the platform's file services land: every call fails.
#include "host/host_errors.h"
#include "runtime/file_services_table.h"

namespace {
int PosixUnsupported() { return kErrNotSupported; }
template <typename... A>
int Fail(A...) { return PosixUnsupported(); }
const FileServices kPosixServices = {
    sizeof(FileServices), Fail, Fail, Fail, Fail, Fail, Fail, Fail,
    Fail, Fail, Fail, Fail, Fail, Fail};
}  // namespace

const FileServices* PlatformFileServices() { return &kPosixServices; }
