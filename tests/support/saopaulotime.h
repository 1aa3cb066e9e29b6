#pragma once

#include <QtGlobal>

// Dates on screen are local time. Tests that check them pin the zone to one three hours behind UTC
// (no daylight saving since 2019) before anything reads it.
namespace {
void pinSaoPauloTimeZone()
{
    qputenv("TZ", "America/Sao_Paulo");
}
} // namespace
Q_CONSTRUCTOR_FUNCTION(pinSaoPauloTimeZone)
