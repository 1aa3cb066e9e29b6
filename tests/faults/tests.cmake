orvo_add_test(faulttabletest faults/faulttabletest.cpp)
# The table of outcomes lands beside the build's other reports, for the close notes of a release.
target_compile_definitions(faulttabletest PRIVATE ORVO_FAULT_TABLE_PATH="${CMAKE_BINARY_DIR}/fault-table.md")
