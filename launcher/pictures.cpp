// The two pictures built into the launcher, looked up by key, and the image
// formats registered at start-up.
#include "kvel.h"
#include "pictures.h"

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>

#include "pictures/noimage.xpm"
#include "pictures/ruveduzadad.xpm"

wxBitmap KVEL::GetBitmapResource(const wxString& name)
{
    if (name == wxT("NoImage.xpm"))
        return wxBitmap(noimage_xpm);
    return wxNullBitmap;
}

wxIcon KVEL::GetIconResource(const wxString& name)
{
    if (name == wxT("ruveduzadad.xpm"))
        return wxIcon(ruveduzadad_xpm);
    return wxNullIcon;
}

void AddStartupImageHandlers()
{
    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);
}
