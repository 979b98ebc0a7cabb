// Turns a written <clip> into its definition. docs/assets.md describes the grammar.
#pragma once

#include <memory>

#include "platform/assets/clip_library.h"

namespace solvane {

// Throws an AssetError that names the element at fault.
std::unique_ptr<ClipDef> buildClip(ClipLibrary& library, const ClipSource& source, const Scope& parameters);

}  // namespace solvane
