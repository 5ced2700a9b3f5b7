// The settings row: resolution, shaders and vertical sync.
#include "kvel.h"
#include "kvel_layout.h"

#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include "fragments.h"

// The client size is set first, in dialog units. The main panel and its three-row grid go back
// through the references for the map and notebook rows, which CreateControls adds in that order.
void KVEL::CreateSettingsRow(wxPanel*& mainPanel, wxSizer*& mainGrid)
{
    SetClientSize(ConvertDialogToPixels(wxSize(220, 250)));

    mainPanel = new wxPanel(this, ID_MAIN_PANEL, wxDefaultPosition, wxDefaultSize,
                            wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    mainGrid = new wxFlexGridSizer(3, 1, 0, 0);
    mainPanel->SetSizer(mainGrid, true);

    wxFlexGridSizer* row = new wxFlexGridSizer(1, 3, 0, 0);
    mainGrid->Add(row, 0, ROW_FLAGS, BORDER);

    wxArrayString resolutions;
    // These entries are fixed. AddScreenSizeEntry later appends the screen size and selects it,
    // which replaces the "1024x768" default at start-up.
    resolutions.Add(wxT("640x480"));
    resolutions.Add(wxT("800x600"));
    resolutions.Add(wxT("1024x768"));
    resolutions.Add(wxT("1280x960"));
    resolutions.Add(wxT("1600x1200"));
    wxSizer* box = AddLabelledBox(mainPanel, row, wxT("Resolution"));
    CreateChoice(mainPanel, ID_RESOLUTION_COMBO, wxSize(60, 15), resolutions, wxT("1024x768"),
                 m_ResolutionCombo);
    box->Add(m_ResolutionCombo, 0, BOX_FLAGS, BORDER);

    wxArrayString shaders;
    shaders.Add(wxT("Off"));
    // Off, Low and High become indexes 0, 1 and 2 for IndexArg with -f.
    shaders.Add(wxT("Low"));
    shaders.Add(wxT("High"));
    box = AddLabelledBox(mainPanel, row, wxT("Shaders"));
    CreateChoice(mainPanel, ID_SHADERS_COMBO, wxSize(40, 15), shaders, wxT("Low"), m_ShadersCombo);
    box->Add(m_ShadersCombo, 0, BOX_FLAGS, BORDER);

    wxArrayString vsync;
    vsync.Add(wxT("Off"));
    vsync.Add(wxT("On"));
    box = AddLabelledBox(mainPanel, row, wxT("VSync"));
    CreateChoice(mainPanel, ID_VSYNC_COMBO, wxSize(35, 15), vsync, wxT("Off"), m_VSyncCombo);
    box->Add(m_VSyncCombo, 0, BOX_FLAGS, BORDER);
}

// The current screen size becomes the last resolution and the chosen one.
void KVEL::AddScreenSizeEntry()
{
    // Width and height are kept as strings for ResolutionArg; a 1920×1080 screen, for example,
    // adds the entry "1920x1080".
    m_Width = wxString::Format(wxT("%i"), wxSystemSettings::GetMetric(wxSYS_SCREEN_X));
    m_Height = wxString::Format(wxT("%i"), wxSystemSettings::GetMetric(wxSYS_SCREEN_Y));
    const wxString screenSize = m_Width + wxT("x") + m_Height;
    m_ResolutionCombo->Append(screenSize);
    m_ResolutionCombo->SetValue(screenSize);
    // Refitted because the new entry may be wider than the existing ones.
    FitChoiceWidth(m_ResolutionCombo);
}

void KVEL::OnResolutionSelected(wxCommandEvent& event)
{
    // ResolutionArg receives both the chosen text and the screen's size.
    m_ResolutionArg = ResolutionArg(m_ResolutionCombo->GetValue(), m_Width, m_Height);
    event.Skip();
}

void KVEL::OnShadersSelected(wxCommandEvent& event)
{
    m_ShadersArg = IndexArg(wxT("-f"), m_ShadersCombo->GetSelection());
    event.Skip();
}

void KVEL::OnVSyncSelected(wxCommandEvent& event)
{
    m_VSyncArg = IndexArg(wxT("-v"), m_VSyncCombo->GetSelection());
    event.Skip();
}
