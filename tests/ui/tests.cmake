orvo_add_test(startscreentest ui/startscreentest.cpp)
orvo_add_test(dialogstest ui/dialogstest.cpp)
orvo_add_test(loginscreentest ui/loginscreentest.cpp)
orvo_add_test(homepagetest ui/homepagetest.cpp)
