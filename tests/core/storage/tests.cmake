orvo_add_test(preferencesstoretest core/storage/preferencesstoretest.cpp)
orvo_add_test(crashsafetytest core/storage/crashsafetytest.cpp)
# A hundred killed writers per kind, each 100 000-person write taking most of a second (several under
# the sanitizers): more time than the other tests get.
set_tests_properties(crashsafetytest PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false;QTEST_FUNCTION_TIMEOUT=1500000"
    TIMEOUT 1800)
