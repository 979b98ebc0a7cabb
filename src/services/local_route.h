// The services as the game calls them in its own process, when it has no server.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/storage/data_file.h"
#include "platform/web/web.h"
#include "services/services.h"

namespace solvane::services {

// The game's own promotion codes are never granted. Quick hashes are for scripted games only.
Options localServiceOptions(bool quickHashes = false);

WebReply askLocally(Services& services, const WebRequest& request);

// The services kept in a file of the game's data folder, opened when they are first asked for. The folder may be
// taken away under a running game, or be unwritable for a while: once a request has failed on the file's side, or
// the file has gone, the next opens it again, making the folder again as the game does, and a file that has gone is
// made anew with all that the services held. A request that cannot be answered meanwhile has no answer, as one
// that cannot reach a server has none. Safe to call from several threads at once.
class LocalServices {
public:
  LocalServices(std::filesystem::path file, Options options);

  WebReply ask(const WebRequest& request);

private:
  std::shared_ptr<Services> opened();

  std::filesystem::path file_;
  Options options_;
  std::mutex lock_;  // over everything below
  std::shared_ptr<Services> services_;
  FileIdentity identity_;  // of the file that they were opened on
  bool failed_ = false;
};

}  // namespace solvane::services
