// The map row: the maps of the game installation and the chosen map's
// preview.
#include "kvel.h"
#include "kvel_layout.h"

#include <wx/combobox.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/statbmp.h>

#include "fragments.h"

void KVEL::CreateMapRow(wxPanel* mainPanel, wxSizer* mainGrid)
{
    wxFlexGridSizer* row = new wxFlexGridSizer(1, 2, 0, 0);
    mainGrid->Add(row, 0, ROW_FLAGS, BORDER);

    wxSizer* box = AddLabelledBox(mainPanel, row, wxT("Map"));
    m_MapCombo = new wxComboBox(mainPanel, ID_MAP_COMBO, wxEmptyString, wxDefaultPosition,
                                ConvertDialogToPixels(wxSize(100, 15)), wxArrayString(),
                                wxCB_READONLY, wxDefaultValidator, wxT("comboBox"));
    box->Add(m_MapCombo, 0, BOX_FLAGS, BORDER);

    box = AddLabelledBox(mainPanel, row, wxT("Map Image"));
    m_MapBitmap = new wxStaticBitmap(mainPanel, wxID_STATIC, GetBitmapResource(wxT("NoImage.xpm")),
                                     wxDefaultPosition, ConvertDialogToPixels(wxSize(35, 35)),
                                     wxSIMPLE_BORDER, wxT("staticBitmap"));
    box->Add(m_MapBitmap, 0, BOX_FLAGS, BORDER);
}

// Lists the map files of packages/base under the current directory, in the
// order the system returns them, and selects the default map.
void KVEL::FillMapList()
{
    const wxString sep = wxFILE_SEP_PATH;
    m_MapFolder = wxGetCwd() + sep + wxT("packages") + sep + wxT("base") + sep;

    // Appended in one go: the combo box then takes the whole list at once.
    const wxArrayString maps = ListMaps(m_MapFolder);
    if (!maps.IsEmpty())
        m_MapCombo->Append(maps);

    m_MapCombo->SetValue(wxT("village"));
}

void KVEL::OnMapSelected(wxCommandEvent& event)
{
    const wxString map = m_MapCombo->GetValue();
    m_MapArg = MapArg(map);

    m_MapImage.Destroy();
    const wxString base = m_MapFolder + map;
    static const wxChar* const extensions[] = { wxT(".png"), wxT(".jpg"), wxT(".bmp") };
    for (size_t i = 0; i < WXSIZEOF(extensions); i++)
    {
        const wxString candidate = base + extensions[i];
        if (wxFileExists(candidate))
        {
            m_MapImage.LoadFile(candidate, wxBITMAP_TYPE_ANY, -1);
            break;
        }
    }

    const wxSize size = ConvertDialogToPixels(wxSize(35, 35));
    if (m_MapImage.IsOk())
    {
        m_MapImage = m_MapImage.Scale(size.GetWidth(), size.GetHeight(), wxIMAGE_QUALITY_NORMAL);
        m_MapBitmap->SetBitmap(wxBitmap(m_MapImage));
    }
    else
    {
        wxImage noImage = GetBitmapResource(wxT("NoImage.xpm")).ConvertToImage();
        noImage = noImage.Scale(size.GetWidth(), size.GetHeight(), wxIMAGE_QUALITY_NORMAL);
        m_MapBitmap->SetBitmap(wxBitmap(noImage));
    }
    event.Skip();
}
