list(APPEND orvo_sources
    core/backend/orderedjson.h core/backend/orderedjson.cpp
    core/backend/graphqlresult.h core/backend/graphqlresult.cpp
    core/backend/graphqldocument.h core/backend/graphqldocument.cpp
    core/backend/persistentcookiejar.h core/backend/persistentcookiejar.cpp
    core/backend/graphqlgateway.h core/backend/graphqlgateway.cpp
    core/backend/boundedtransfer.h core/backend/boundedtransfer.cpp
    core/backend/backendreach.h core/backend/backendreach.cpp
)
