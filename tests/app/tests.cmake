orvo_add_test(startuptest app/startuptest.cpp)
orvo_add_test(singleinstancetest app/singleinstancetest.cpp)
