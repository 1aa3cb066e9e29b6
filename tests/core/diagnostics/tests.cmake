orvo_add_test(locallogtest core/diagnostics/locallogtest.cpp)
orvo_add_test(webhookreportertest core/diagnostics/webhookreportertest.cpp)
orvo_add_test(redactiontest core/diagnostics/redactiontest.cpp)
