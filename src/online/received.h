// Reading what the services send back: every value comes as a text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/web/form.h"
#include "services/checks.h"

namespace solvane {

// A text read as a decimal number: blanks around it ignored, a sign, a fraction or an exponent allowed. Empty, not
// a number, or a missing key: 0. A fraction is cut toward zero. The account service's values are of 32 bits, so a
// number beyond them is out of range, and gives nothing: read as it stands it would be another number.
std::optional<int32_t> accountWhole(std::string_view text);
std::optional<int32_t> accountWhole(const Form& reply, std::string_view key);

// A received text as a number, if it is one; the empty text is 0.
std::optional<double> numberIn(std::string_view text);

// A received value as a frame number, for the few places that show one; what is no number shows frame 1.
int64_t frameOf(std::string_view text);

// The value of a key, or `otherwise` if the reply lacks it.
std::string valueOr(const Form& reply, std::string_view key, std::string_view otherwise);

// What a chat line's words may be; "Failed to Send Message." in the field, put there by a failure, is none, nor is
// a line of characters that show nothing.
inline constexpr std::string_view failedToSend = "Failed to Send Message.";
inline bool hasWords(std::string_view typed) {
  return !typed.empty() && typed != failedToSend && !services::isInvisible(typed);
}
inline std::string wordsToSend(std::string_view typed) { return hasWords(typed) ? std::string(typed) : std::string(); }

}  // namespace solvane
