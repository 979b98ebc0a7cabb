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
// follows, which would make a line read other than it was written, and not of characters alone that show nothing.
// The empty text is one: it is the sign of a name not given, and of a line that is a sticker alone.
bool isShownText(std::string_view text, int longest);

// Whether a text has characters and none of them shows anything: spaces of every width, line and paragraph ends,
// controls, format characters, marks with nothing before them to mark, and the fillers and the blank pattern that are
// drawn as nothing. Such a name or chat line looks like none at all. One that shows something beside them is not.
bool isInvisible(std::string_view text);

// Empty, or of characters that show nothing: a password that is as good as none.
bool isBlank(std::string_view text);

// A password that a copy can be kept under: not blank, and a short text. The game asks it before a transfer counts,
// and the services before they keep a copy, so that the one never spends a transfer that the other would refuse.
bool isPassword(std::string_view text);

// The fields of a form by name, if it holds exactly those named, each once.
using Fields = std::map<std::string, std::string, std::less<>>;
std::optional<Fields> exactly(const Form& form, std::span<const std::string> names);
std::optional<Fields> exactly(const Form& form, std::span<const std::string_view> names);

}  // namespace solvane::services
