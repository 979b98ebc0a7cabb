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
      // A name saved before names had to show something, of spaces say, goes as none given, which the services keep,
      // rather than have the transfer refused once it has counted.
      form.emplace_back(name, name == "namex" && services::isInvisible(*text) ? "" : *text);
    } else if (const auto* whole = std::get_if<int64_t>(&value)) {
      form.emplace_back(name, std::to_string(*whole));
    }
  }
  return form;
}

namespace {

// The fields that a restore takes as whole numbers; `o9` and `premium` it leaves as they are.
bool isTakenWhole(const std::string& name) {
  return name != "passx" && name != "namex" && name != "o9" && name != "premium";
}

}  // namespace

bool isPlayableReply(const Form& reply) {
  for (const std::string& name : protocol::accountFields()) {
    if (isTakenWhole(name) && !accountWhole(reply, "x" + name)) return false;
  }
  const auto number = [&](const std::string& key) { return int64_t{accountWhole(reply, key).value_or(0)}; };
  const std::string *name = findIn(reply, "xnamex"), *password = findIn(reply, "xpassx");
  const int64_t pats = number("xpats");
  return protocol::isPlayableRecord([&](const std::string& field) { return number("x" + field); }) && pats >= 0 &&
         pats <= maxPats && (!name || services::isShownText(*name, protocol::longestName)) &&
         (!password || services::isShortText(*password, protocol::longestPassword));
}

void takeAccountRecord(Record& rec, const Form& reply) {
  for (const std::string& name : protocol::accountFields()) {
    if (isTakenWhole(name)) findField(rec, name)->set(Value(int64_t{accountWhole(reply, "x" + name).value_or(0)}));
  }
  rec.passx = valueOr(reply, "xpassx", "");
  rec.namex = valueOr(reply, "xnamex", "");
  rec.o9 = no;
}

}  // namespace solvane
