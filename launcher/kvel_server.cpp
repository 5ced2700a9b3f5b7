// The "Server" page: the game program started as a server.
#include "kvel.h"
#include "kvel_layout.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "fragments.h"

// Three rows: name, players and MMode; then password, Dedicated and Mode; then the Launch button.
// Unlike the Client page, this grid has no growable column.
void KVEL::CreateServerPage(wxNotebook* notebook)
{
    wxPanel* page = CreatePage(notebook, ID_SERVER_PAGE);
    wxFlexGridSizer* grid = new wxFlexGridSizer(3, 1, 0, 0);
    page->SetSizer(grid, true);

    wxFlexGridSizer* row = new wxFlexGridSizer(1, 3, 0, 0);
    grid->Add(row, 0, ROW_FLAGS, BORDER);

    wxSizer* box = AddLabelledBox(page, row, wxT("Server Name"));
    m_ServerNameText = new wxTextCtrl(page, ID_SERVER_NAME_TEXT, _("Morvane Server"),
                                      wxDefaultPosition, ConvertDialogToPixels(wxSize(80, 15)), 0);
    box->Add(m_ServerNameText, 0, BOX_FLAGS, BORDER);

    wxArrayString players;
    // The values run from 0 through 32, 33 choices in all, so a selection's index equals its
    // player count; the default "12" is index 12.
    for (int i = 0; i <= 32; i++)
        players.Add(wxString::Format(wxT("%i"), i));
    box = AddLabelledBox(page, row, wxT("Players"));
    CreateChoice(page, ID_PLAYERS_COMBO, wxSize(35, 15), players, wxT("12"), m_PlayersCombo);
    box->Add(m_PlayersCombo, 0, BOX_FLAGS, BORDER);

    wxArrayString noYes;
    // N comes first, so index 0 means N and 1 means Y; the MMode and Dedicated handlers pass these
    // indexes on.
    noYes.Add(wxT("N"));
    noYes.Add(wxT("Y"));
    box = AddLabelledBox(page, row, wxT("MMode"));
    // The MMode and Dedicated choices share this list.
    CreateChoice(page, ID_MMODE_COMBO, wxSize(30, 15), noYes, wxT("N"), m_MModeCombo);
    box->Add(m_MModeCombo, 0, BOX_FLAGS, BORDER);

    row = new wxFlexGridSizer(1, 3, 0, 0);
    grid->Add(row, 0, ROW_FLAGS, BORDER);

    box = AddLabelledBox(page, row, wxT("Server Password"));
    m_ServerPasswordText = new wxTextCtrl(page, ID_SERVER_PASSWORD_TEXT, wxEmptyString,
                                          wxDefaultPosition, ConvertDialogToPixels(wxSize(75, 15)),
                                          wxTE_PASSWORD);
    box->Add(m_ServerPasswordText, 0, BOX_FLAGS, BORDER);

    box = AddLabelledBox(page, row, wxT("Dedicated"));
    CreateChoice(page, ID_DEDICATED_COMBO, wxSize(30, 15), noYes, wxT("N"), m_DedicatedCombo);
    box->Add(m_DedicatedCombo, 0, BOX_FLAGS, BORDER);

    wxArrayString modes;
    modes.Add(wxT("FPS"));
    modes.Add(wxT("Movie"));
    box = AddLabelledBox(page, row, wxT("Mode"));
    // ModeArg later receives the choice's text, not its index.
    CreateChoice(page, ID_MODE_COMBO, wxSize(40, 15), modes, wxT("FPS"), m_ModeCombo);
    box->Add(m_ModeCombo, 0, BOX_FLAGS, BORDER);

    row = new wxFlexGridSizer(1, 3, 0, 0);
    grid->Add(row, 0, ROW_FLAGS, BORDER);
    // The spacers on each side keep the button in the middle cell of three.
    row->Add(5, 5, 0, ROW_FLAGS, BORDER);
    m_LaunchServerButton = new wxButton(page, ID_LAUNCH_SERVER, _("Launch"), wxDefaultPosition,
                                        wxDefaultSize, 0);
    row->Add(m_LaunchServerButton, 0, ROW_FLAGS, BORDER);
    row->Add(5, 5, 0, ROW_FLAGS, BORDER);

    notebook->AddPage(page, _("Server"), false, -1);
}

void KVEL::OnServerNameUpdated(wxCommandEvent& event)
{
    if (m_ServerNameText)
        m_ServerNameArg = QuotedArg(wxT("-n"), m_ServerNameText->GetValue());
    event.Skip();
}

void KVEL::OnPlayersSelected(wxCommandEvent& event)
{
    // CreateChoice has already selected a default, so the index is set when CallSettingHandlers
    // first runs this.
    m_PlayersArg = IndexArg(wxT("-c"), m_PlayersCombo->GetSelection());
    event.Skip();
}

void KVEL::OnMModeSelected(wxCommandEvent& event)
{
    m_MModeArg = IndexArg(wxT("-o"), m_MModeCombo->GetSelection());
    event.Skip();
}

void KVEL::OnServerPasswordUpdated(wxCommandEvent& event)
{
    if (m_ServerPasswordText)
        m_ServerPasswordArg = QuotedArg(wxT("-p"), m_ServerPasswordText->GetValue());
    event.Skip();
}

void KVEL::OnDedicatedSelected(wxCommandEvent& event)
{
    m_DedicatedArg = DedicatedArg(m_DedicatedCombo->GetSelection());
    event.Skip();
}

void KVEL::OnModeSelected(wxCommandEvent& event)
{
    // This argument is also read by OnLaunchClientClick.
    m_ModeArg = ModeArg(m_ModeCombo->GetValue());
    event.Skip();
}

void KVEL::OnLaunchServerClick(wxCommandEvent& event)
{
    // The command line runs: prefix, resolution, shaders, vsync, map, name, password, players,
    // MMode, dedicated, mode. The password is split out so the shown copy can swap it.
    const wxString head = m_CommandPrefix + m_ResolutionArg + m_ShadersArg + m_VSyncArg + m_MapArg +
                          m_ServerNameArg;
    const wxString tail = m_PlayersArg + m_MModeArg + m_DedicatedArg + m_ModeArg;
    const wxString commandLine = head + m_ServerPasswordArg + tail;

    // A failure message shows the command line, never the password.
    const wxString noPassword = QuotedArg(wxT("-p"), wxEmptyString);
    // An empty password's fragment is shown as it is. Any other password is shown as
    // QuotedArg("-p", PasswordMask()); only the shown text changes.
    const wxString shownPassword = m_ServerPasswordArg == noPassword
                                       ? noPassword
                                       : QuotedArg(wxT("-p"), PasswordMask());

    // m_ServerProcess is kept apart from m_GameProcess, so a server and a game are each tracked.
    m_ServerProcess = StartGame(commandLine, head + shownPassword + tail);
    ShowProcessOutput(m_ServerProcess);
    event.Skip();
}
