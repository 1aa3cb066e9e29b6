# Type-checks the Windows side of the platform seams with the MinGW-w64 cross compiler:
# 1. each pure Win32 source (src/core/platform/win32) on its own, as plain C++20 with every warning an
#    error, once as the Qt build on Windows compiles it (UNICODE, lean <windows.h>) and once without;
# 2. those sources linked with a caller of every function against the system libraries the program
#    names in src/core/platform/sources.cmake;
# 3. every other source with a Q_OS_WIN branch, against this machine's Qt headers (the cross compiler
#    defines _WIN32, so Qt's headers take their Windows branches and so does our code). That checks
#    types and names, not what a Windows build of Qt itself differs in.
#
# cmake -DSOURCE_DIR=<repository> -DBINARY_DIR=<folder for the output>
#       -DQT_INCLUDES=<include folders of Qt and QCoro, separated by |> -P win32crosscheck.cmake
# Prints "skipped: ..." and succeeds when the cross compiler is not installed.

find_program(MINGW_CXX NAMES x86_64-w64-mingw32-g++ x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++-win32)
if(NOT MINGW_CXX)
    message("skipped: no MinGW-w64 cross compiler (Debian package g++-mingw-w64-x86-64)")
    return()
endif()

file(GLOB sources "${SOURCE_DIR}/src/core/platform/win32/*.cpp")
if(NOT sources)
    message(FATAL_ERROR "no Win32 sources under ${SOURCE_DIR}/src/core/platform/win32")
endif()

set(flags -std=c++20 -Wall -Wextra -Wpedantic -Werror "-I${SOURCE_DIR}/src")
set(variants "plain" "-DUNICODE|-D_UNICODE|-DWIN32_LEAN_AND_MEAN|-DNOMINMAX")

file(MAKE_DIRECTORY "${BINARY_DIR}")
set(failed FALSE)
foreach(variant IN LISTS variants)
    if(variant STREQUAL "plain")
        set(defines)
    else()
        string(REPLACE "|" ";" defines "${variant}")
    endif()
    foreach(source IN LISTS sources)
        execute_process(
            COMMAND "${MINGW_CXX}" ${flags} ${defines} -fsyntax-only "${source}"
            RESULT_VARIABLE result
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)
        get_filename_component(name "${source}" NAME)
        if(result EQUAL 0)
            message("ok: ${name} ${defines}")
        else()
            message("FAILED: ${name} ${defines}\n${output}")
            set(failed TRUE)
        endif()
    endforeach()
endforeach()

execute_process(
    COMMAND "${MINGW_CXX}" ${flags} -DUNICODE -D_UNICODE
            "${SOURCE_DIR}/tests/core/platform/win32linkcheck.cpp" ${sources}
            -o "${BINARY_DIR}/win32linkcheck.exe"
            -lwinspool -lshell32 -lole32 -luuid -luser32
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(result EQUAL 0)
    message("ok: linked win32linkcheck.exe")
else()
    message("FAILED: linking\n${output}")
    set(failed TRUE)
endif()

# 3. The Qt side.
string(REPLACE "|" ";" qt_includes "${QT_INCLUDES}")
list(REMOVE_DUPLICATES qt_includes)
# The host's own C library headers and Qt's host mkspec must not shadow the cross compiler's.
list(FILTER qt_includes EXCLUDE REGEX "^/usr(/local)?/include/?$|/mkspecs/")
set(qt_flags -std=c++20 -Wall -Wextra -Wpedantic -Werror
    # Qt's own headers are the Linux ones: their export macros disagree with a Windows compiler.
    -Wno-attributes
    -DUNICODE -D_UNICODE -DQT_NO_KEYWORDS -DQT_NO_CAST_FROM_ASCII -DQT_NO_URL_CAST_FROM_STRING
    "-DORVO_VERSION=\"0\"" "-DORVO_BUILD_NUMBER=\"0\"" "-DORVO_MAKER_SITE=\"https://example.com\""
    "-I${SOURCE_DIR}/src")
foreach(include IN LISTS qt_includes)
    list(APPEND qt_flags -isystem "${include}")
endforeach()
file(GLOB_RECURSE candidates "${SOURCE_DIR}/src/*.cpp")
set(qt_sources)
foreach(source IN LISTS candidates)
    if(source MATCHES "/core/platform/win32/")
        continue()
    endif()
    file(STRINGS "${source}" windows_lines REGEX "Q_OS_WIN")
    if(windows_lines)
        list(APPEND qt_sources "${source}")
    endif()
endforeach()
if(NOT qt_sources)
    message(FATAL_ERROR "no source with a Q_OS_WIN branch under ${SOURCE_DIR}/src")
endif()
foreach(source IN LISTS qt_sources)
    get_filename_component(folder "${source}" DIRECTORY)
    execute_process(
        COMMAND "${MINGW_CXX}" ${qt_flags} "-I${folder}" -fsyntax-only "${source}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
    if(result EQUAL 0)
        message("ok: ${name} against the Qt headers")
    else()
        message("FAILED: ${name} against the Qt headers\n${output}")
        set(failed TRUE)
    endif()
endforeach()

if(failed)
    message(FATAL_ERROR "the Win32 sources do not build with ${MINGW_CXX}")
endif()
