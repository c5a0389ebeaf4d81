# The host runtime library exports the host API and nothing else: the
# services that drivers import (C names, the class descriptor readers), the
# host API of include/q9dos/ in namespace q9dos (loading and calling a
# driver, the error state and texts, the service tables and hooks that swap
# and watch the runtime's services), and on POSIX the profile functions. No
# name of the runtime's internals, of the tests' file services and hooks
# (runtime/testing), of libinih, or of the C++ library's templates may leave
# it, on Linux (libq9runx.so, dynamic symbols) as on Windows (q9runx.dll,
# export table); a test hook fails the check even when an allow-list names
# it. The C library (libq9dos.so, q9dos.dll), where it is built, exports its
# q9dos_ functions only.
# Run by CTest on the build machine: cmake -DBIN=... -DWIN32_TARGET=...
# -DOBJDUMP=... [-DEXTRA_EXPORT=name] -P library_exports.cmake, where
# EXTRA_EXPORT has the check take the runtime as exporting one name more,
# allowed by the lists, for trying the check.

cmake_minimum_required(VERSION 3.25)
set(CHECK_NAME "library export check")
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/check_tools.cmake)

# What drivers and programs build on: each must be exported.
set(Q9_PUBLIC_EXPORTS
  # the host services of host/driver_services.h and host/file_services.h
  Qor$Alloc Qor$AllocZero Qor$Realloc Qor$Free Qor$clock Qor$PushString
  Qor$PopString Qor$PopTemp Qor$freestr Qor$StackHeap Qor$seterror
  Qor$SetErrorFile Qor$clearerror Qor$ThreadedFileOpen Qor$ThreadedFileClose
  Qor$activate_drv Qor$deactivate_drv Qor$getLogoutNumber Qor$CLEAR
  Qor$ANSITOOEMdesc Qor$OEMTOANSIdesc Qor$DELAY Qor$FREEqueue Qor$init
  __sysinit __systerm drv_check_state drv_update_state drv_ChkName
  drv_CopyOrRenameFile drv_GetTypeName drv_MakeCSTRING drv_NextDrvStr
  drv_Strup drv_TraceOp
  __OsOpenFile __OsCreateFile __OsCloseFile __OsReadFile __OsWriteFile
  __OsSeekFile __OsGetFilePos __OsGetFileLen __OsFileTruncate __OsCommitFile
  __OsLockFile __OsUnlockFile __OsDeleteFile
  # the class descriptor readers of host/class_descriptor.h
  q9dos::CLASS_DESCRIPTOR::FIELDNAME q9dos::CLASS_DESCRIPTOR::FIELDLABEL
  q9dos::class_descriptor::NFields q9dos::class_descriptor::FieldDesc
  q9dos::class_descriptor::~class_descriptor q9dos::ClassDesc::ClassDesc
  # q9dos/driver_library.hpp, q9dos/host_api.hpp, q9dos/opcodes.hpp
  q9dos::CallResult::Message q9dos::OpcodeByName q9dos::OpcodeName
  q9dos::RecordU32 q9dos::HostFile::HostFile q9dos::HostFile::~HostFile
  q9dos::HostFile::Call q9dos::HostFile::RecordBytes q9dos::HostFile::SetRecord
  q9dos::DriverLibrary::Load q9dos::DriverLibrary::Unload
  q9dos::DriverLibrary::~DriverLibrary
  q9dos::DriverLibrary::SupportedOperations q9dos::DriverLibrary::SupportedTypes
  # q9dos/host_errors.hpp
  q9dos::HostError q9dos::HostErrorFile q9dos::HostErrorMessage
  q9dos::DescribeHostError q9dos::LastOsFailure
  # q9dos/host_services.hpp
  q9dos::PlatformFileServices q9dos::CurrentFileServices q9dos::SetFileServices
  q9dos::SetMemoryServices q9dos::SetServiceHooks
)
# Allowed besides: every member of the exported classes (NAME::* allows
# every name that starts with NAME::), whatever the compiler emits for them.
set(Q9_MEMBER_EXPORTS
  q9dos::HostFile::* q9dos::DriverLibrary::*
  q9dos::CLASS_DESCRIPTOR::* q9dos::class_descriptor::* q9dos::ClassDesc::*
)
# Each platform's own, each required. On POSIX the driver imports
# GetProfileIntA and GetProfileStringA from the runtime, as on Windows it
# imports the system's (host/profile.h): they are services of the runtime
# there, not leftovers.
set(Q9_POSIX_EXPORTS GetProfileIntA GetProfileStringA q9dos::HostErrorFromErrno)
set(Q9_WIN32_EXPORTS q9dos::HostErrorFromWin32)
# The tests' hooks and file services (runtime/testing): they work through
# the runtime's service tables and hooks, and never belong in the shipped
# library, whatever the lists above say.
set(Q9_TEST_HOOKS
  q9dos::FailAllocation q9dos::ClearAllocationFault q9dos::AllocationFaultsFired
  q9dos::AllocationCount q9dos::OutstandingBlocks
  q9dos::OverrideStateCheck q9dos::ClearStateCheckOverride
  q9dos::BookkeepingLog q9dos::ClearBookkeepingLog
  q9dos::StartedModuleCount q9dos::ModuleInitCalls
  q9dos::StringStackDepth q9dos::ClearStringStack q9dos::TopStringMarkedHeap
  q9dos::PopStringResult q9dos::WatchServiceCalls
  q9dos::MemoryFiles::* q9dos::ScopedFileServices::* q9dos::FileServiceCounter::*
)

# The names a library exports, demangled, without parameters.
function(exported_names output library)
  if(WIN32_TARGET)
    run_tool(dump ${OBJDUMP} -p ${library})
    string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n(\t\\[ *[0-9]+\\] [^\n]+\n)*"
           table "${dump}")
    # Rows read "\t[  12] name"; brackets would split a CMake list oddly.
    string(FIND "${table}" "\n" header_end)
    math(EXPR header_end "${header_end} + 1")
    string(SUBSTRING "${table}" ${header_end} -1 table)
    string(REGEX REPLACE "\t\\[ *[0-9]+\\] " "" table "${table}")
    string(STRIP "${table}" table)
    string(REPLACE "\n" ";" raw "${table}")
  else()
    run_tool(symbols nm -D --defined-only --format=just-symbols ${library})
    string(STRIP "${symbols}" symbols)
    string(REPLACE "\n" ";" raw "${symbols}")
  endif()
  if(NOT raw)
    fail("${library} exports nothing")
  endif()
  run_tool(demangled c++filt ${raw})
  string(STRIP "${demangled}" demangled)
  # A demangled name may hold ';', which is CMake's list separator.
  string(REPLACE ";" "," demangled "${demangled}")
  string(REPLACE "\n" ";" demangled "${demangled}")
  set(names "")
  foreach(name ${demangled})
    string(REGEX REPLACE "\\(.*" "" name "${name}")
    string(REPLACE "[abi:cxx11]" "" name "${name}")
    list(APPEND names "${name}")
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${output} "${names}" PARENT_SCOPE)
endfunction()

# Whether `name` is one of `patterns`, or starts with a pattern NAME::*.
function(matches output name patterns)
  set(ok OFF)
  foreach(pattern ${patterns})
    if(pattern MATCHES "^(.*::)\\*$")
      string(LENGTH "${CMAKE_MATCH_1}" length)
      string(SUBSTRING "${name}" 0 ${length} head)
      if(head STREQUAL CMAKE_MATCH_1)
        set(ok ON)
      endif()
    elseif(name STREQUAL pattern)
      set(ok ON)
    endif()
  endforeach()
  set(${output} ${ok} PARENT_SCOPE)
endfunction()

function(check_runtime)
  if(WIN32_TARGET)
    set(library ${BIN}/q9runx.dll)
    set(platform ${Q9_WIN32_EXPORTS})
  else()
    set(library ${BIN}/libq9runx.so)
    set(platform ${Q9_POSIX_EXPORTS})
  endif()
  if(NOT EXISTS ${library})
    fail("${library} was not built")
  endif()
  exported_names(names ${library})
  set(required ${Q9_PUBLIC_EXPORTS} ${platform})
  set(patterns ${required} ${Q9_MEMBER_EXPORTS})
  if(DEFINED EXTRA_EXPORT)
    list(APPEND names "${EXTRA_EXPORT}")
    list(APPEND patterns "${EXTRA_EXPORT}")
  endif()
  set(hooks "")
  set(unexpected "")
  foreach(name ${names})
    matches(hook "${name}" "${Q9_TEST_HOOKS}")
    matches(ok "${name}" "${patterns}")
    if(hook)
      string(APPEND hooks "\n  ${name}")
    elseif(NOT ok OR name MATCHES "(^|[ <])(std|__gnu_cxx)::|^(typeinfo|vtable|VTT|guard variable) ")
      string(APPEND unexpected "\n  ${name}")
    endif()
  endforeach()
  if(hooks)
    fail("${library} exports test hooks, which belong in the test library \
(runtime/testing) and reach the runtime through its service tables and \
hooks:${hooks}")
  endif()
  if(unexpected)
    fail("${library} exports names it should keep inside:${unexpected}")
  endif()
  set(missing "")
  foreach(name ${required})
    if(NOT name IN_LIST names)
      string(APPEND missing " ${name}")
    endif()
  endforeach()
  if(missing)
    fail("${library} does not export:${missing}")
  endif()
  list(LENGTH names count)
  message(STATUS "${CHECK_NAME}: ${library}: ${count} names, all expected")
endfunction()

function(check_c_library)
  if(WIN32_TARGET)
    set(library ${BIN}/q9dos.dll)
  else()
    set(library ${BIN}/libq9dos.so)
  endif()
  if(NOT EXISTS ${library})
    message(STATUS "${CHECK_NAME}: no C library in ${BIN}, not checked")
    return()
  endif()
  exported_names(names ${library})
  set(unexpected "")
  foreach(name ${names})
    if(NOT name MATCHES "^q9dos_[a-z0-9_]+$")
      string(APPEND unexpected "\n  ${name}")
    endif()
  endforeach()
  if(unexpected)
    fail("${library} exports more than its q9dos_ functions:${unexpected}")
  endif()
  if(NOT "q9dos_version" IN_LIST names)
    fail("${library} does not export q9dos_version")
  endif()
  list(LENGTH names count)
  message(STATUS "${CHECK_NAME}: ${library}: ${count} q9dos_ functions")
endfunction()

check_runtime()
check_c_library()
