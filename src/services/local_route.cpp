#include "services/local_route.h"

#include "settings.h"

namespace solvane::services {
namespace {

constexpr std::string_view thisDevice = "this device";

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
  std::shared_ptr<Services> services;
  try {
    services = opened();
  } catch (const std::exception&) {
    return {};
  }
  WebReply reply = askLocally(*services, request);
  if (reply.status == 500) {
    const std::lock_guard guard(lock_);
    if (services_ == services) failed_ = true;
  }
  return reply;
}

// The services as they stand, or opened again. Those opened before are kept until others can be opened, so that
// what they hold can still be written into a file made anew.
std::shared_ptr<Services> LocalServices::opened() {
  const std::lock_guard guard(lock_);
  if (services_ && !failed_ && identity_.stillAt(file_)) return services_;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path());
  if (services_ && !std::filesystem::exists(file_)) {
    try {
      services_->copyInto(file_);
    } catch (const std::exception&) {
      // What they held cannot be read: the file is begun afresh, if the folder can be written to at all.
    }
  }
  services_ = std::make_shared<Services>(file_, options_);
  identity_ = FileIdentity::at(file_);
  failed_ = false;
  return services_;
}

}  // namespace solvane::services
