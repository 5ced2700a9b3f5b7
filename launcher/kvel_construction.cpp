// The launcher window: class information, event table and construction.
#include "kvel.h"
#include "kvel_layout.h"

#include <wx/combobox.h>
#include <wx/image.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

IMPLEMENT_CLASS(KVEL, wxFrame)

BEGIN_EVENT_TABLE(KVEL, wxFrame)
    EVT_COMBOBOX(ID_RESOLUTION_COMBO, KVEL::OnResolutionSelected)
    EVT_COMBOBOX(ID_SHADERS_COMBO, KVEL::OnShadersSelected)
    EVT_COMBOBOX(ID_VSYNC_COMBO, KVEL::OnVSyncSelected)
    EVT_COMBOBOX(ID_MAP_COMBO, KVEL::OnMapSelected)
    EVT_BUTTON(ID_LAUNCH_FPS, KVEL::OnLaunchFpsClick)
    EVT_BUTTON(ID_LAUNCH_KDR, KVEL::OnLaunchKdrClick)
    EVT_BUTTON(ID_LAUNCH_MOVIE, KVEL::OnLaunchMovieClick)
    EVT_TEXT(ID_SERVER_NAME_TEXT, KVEL::OnServerNameUpdated)
    EVT_COMBOBOX(ID_PLAYERS_COMBO, KVEL::OnPlayersSelected)
    EVT_COMBOBOX(ID_MMODE_COMBO, KVEL::OnMModeSelected)
    EVT_TEXT(ID_SERVER_PASSWORD_TEXT, KVEL::OnServerPasswordUpdated)
    EVT_COMBOBOX(ID_DEDICATED_COMBO, KVEL::OnDedicatedSelected)
    EVT_COMBOBOX(ID_MODE_COMBO, KVEL::OnModeSelected)
    EVT_BUTTON(ID_LAUNCH_SERVER, KVEL::OnLaunchServerClick)
    EVT_TEXT(ID_IP_ADDRESS_TEXT, KVEL::OnIpAddressUpdated)
    EVT_TEXT(ID_CLIENT_PASSWORD_TEXT, KVEL::OnClientPasswordUpdated)
    EVT_BUTTON(ID_LAUNCH_CLIENT, KVEL::OnLaunchClientClick)
END_EVENT_TABLE()

KVEL::KVEL()
{
    Init();
}

KVEL::KVEL(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
           const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool KVEL::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                  const wxSize& size, long style)
{
    wxFrame::Create(parent, id, caption, pos, size, style);

    CreateControls();
    SetIcon(GetIconResource(wxT("ruveduzadad.xpm")));
    Centre(wxBOTH);
    return true;
}

void KVEL::Init()
{
    m_ResolutionCombo = NULL;
    m_ShadersCombo = NULL;
    m_VSyncCombo = NULL;
    m_MapCombo = NULL;
    m_MapBitmap = NULL;
    m_LaunchFpsButton = NULL;
    m_LaunchKdrButton = NULL;
    m_LaunchMovieButton = NULL;
    m_ServerNameText = NULL;
    m_PlayersCombo = NULL;
    m_MModeCombo = NULL;
    m_ServerPasswordText = NULL;
    m_DedicatedCombo = NULL;
    m_ModeCombo = NULL;
    m_LaunchServerButton = NULL;
    m_IpAddressText = NULL;
    m_ClientPasswordText = NULL;
    m_LaunchClientButton = NULL;
    m_GameProcess = NULL;
    m_ServerProcess = NULL;
    m_ErrorStream = NULL;
}

void KVEL::CreateControls()
{
    wxPanel* mainPanel = NULL;
    wxSizer* mainGrid = NULL;
    wxSizer* notebookRow = NULL;

    CreateSettingsRow(mainPanel, mainGrid);
    CreateMapRow(mainPanel, mainGrid);
    wxNotebook* notebook = CreateNotebookRow(mainPanel, mainGrid, notebookRow);
    CreateServerPage(notebook);
    CreateClientPage(notebook);
    PlaceNotebook(notebookRow, notebook);

    // Every image format the toolkit knows; those registered at start-up
    // stay as they are.
    wxInitAllImageHandlers();

    AddScreenSizeEntry();
    SetCommandPrefix();
    FillMapList();
    CallSettingHandlers();
}

// Gives every fragment its first value, before the window is first shown.
void KVEL::CallSettingHandlers()
{
    wxCommandEvent event(wxEVT_NULL, 0);
    OnResolutionSelected(event);
    OnShadersSelected(event);
    OnVSyncSelected(event);
    OnMapSelected(event);
    OnServerNameUpdated(event);
    OnPlayersSelected(event);
    OnMModeSelected(event);
    OnServerPasswordUpdated(event);
    OnDedicatedSelected(event);
    OnModeSelected(event);
    OnIpAddressUpdated(event);
    OnClientPasswordUpdated(event);
}

// A labelled box: a static box on the row's panel whose sizer takes the next
// cell of the row; the caller adds its one control with BOX_FLAGS.
wxSizer* KVEL::AddLabelledBox(wxWindow* parent, wxSizer* row, const wxString& label)
{
    wxStaticBox* box = new wxStaticBox(parent, wxID_ANY, wxGetTranslation(label), wxDefaultPosition,
                                       wxDefaultSize, 0);
    wxStaticBoxSizer* boxSizer = new wxStaticBoxSizer(box, wxHORIZONTAL);
    row->Add(boxSizer, 0, ROW_FLAGS, BORDER);
    return boxSizer;
}

// A read-only choice box, its choices in the given order, stored in its
// member before its default is selected; an empty value means no default.
void KVEL::CreateChoice(wxWindow* parent, wxWindowID id, const wxSize& dialogUnits,
                        const wxArrayString& choices, const wxString& value, wxComboBox*& member)
{
    wxArrayString translated;
    for (size_t i = 0; i < choices.GetCount(); i++)
        translated.Add(wxGetTranslation(choices[i]));
    const wxString initial = value.empty() ? wxString() : wxGetTranslation(value);

    member = new wxComboBox(parent, id, initial, wxDefaultPosition,
                            ConvertDialogToPixels(dialogUnits), translated, wxCB_READONLY,
                            wxDefaultValidator);
    if (!initial.empty())
        member->SetStringSelection(initial);
    FitChoiceWidth(member);
}

// Sizes in dialog units leave room for a choice's text beside the small
// drop-down arrow of Windows. Other platforms draw a wider arrow, so there a
// choice grows to the width its texts need, never shrinks.
void KVEL::FitChoiceWidth(wxComboBox* combo)
{
#ifndef __WXMSW__
    const wxSize size = combo->GetSize();
    const int bestWidth = combo->GetBestSize().GetWidth();
    if (bestWidth > size.GetWidth())
        combo->SetInitialSize(wxSize(bestWidth, size.GetHeight()));
#else
    wxUnusedVar(combo);
#endif
}

// A notebook page; its grid becomes its sizer.
wxPanel* KVEL::CreatePage(wxNotebook* notebook, wxWindowID id)
{
    return new wxPanel(notebook, id, wxDefaultPosition, wxDefaultSize,
                       wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
}
