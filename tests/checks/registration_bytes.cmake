# The 32-bit Windows driver library is built but not run, so its registration
# record is read out of the DLL with objdump and compared byte for byte with
# the record a host expects: 176 bytes whose entry address is the DLL's own
# export DOS, followed elsewhere by the 56 bytes of the operation and field
# type lists. Other targets compare the record at run time (frame_tests).
# Run by CTest on the build machine: cmake -DBIN=... -DWIN32_TARGET=...
# -DOBJDUMP=... -P registration_bytes.cmake

set(CHECK_NAME "registration record check")
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/check_tools.cmake)

# `count` bytes of `dll` from virtual address `address`, as lower-case hex.
function(read_bytes output dll address count)
  math(EXPR stop "${address} + ${count}")
  run_tool(dump ${OBJDUMP} -s --start-address=${address}
           --stop-address=${stop} ${dll})
  string(REPLACE "\n" ";" lines "${dump}")
  set(hex "")
  foreach(line ${lines})
    # " 706e5480 444f5300 00000000 00000000 00000000  DOS............."
    if(line MATCHES "^ [0-9a-f]+ ")
      string(LENGTH "${CMAKE_MATCH_0}" start)
      string(SUBSTRING "${line}" ${start} 35 words)
      string(REPLACE " " "" words "${words}")
      string(APPEND hex "${words}")
    endif()
  endforeach()
  string(LENGTH "${hex}" length)
  math(EXPR wanted "2 * ${count}")
  if(NOT length EQUAL wanted)
    fail("read ${length} hex digits at ${address}, expected ${wanted}")
  endif()
  set(${output} "${hex}" PARENT_SCOPE)
endfunction()

# The little-endian 32-bit value at byte `offset` of `hex`.
function(u32_at output hex offset)
  math(EXPR at "2 * ${offset}")
  string(SUBSTRING "${hex}" ${at} 8 le)
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" be "${le}")
  math(EXPR value "0x${be}" OUTPUT_FORMAT DECIMAL)
  set(${output} ${value} PARENT_SCOPE)
endfunction()

if(NOT WIN32_TARGET)
  message(STATUS "registration record check: compared at run time here")
  return()
endif()
set(dll ${BIN}/Q9DOSX.dll)
if(NOT EXISTS ${dll})
  fail("${dll} was not built")
endif()
run_tool(headers ${OBJDUMP} -p ${dll})
if(NOT headers MATCHES "file format pei-i386")
  message(STATUS "registration record check: 64-bit, compared at run time")
  return()
endif()
if(NOT headers MATCHES "\nImageBase[ \t]+([0-9a-fA-F]+)")
  fail("no image base in ${dll}")
endif()
math(EXPR image_base "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)
# Ordinal 1 is Dos$DrvReg, ordinal 2 DOS (the export check makes sure).
if(NOT headers MATCHES "\\+base\\[ *1\\] ([0-9a-fA-F]+) Export RVA")
  fail("no export with ordinal 1")
endif()
math(EXPR record "${image_base} + 0x${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)
if(NOT headers MATCHES "\\+base\\[ *2\\] ([0-9a-fA-F]+) Export RVA")
  fail("no export with ordinal 2")
endif()
math(EXPR entry "${image_base} + 0x${CMAKE_MATCH_1}" OUTPUT_FORMAT DECIMAL)

read_bytes(bytes ${dll} ${record} 176)
u32_at(entry_field "${bytes}" 106)
if(NOT entry_field EQUAL entry)
  fail("entry address is ${entry_field}, DOS is at ${entry}")
endif()
u32_at(lists "${bytes}" 170)

# The record with both addresses blanked: driver name, library name,
# copyright, description, entry, flags, byte table, the sizes of FieldInfo
# (49), Drv_KCB (33), MemoEntry (24) and Drv_FCB (146), lists, padding.
string(SUBSTRING "${bytes}" 0 212 head)
string(SUBSTRING "${bytes}" 220 120 middle)
string(SUBSTRING "${bytes}" 348 4 tail)
set(actual "${head}........${middle}........${tail}")
string(CONCAT expected
  "444f530000000000000000000000000000000000005139444f532e444c4c0000"
  "0000436f707972696768742028632920746865207139646f7320646576656c6f"
  "7065727300000000000000446f732046696c652044726976657220312e300000"
  "00000000000000000000........0100800000fffffeffffffffff0000feff00"
  "00ffff0000ff0000000000000000310000002100000018000000920000000000"
  "00000000000000000000........0000")
if(NOT actual STREQUAL expected)
  fail("record bytes differ\n  got      ${actual}\n  expected ${expected}")
endif()

read_bytes(list_bytes ${dll} ${lists} 56)
string(CONCAT expected_lists
  "240133043b340e07090a0d1d3510481415171819" "1b3d1f1e363720422526" "3f3c"
  "292b473032" "120102030405060708090a0b0d0e1213141618")
if(NOT list_bytes STREQUAL expected_lists)
  fail("lists differ\n  got      ${list_bytes}\n  expected ${expected_lists}")
endif()
message(STATUS "registration record check: 176 bytes and 56 bytes of lists as expected")
