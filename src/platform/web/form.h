// The fields of a form post, or of a reply, and their URL encoding.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace solvane {

using Form = std::vector<std::pair<std::string, std::string>>;

std::string encodeForm(const Form& form);

// Writes every byte as %XX, but for letters, digits, "-._~" and those in `kept`.
std::string percentEncode(std::string_view text, std::string_view kept = "");

}  // namespace solvane
