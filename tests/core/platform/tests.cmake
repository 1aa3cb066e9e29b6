# The Windows side of the platform seams is built only on Windows; elsewhere the MinGW-w64 cross
# compiler checks that it compiles and links (skipped when that compiler is not installed).
if(NOT WIN32)
    set(win32_include_dirs)
    foreach(target IN ITEMS Qt6::Core Qt6::Gui Qt6::Network Qt6::Widgets Qt6::PrintSupport Qt6::Qml Qt6::Quick
                            QCoro6::Core QCoro6::Network QCoro6::Qml)
        list(APPEND win32_include_dirs "$<JOIN:$<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>,|>")
    endforeach()
    list(JOIN win32_include_dirs "|" win32_include_dirs)
    add_test(NAME win32crosscheck
             COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                     -DBINARY_DIR=${CMAKE_CURRENT_BINARY_DIR}/win32crosscheck
                     "-DQT_INCLUDES=${win32_include_dirs}"
                     -P ${CMAKE_CURRENT_LIST_DIR}/win32crosscheck.cmake)
    set_tests_properties(win32crosscheck PROPERTIES SKIP_REGULAR_EXPRESSION "skipped: no MinGW-w64" TIMEOUT 900)
endif()
