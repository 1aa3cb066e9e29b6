list(APPEND orvo_sources
    features/printing/labeloverrides.h
    features/printing/debugconsole.h features/printing/debugconsole.cpp
    features/printing/labelcontent.h features/printing/labelcontent.cpp
    features/printing/labeldocument.h features/printing/labeldocument.cpp
    features/printing/printingservice.h features/printing/printingservice.cpp
    features/printing/qtprintingservice.h features/printing/qtprintingservice.cpp
    features/printing/modaldialog.h features/printing/modaldialog.cpp
    features/printing/labelprint.h features/printing/labelprint.cpp
    features/printing/labelprinting.h features/printing/labelprinting.cpp
)
list(APPEND orvo_sources
    features/printing/labelfields.h features/printing/labelfields.cpp
    features/printing/printsettingscontroller.h features/printing/printsettingscontroller.cpp
    features/printing/labeleditor.h features/printing/labeleditor.cpp
)
list(APPEND orvo_qml_files
    features/printing/PrintSettingsDialog.qml
    features/printing/LabelEditorDialog.qml
)
list(APPEND orvo_type_dirs ${CMAKE_CURRENT_LIST_DIR})

# QR codes of the labels: Nayuki's qrcodegen (Debian: libqrcodegencpp-dev; on Windows vcpkg's port
# nayuki-qr-code-generator, which installs the same qrcodegen.hpp).
if(WIN32)
    find_package(unofficial-nayuki-qr-code-generator CONFIG REQUIRED)
    target_link_libraries(${orvo_target} PRIVATE unofficial::nayuki-qr-code-generator::nayuki-qr-code-generator)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(QRCODEGEN REQUIRED IMPORTED_TARGET qrcodegencpp)
    target_link_libraries(${orvo_target} PRIVATE PkgConfig::QRCODEGEN)
endif()
