list(APPEND orvo_sources
    features/auth/userrecord.h features/auth/userrecord.cpp
    features/auth/authrepository.h features/auth/authrepository.cpp
    features/auth/logincontroller.h features/auth/logincontroller.cpp features/auth/logincontrollergoogle.cpp
    features/auth/googlesignin.h features/auth/googlesignin.cpp
    features/auth/loopbackserver.h features/auth/loopbackserver.cpp
)
list(APPEND orvo_graphql_files
    features/auth/CheckUserProvider.graphql
    features/auth/signIn.graphql
    features/auth/ValidateUser.graphql
    features/auth/sign_out.graphql
    features/auth/oauthSignInMutation.graphql
)
list(APPEND orvo_qml_files
    features/auth/LoginScreen.qml
)
list(APPEND orvo_type_dirs ${CMAKE_CURRENT_LIST_DIR})
