# CMake toolchain file for building Windows x64 programs against the Qt 6.8.2 in this folder:
#   cmake -G Ninja -S <src> -B <build> -DCMAKE_TOOLCHAIN_FILE=<this folder>/toolchain.cmake
# Every path is taken relative to this file, so the folder works wherever it is unpacked.
#   cmake/mingw-w64-x86_64-posix.cmake  the compilers (Debian's MinGW-w64, posix threads, on PATH)
#   host/    Qt 6.8.2 tools for Linux x86_64 (moc, rcc, uic, qsb, qmlcachegen, ...): QT_HOST_PATH
#   target/  Qt 6.8.2 for x86_64-w64-mingw32 and the static QCoro, simdjson and qrcodegen
get_filename_component(ORVO_WINDOWS_TOOLCHAIN_DIR "${CMAKE_CURRENT_LIST_DIR}" ABSOLUTE)

set(QT_CHAINLOAD_TOOLCHAIN_FILE "${ORVO_WINDOWS_TOOLCHAIN_DIR}/cmake/mingw-w64-x86_64-posix.cmake")
set(QT_HOST_PATH "${ORVO_WINDOWS_TOOLCHAIN_DIR}/host")
set(QT_HOST_PATH_CMAKE_DIR "${ORVO_WINDOWS_TOOLCHAIN_DIR}/host/lib/cmake")

# Qt's own toolchain file: loads the compilers above, puts target/ in CMAKE_FIND_ROOT_PATH and
# target/lib/cmake in CMAKE_PREFIX_PATH, and hands its variables on to try_compile.
include("${ORVO_WINDOWS_TOOLCHAIN_DIR}/target/lib/cmake/Qt6/qt.toolchain.cmake")
