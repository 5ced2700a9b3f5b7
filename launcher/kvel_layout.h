// Sizer flags shared by every row and page of the launcher window.
#ifndef KVEL_LAYOUT_H
#define KVEL_LAYOUT_H

#include <wx/sizer.h>

// Every item added to a grid: row grids, labelled boxes, pages' grids,
// buttons, spacers and the notebook.
const int ROW_FLAGS = wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL;
// The one control inside a labelled box.
const int BOX_FLAGS = wxALIGN_CENTER_VERTICAL | wxALL;
// Every border in the window, in pixels.
const int BORDER = 5;

#endif
