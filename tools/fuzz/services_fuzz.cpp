// libFuzzer entry: the first byte picks a path, the rest is the body. Built and run by scripts/fuzz-services.
#include <cstdlib>

#include "services/protocol.h"
#include "services/services.h"

using namespace solvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static double now = 1e9;
  // Built once and kept for the whole run, so what one input stores is there for the next. The
  // clock moves on by 100 at each reading.
  static services::Services services(":memory:", {{765826301}, [] { return now += 100; }, true});
  static const std::string_view paths[] = {protocol::submitScores, protocol::fetchBoard,      protocol::fetchChat,
                                           protocol::postChat,     protocol::registerAccount, protocol::logIn,
                                           protocol::redeemCode};
  if (size == 0) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  // A first byte of 9 picks 9 % 7 = 2, fetchChat.
  const services::Answer answer = services.answer(paths[data[0] % std::size(paths)], body, "fuzz");
  // Refusals from 300 to 499 are fine answers to odd input. A server error, or a success whose
  // body is no form, stops the run.
  if (answer.status >= 500) std::abort();
  if (answer.status < 300 && !decodeForm(answer.body)) std::abort();
  return 0;
}
