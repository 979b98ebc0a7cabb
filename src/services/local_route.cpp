#include "services/local_route.h"

#include "settings.h"

namespace solvane::services {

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
  const Answer answer = services.answer(request.path, encodeForm(request.form), "this device");
  return {answer.status, answer.body};
}

}  // namespace solvane::services
