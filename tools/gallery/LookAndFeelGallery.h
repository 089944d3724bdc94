#pragma once

#include "GallerySheet.h"

namespace kestrelon::gallery
{
/** Adds the look-and-feel's drawn pieces: buttons in each state, icon and dismiss
    buttons, a combo box, a popup menu, tooltips, alert boxes and the title bar. */
void addLookAndFeelPieces (GallerySheet&);

} // namespace kestrelon::gallery
