// Reads the elements of a clip file that place something: <place>, <art>, <shape>, <text>, <area>, <group>, <include>.
#pragma once

#include <string>
#include <string_view>

#include "platform/assets/clip_library.h"

namespace solvane {

bool isPlacement(std::string_view tag);

// The attributes that all of them take.
void readAppearance(const ClipLibrary& library, Element& element, Placement& placed);

void readKeys(const Element& element, const XmlFile& file, Placement& placed);

// What it is that is placed. False for an optional picture that does not exist.
bool readContent(ClipLibrary& library, Element& element, Placement& placed);

// What a <place> asks for: the clip, what it is given, and the frame it stands stopped at first.
struct PlaceRequest {
  std::string id, start;
  NamedValues arguments;
};
PlaceRequest readPlaceRequest(Element& element);
void placeClip(const ClipDef& clip, std::string_view start, Placement& placed);

// The frame that a number or a label names; a Mistake if the clip has none.
int frameNamed(const ClipDef& clip, std::string_view name);

}  // namespace solvane
