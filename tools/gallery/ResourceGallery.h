#pragma once

#include "GallerySheet.h"

namespace kestrelon::gallery
{
/** Adds every embedded resource, 1 to 33: the images at a viewable size and the
    icons as the buttons show them. */
void addResourcePieces (GallerySheet&);

} // namespace kestrelon::gallery
