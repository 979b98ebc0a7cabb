// The services as the game calls them in its own process, when it has no server.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <shared_mutex>
#include <utility>

#include "platform/storage/data_file.h"
#include "platform/web/web.h"
#include "services/services.h"

namespace solvane::services {

// The game's own promotion codes are never granted. Quick hashes are for scripted games only.
Options localServiceOptions(bool quickHashes = false);

WebReply askLocally(Services& services, const WebRequest& request);

// The services kept in a file of the game's data folder, opened when they are first asked for. The folder may be
// taken away under a running game, or be unwritable, or full, for a while: once a request has failed on the file's
// side, or the file that they were opened on has gone from its place, the next opens them again, making the folder
// again as the game does. Where their file has gone, all that they hold is first copied whole into its place, and
// until others are open on that copy they go on holding it. Whatever else stands in the place of one of their files
// is set aside, never deleted, and so is a file that is not one of theirs. A request that cannot be answered meanwhile
// has no answer, as one that cannot reach a server has none. Safe to call from several threads at once.
class LocalServices {
public:
  LocalServices(std::filesystem::path file, Options options);

  WebReply ask(const WebRequest& request);

private:
  bool usable() const;
  WebReply answered(const WebRequest& request);
  void reopen();
  std::pair<std::unique_ptr<Services>, FileIdentity> opened();
  void openTheirCopy();
  void take(std::unique_ptr<Services> services, FileIdentity identity);

  std::filesystem::path file_;
  Options options_;
  // Held shared by each request while it is answered, and alone to open the services again, so that no request
  // writes into services that have been replaced by their copy.
  std::shared_mutex lock_;
  std::unique_ptr<Services> services_;
  FileIdentity identity_;  // of the file that they were opened on
  FileIdentity copy_;      // of the copy of theirs made to take its place, until they are opened on it
  std::atomic<bool> failed_ = false;
};

}  // namespace solvane::services
