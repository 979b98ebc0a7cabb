// The fields of a form post, or of a reply, and their URL encoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace solvane {

using Form = std::vector<std::pair<std::string, std::string>>;

std::string encodeForm(const Form& form);

// Reads "a=1&b=two+words" back. Nothing is read from a text with a pair that has no "=" or a broken "%XX".
std::optional<Form> decodeForm(std::string_view body);

// The value of the first field of that name, if there is one.
const std::string* findIn(const Form& form, std::string_view name);

// Writes every byte as %XX, but for letters, digits, "-._~" and those in `kept`.
std::string percentEncode(std::string_view text, std::string_view kept = "");

}  // namespace solvane
