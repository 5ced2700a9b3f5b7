// The "Client" page: the game program started as a client of a server.
#include "kvel.h"
#include "kvel_layout.h"

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "fragments.h"

// Builds the page as a one-column grid with two rows: the address and password boxes side by side,
// then the Launch button. The page is appended after whatever pages the notebook already holds.
void KVEL::CreateClientPage(wxNotebook* notebook)
{
    wxPanel* page = CreatePage(notebook, ID_CLIENT_PAGE);
    wxFlexGridSizer* grid = new wxFlexGridSizer(2, 1, 0, 0);
    // The single column takes the page's width, so the rows, added with ROW_FLAGS, centre across
    // the whole page.
    grid->AddGrowableCol(0, 0);
    page->SetSizer(grid, true);

    wxFlexGridSizer* fieldRow = new wxFlexGridSizer(1, 2, 0, 0);
    grid->Add(fieldRow, 0, ROW_FLAGS, BORDER);

    wxSizer* box = AddLabelledBox(page, fieldRow, wxT("IP Address"));
    // The default address reaches m_ConnectScript only when CallSettingHandlers runs
    // OnIpAddressUpdated after all controls exist.
    m_IpAddressText = new wxTextCtrl(page, ID_IP_ADDRESS_TEXT, _("192.168.1.10"), wxDefaultPosition,
                                     ConvertDialogToPixels(wxSize(70, 15)), 0);
    box->Add(m_IpAddressText, 0, BOX_FLAGS, BORDER);

    box = AddLabelledBox(page, fieldRow, wxT("Password"));
    // wxTE_PASSWORD only hides what is typed; OnClientPasswordUpdated still reads the plain value.
    m_ClientPasswordText = new wxTextCtrl(page, ID_CLIENT_PASSWORD_TEXT, wxEmptyString,
                                          wxDefaultPosition, ConvertDialogToPixels(wxSize(70, 15)),
                                          wxTE_PASSWORD);
    box->Add(m_ClientPasswordText, 0, BOX_FLAGS, BORDER);

    wxFlexGridSizer* buttonRow = new wxFlexGridSizer(1, 1, 0, 0);
    grid->Add(buttonRow, 0, ROW_FLAGS, BORDER);
    m_LaunchClientButton = new wxButton(page, ID_LAUNCH_CLIENT, _("Launch"), wxDefaultPosition,
                                        wxDefaultSize, 0);
    buttonRow->Add(m_LaunchClientButton, 0, ROW_FLAGS, BORDER);

    notebook->AddPage(page, _("Client"), false, -1);
}

// Each change of the address rebuilds the connect fragment, then the combined client argument
// together with the last password fragment. The launch reads only m_ClientScriptArg, so both text
// handlers must rebuild it. While the control pointer is still NULL, the old connect fragment is
// kept.
void KVEL::OnIpAddressUpdated(wxCommandEvent& event)
{
    if (m_IpAddressText)
        m_ConnectScript = ConnectScript(m_IpAddressText->GetValue());
    // Built from both fragments here, so the launch needs no further work on them.
    m_ClientScriptArg = ClientScriptArg(m_ConnectScript, m_SetMasterScript);
    event.Skip();
}

// The counterpart of OnIpAddressUpdated: the password fragment changes, and the connect fragment
// is reused as it stands.
void KVEL::OnClientPasswordUpdated(wxCommandEvent& event)
{
    if (m_ClientPasswordText)
        m_SetMasterScript = SetMasterScript(m_ClientPasswordText->GetValue());
    m_ClientScriptArg = ClientScriptArg(m_ConnectScript, m_SetMasterScript);
    event.Skip();
}

void KVEL::OnLaunchClientClick(wxCommandEvent& event)
{
    // The mode argument comes from the Server page's Mode choice. No map argument goes into a
    // client's command line.
    const wxString head = m_CommandPrefix + m_ResolutionArg + m_ShadersArg + m_VSyncArg + m_ModeArg;
    const wxString commandLine = head + m_ClientScriptArg;

    // A failure message shows the command line, never the password.
    const wxString noPassword = SetMasterScript(wxEmptyString);
    // If the password fragment equals the one built from an empty password, nothing secret is in
    // the argument and it is shown unchanged. Otherwise the shown copy is rebuilt with
    // PasswordMask() in place of the password. Only the shown text is masked; commandLine still
    // carries the real password.
    const wxString shownScript = m_SetMasterScript == noPassword
                                     ? m_ClientScriptArg
                                     : ClientScriptArg(m_ConnectScript, SetMasterScript(PasswordMask()));

    // On failure StartGame logs the error and returns NULL, and ShowProcessOutput then returns at
    // once. m_GameProcess is the same member the game-mode launches set.
    m_GameProcess = StartGame(commandLine, head + shownScript);
    ShowProcessOutput(m_GameProcess);
    event.Skip();
}
