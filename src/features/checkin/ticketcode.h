#pragma once

#include <QString>

#include <optional>

// Reads the participation identifier out of what a ticket or label scanner typed: "v1_<id>" or
// "v1-<id>", or a link ending in "id=<id>" or "id/<id>" (a label's WhatsApp link among them). Nothing
// when the code carries no such marker, or nothing after it: a check-in is never sent for an empty
// identifier. The screen lower-cases the code first, so identifiers come out in lower case.
std::optional<QString> codeToParticipationId(const QString &code);
