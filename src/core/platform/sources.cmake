list(APPEND orvo_sources
    core/platform/platformfacts.h core/platform/platformfacts.cpp
    core/platform/nativewindow.h core/platform/nativewindow.cpp
    core/platform/memorytuning.h core/platform/memorytuning.cpp
    core/platform/graphicsprobe.h core/platform/graphicsprobe.cpp
)
# The calls into Windows itself: plain C++ without Qt, built on Windows only (elsewhere
# tests/core/platform type-checks them with the MinGW-w64 cross compiler). The libraries: winspool
# (GetDefaultPrinterW), shell32, ole32 and uuid (SHGetKnownFolderPath, CoTaskMemFree, FOLDERID_Documents),
# user32 (the window's foreground).
if(WIN32)
    list(APPEND orvo_sources
        core/platform/win32/win32api.h
        core/platform/win32/win32errors.cpp
        core/platform/win32/win32printer.cpp
        core/platform/win32/win32environment.cpp
        core/platform/win32/win32folders.cpp
        core/platform/win32/win32foreground.cpp
    )
    target_link_libraries(${orvo_target} PRIVATE winspool shell32 ole32 uuid user32)
endif()
