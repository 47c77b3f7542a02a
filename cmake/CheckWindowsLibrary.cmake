# Checks a Windows plug-in library as a host and a bare Windows system see it: its
# file format, that it imports nothing but the system's own DLLs (everything else
# is linked in statically), and that it exports exactly the entry points given.
#
# cmake -DLIBRARY=Quorvane64.dll -DOBJDUMP=<objdump> -DFORMAT=pei-x86-64
#       -DEXPORTS=VSTPluginMain -P CheckWindowsLibrary.cmake
cmake_minimum_required(VERSION 3.25)

set(SYSTEM_DLLS
    advapi32 comctl32 comdlg32 crypt32 d2d1 dwmapi dwrite dxgi gdi32 imm32 kernel32
    msvcrt ole32 oleaut32 opengl32 rpcrt4 setupapi shell32 shlwapi user32 uxtheme
    version wininet winmm ws2_32 wsock32)

execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE DUMP RESULT_VARIABLE RESULT)

if(NOT RESULT EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${LIBRARY}")
endif()

if(NOT DUMP MATCHES "file format ${FORMAT}\n")
    string(REGEX MATCH "file format [^\n]*" ACTUAL_FORMAT "${DUMP}")
    message(FATAL_ERROR "${LIBRARY}: ${ACTUAL_FORMAT}, not ${FORMAT}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" IMPORT_LINES "${DUMP}")

foreach(line IN LISTS IMPORT_LINES)
    string(REGEX REPLACE "DLL Name: (.+)\\.[dD][lL][lL]$" "\\1" DLL "${line}")
    string(TOLOWER "${DLL}" DLL)

    if(NOT DLL IN_LIST SYSTEM_DLLS)
        message(FATAL_ERROR "${LIBRARY} imports ${line}, which is not a Windows system DLL")
    endif()
endforeach()

# The export names follow the name pointer table's heading, one "[ n] name" a line.
# (Brackets would group list elements, so the names are cut out of the lines.)
set(ACTUAL_EXPORTS "")

if(DUMP MATCHES "\\[Ordinal/Name Pointer\\] Table\n((\t\\[ *[0-9]+\\] [^\n]+\n)+)")
    string(REGEX REPLACE "\t\\[ *[0-9]+\\] ([^\n]+)\n" "\\1;" ACTUAL_EXPORTS "${CMAKE_MATCH_1}")
    list(REMOVE_ITEM ACTUAL_EXPORTS "")
endif()

if(NOT ACTUAL_EXPORTS STREQUAL EXPORTS)
    message(FATAL_ERROR "${LIBRARY} exports \"${ACTUAL_EXPORTS}\", not \"${EXPORTS}\"")
endif()

message(STATUS "${LIBRARY}: ${FORMAT}, system imports only, exports ${EXPORTS}")
