// Reader of the text form of the X mesh format. Every mesh of a file is merged into one, with the
// transforms of the frames that hold it applied; faces are triangulated as fans; normals with
// their own face indices split vertices where needed; the material list gives each triangle its
// attribute (subset) number. Needs no display and no GPU. (A game path is read and parsed by
// ReadXFile of platform/assets.h.)
#pragma once
#include <cstddef>
#include <string>

#include "platform/gfx.h"

// Parses X text of the given size. name is used in messages only. On success fills *out and
// returns true. On failure *out is left empty, *error (when given) holds "name:line: reason",
// and false is returned.
bool ParseXText(const char* text, size_t size, const char* name, MeshData* out, std::string* error);
