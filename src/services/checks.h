// What the services accept of a form: known fields once each, numbers in range, short texts of valid UTF-8.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/web/form.h"

namespace solvane::services {

// A decimal whole number, optionally negative, within [low, high].
std::optional<int64_t> wholeIn(std::string_view text, int64_t low, int64_t high);

// Valid UTF-8 of at most `longest` characters, with no control characters.
bool isShortText(std::string_view text, int longest);

// A short text that others are shown, a name or a chat line: also without the marks that turn the direction of what
// follows, which would make a line read other than it was written, and not of invisible characters alone.
bool isShownText(std::string_view text, int longest);

// Whether a text has characters and every one of them shows nothing: zero-width spaces and joiners, fillers, the
// byte order mark, selectors and tags. Such a name or chat line looks like none at all.
bool isInvisible(std::string_view text);

// Empty, or spaces alone: a password that is as good as none.
bool isBlank(std::string_view text);

// The fields of a form by name, if it holds exactly those named, each once.
using Fields = std::map<std::string, std::string, std::less<>>;
std::optional<Fields> exactly(const Form& form, std::span<const std::string> names);
std::optional<Fields> exactly(const Form& form, std::span<const std::string_view> names);

}  // namespace solvane::services
