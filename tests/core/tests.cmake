orvo_add_test(datedisplaytest core/datedisplaytest.cpp)
