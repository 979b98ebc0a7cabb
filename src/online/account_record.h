// The account record: the part of the saved game that a transfer sends and a restore brings back.
#pragma once

#include "platform/web/form.h"
#include "state/record.h"

namespace solvane {

// The 514 fields as the game holds them now, with `password` as `passx`.
Form accountRecord(Record& rec, const std::string& password);

// Whether a login's reply holds a record that can be played: every number within the service's 32 bits, its codes
// and indexes, its pats, a name that the services would show and a password no longer than the game lets the player
// type.
bool isPlayableReply(const Form& reply);

// Takes the record of a login's reply: every field from its key with an "x" before it, the password and the name as
// texts, the rest as whole numbers. `o9` becomes 1, so that the looks are not read back, and `premium` stays.
void takeAccountRecord(Record& rec, const Form& reply);

}  // namespace solvane
