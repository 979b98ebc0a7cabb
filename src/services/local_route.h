// The services as the game calls them in its own process, when it has no server.
#pragma once

#include "platform/web/web.h"
#include "services/services.h"

namespace solvane::services {

// The game's own promotion codes are never granted. Quick hashes are for scripted games only.
Options localServiceOptions(bool quickHashes = false);

WebReply askLocally(Services& services, const WebRequest& request);

}  // namespace solvane::services
