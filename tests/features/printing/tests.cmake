orvo_add_test(labelcontenttest features/printing/labelcontenttest.cpp)
orvo_add_test(labeldocumenttest features/printing/labeldocumenttest.cpp)
orvo_add_test(labelprinttest features/printing/labelprinttest.cpp)
# The label previews (PNG pictures of the printed PDFs) are kept with the walks' screenshots.
target_compile_definitions(labelprinttest PRIVATE ORVO_SHOTS_DIR="${CMAKE_BINARY_DIR}/e2e-shots")
orvo_add_test(modaldialogtest features/printing/modaldialogtest.cpp)
