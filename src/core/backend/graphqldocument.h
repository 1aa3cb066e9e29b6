#pragma once

#include <QString>

// The text of one GraphQL operation the program sends, named "<feature folder>/<operation>" (for
// example "participants/EventLists"). Each document is a ".graphql" file beside the feature that runs
// it, built into the resources under ":/graphql/<feature folder>/<operation>.graphql" (the backend
// emulator's tests read the same files). Read once, then kept; a document that is not there is a
// build fault and reads as empty text, which the backend refuses.
QString graphqlDocument(const QString &name);
