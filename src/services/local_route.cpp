#include "services/local_route.h"

#include <array>

#include "settings.h"

namespace solvane::services {
namespace {

constexpr std::string_view thisDevice = "this device";

// The database's own file, then those that SQLite keeps beside it, by the ends of their names.
constexpr std::array<const char*, 4> itsFiles{"", "-wal", "-shm", "-journal"};

// Removes those of the database's files that are there, from the `first` on.
void letGoOf(const std::filesystem::path& file, std::size_t first = 0) {
  for (std::size_t end = first; end < itsFiles.size(); ++end) std::filesystem::remove(file.string() + itsFiles[end]);
}

}  // namespace

Options localServiceOptions(bool quickHashes) {
  Options options;
  for (const std::string_view code : settings::promotionCodes)
    options.builtInCodes.push_back(std::stoll(std::string(code)));
  options.quickHashes = quickHashes;
  // There is no one at hand to put a lost key back, so the device goes on with a new one.
  options.newKey = true;
  return options;
}

WebReply askLocally(Services& services, const WebRequest& request) {
  const Answer answer = services.answer(request.path, encodeForm(request.form), thisDevice);
  return {answer.status, answer.body};
}

LocalServices::LocalServices(std::filesystem::path file, Options options)
    : file_(std::move(file)), options_(std::move(options)) {}

WebReply LocalServices::ask(const WebRequest& request) {
  {
    const std::shared_lock reading(lock_);
    if (usable()) return answered(request);
  }
  const std::unique_lock alone(lock_);
  if (!usable()) {
    try {
      reopen();
    } catch (const std::exception&) {
      return {};
    }
  }
  return answered(request);
}

bool LocalServices::usable() const { return services_ && !failed_ && identity_.stillAt(file_); }

WebReply LocalServices::answered(const WebRequest& request) {
  WebReply reply = askLocally(*services_, request);
  if (reply.status == 500) failed_ = true;
  return reply;
}

// Called with the lock held alone. Those opened before are kept until others are open on a whole copy of theirs, so
// that what they hold is never lost to a folder that cannot be written, or that is taken away again meanwhile.
// Whatever stands in the place of one of the database's files and is not a file is moved out of the way first.
void LocalServices::reopen() {
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path());
  for (const char* end : itsFiles) {
    if (const std::filesystem::path own = file_.string() + end; standsInTheWay(own)) setAside(own);
  }
  if (services_ && !identity_.stillAt(file_)) return openTheirCopy();
  auto [services, identity] = opened();
  take(std::move(services), identity);
}

// On the file at the path, or on one made there. A file that is not a database is set aside for a new one; one that
// this call made, and could not make whole, is taken away again.
std::pair<std::unique_ptr<Services>, FileIdentity> LocalServices::opened() {
  for (;;) {
    const bool made = !std::filesystem::exists(std::filesystem::symlink_status(file_));
    try {
      auto services = std::make_unique<Services>(file_, options_);
      return {std::move(services), FileIdentity::at(file_)};
    } catch (const std::exception& failure) {
      const auto* database = dynamic_cast<const DatabaseError*>(&failure);
      if (!made && database && database->spoilt()) {
        setAside(file_);
        letGoOf(file_);
        continue;
      }
      if (made) {
        try {
          letGoOf(file_);
        } catch (const std::exception&) {
          // Then it is there at the next, and opened as what it is.
        }
      }
      throw;
    }
  }
}

// A file that is not the one that they were opened on is set aside, and a whole copy of theirs takes its place,
// unless the one made at a try before still does: none has been answered since. They are let go only once others
// are open on it.
void LocalServices::openTheirCopy() {
  if (!copy_.stillAt(file_)) {
    if (std::filesystem::exists(std::filesystem::symlink_status(file_))) {
      setAside(file_);
      std::filesystem::remove(file_);
    }
    services_->copyInto(file_);
    copy_ = FileIdentity::at(file_);
  }
  // Nothing beside the copy is its own: what is there was their old file's, or was left by a try before.
  letGoOf(file_, 1);
  const auto failIfGone = [&] {
    if (!copy_.stillAt(file_)) throw std::runtime_error(file_.string() + " was taken away as it was opened");
  };
  failIfGone();
  auto services = std::make_unique<Services>(file_, options_);
  failIfGone();
  take(std::move(services), copy_);
}

void LocalServices::take(std::unique_ptr<Services> services, FileIdentity identity) {
  services_ = std::move(services);
  identity_ = identity;
  copy_ = {};
  failed_ = false;
}

}  // namespace solvane::services
