orvo_add_test(environmenttest core/config/environmenttest.cpp)
