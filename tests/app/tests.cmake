orvo_add_test(startuptest app/startuptest.cpp)
