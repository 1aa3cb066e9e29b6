list(APPEND orvo_sources
    features/auth/userrecord.h features/auth/userrecord.cpp
    features/auth/authrepository.h features/auth/authrepository.cpp
    features/auth/logincontroller.h features/auth/logincontroller.cpp features/auth/logincontrollergoogle.cpp
    features/auth/googleredirect.cpp features/auth/googletrace.h features/auth/googletrace.cpp
    features/auth/googlesignin.h features/auth/googlesignin.cpp
    features/auth/loopbackserver.h features/auth/loopbackserver.cpp
    features/auth/storeduser.h features/auth/storeduser.cpp
    features/auth/passwordrepository.h features/auth/passwordrepository.cpp
    features/auth/accountmenucontroller.h features/auth/accountmenucontroller.cpp
    features/auth/changepasswordcontroller.h features/auth/changepasswordcontroller.cpp
)
# Only the account menu needs the support chat link.
set_property(SOURCE features/auth/accountmenucontroller.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS ORVO_SUPPORT_CHAT="${ORVO_SUPPORT_CHAT}")
list(APPEND orvo_graphql_files
    features/auth/CheckUserProvider.graphql
    features/auth/signIn.graphql
    features/auth/ValidateUser.graphql
    features/auth/sign_out.graphql
    features/auth/userPasswordUpdateMutation.graphql
    features/auth/oauthSignInMutation.graphql
)
list(APPEND orvo_qml_files
    features/auth/LoginScreen.qml
    features/auth/BrowserWaitStep.qml
    features/auth/PasswordField.qml
    features/auth/AccountMenu.qml
    features/auth/ChangePasswordScreen.qml
    features/auth/UnsentCheckinsQuestion.qml
)
list(APPEND orvo_type_dirs ${CMAKE_CURRENT_LIST_DIR})
