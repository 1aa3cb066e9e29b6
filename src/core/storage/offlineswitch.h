#pragma once

// "Check-in offline" in the print settings: while the backend is out of reach, check-ins are decided
// from the kept lists and sent later, and the screens open from their last answers. On unless the
// preferences store says "false"; an unreadable store counts as on.
namespace OfflineSwitch {

bool on();
// Throws AppError when the choice cannot be stored.
void set(bool on);

} // namespace OfflineSwitch
