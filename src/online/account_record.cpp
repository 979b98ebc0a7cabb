#include "online/account_record.h"

#include "battle/rewards.h"
#include "online/received.h"
#include "services/checks.h"
#include "services/protocol.h"

namespace solvane {

Form accountRecord(Record& rec, const std::string& password) {
  Form form;
  for (const std::string& name : protocol::accountFields()) {
    if (name == "passx") {
      form.emplace_back(name, password);
      continue;
    }
    const Value value = findField(rec, name)->get();
    if (const auto* text = std::get_if<std::string>(&value)) {
      form.emplace_back(name, *text);
    } else if (const auto* whole = std::get_if<int64_t>(&value)) {
      form.emplace_back(name, std::to_string(*whole));
    }
  }
  return form;
}

bool isPlayableReply(const Form& reply) {
  const auto text = [&](std::string_view name, int longest) {
    const std::string* value = findIn(reply, name);
    return !value || services::isShortText(*value, longest);
  };
  const int32_t pats = accountWhole(reply, "xpats");
  return protocol::isPlayableRecord(
             [&](const std::string& name) { return int64_t{accountWhole(reply, "x" + name)}; }) &&
         pats >= 0 && pats <= maxPats && text("xnamex", protocol::longestName) &&
         text("xpassx", protocol::longestPassword);
}

void takeAccountRecord(Record& rec, const Form& reply) {
  for (const std::string& name : protocol::accountFields()) {
    if (name == "passx" || name == "namex" || name == "o9" || name == "premium") continue;
    findField(rec, name)->set(Value(int64_t{accountWhole(reply, "x" + name)}));
  }
  rec.passx = valueOr(reply, "xpassx", "");
  rec.namex = valueOr(reply, "xnamex", "");
  rec.o9 = no;
}

}  // namespace solvane
