// The launcher window: every control, every command-line fragment, the map
// preview and the references to the game processes it started.
#ifndef KVEL_H
#define KVEL_H

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/string.h>

class wxComboBox;
class wxStaticBitmap;
class wxButton;
class wxTextCtrl;
class wxProcess;
class wxInputStream;
class wxNotebook;
class wxSizer;
class wxFlexGridSizer;
class wxPanel;

// Control identifiers
enum
{
    ID_KVEL = 10000,
    ID_MAIN_PANEL = 10001,
    ID_RESOLUTION_COMBO = 10002,
    ID_SHADERS_COMBO = 10003,
    ID_VSYNC_COMBO = 10004,
    ID_NOTEBOOK = 10005,
    ID_FPS_PAGE = 10006,
    ID_KDR_PAGE = 10007,
    ID_MOVIE_PAGE = 10008,
    ID_SERVER_PAGE = 10009,
    ID_CLIENT_PAGE = 10010,
    ID_LAUNCH_FPS = 10011,
    ID_LAUNCH_KDR = 10012,
    ID_LAUNCH_MOVIE = 10013,
    ID_PLAYERS_COMBO = 10014,
    ID_MMODE_COMBO = 10015,
    ID_SERVER_NAME_TEXT = 10016,
    ID_SERVER_PASSWORD_TEXT = 10017,
    ID_DEDICATED_COMBO = 10018,
    ID_LAUNCH_SERVER = 10019,
    ID_IP_ADDRESS_TEXT = 10020,
    ID_MAP_COMBO = 10021,
    ID_CLIENT_PASSWORD_TEXT = 10022,
    ID_LAUNCH_CLIENT = 10023,
    ID_MODE_COMBO = 10024
};

#define SYMBOL_KVEL_STYLE (wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
#define SYMBOL_KVEL_TITLE _("Morvane Launcher")
#define SYMBOL_KVEL_IDNAME ID_KVEL
#define SYMBOL_KVEL_SIZE wxSize(330, 450)
#define SYMBOL_KVEL_POSITION wxDefaultPosition

class KVEL : public wxFrame
{
    DECLARE_CLASS(KVEL)
    DECLARE_EVENT_TABLE()

public:
    KVEL();
    KVEL(wxWindow* parent, wxWindowID id = SYMBOL_KVEL_IDNAME,
         const wxString& caption = SYMBOL_KVEL_TITLE,
         const wxPoint& pos = SYMBOL_KVEL_POSITION,
         const wxSize& size = SYMBOL_KVEL_SIZE,
         long style = SYMBOL_KVEL_STYLE);

    bool Create(wxWindow* parent, wxWindowID id = SYMBOL_KVEL_IDNAME,
                const wxString& caption = SYMBOL_KVEL_TITLE,
                const wxPoint& pos = SYMBOL_KVEL_POSITION,
                const wxSize& size = SYMBOL_KVEL_SIZE,
                long style = SYMBOL_KVEL_STYLE);

    void Init();
    void CreateControls();

    // Settings row
    void OnResolutionSelected(wxCommandEvent& event);
    void OnShadersSelected(wxCommandEvent& event);
    void OnVSyncSelected(wxCommandEvent& event);
    // Map row
    void OnMapSelected(wxCommandEvent& event);
    // Game-mode pages
    void OnLaunchFpsClick(wxCommandEvent& event);
    void OnLaunchKdrClick(wxCommandEvent& event);
    void OnLaunchMovieClick(wxCommandEvent& event);
    // Server page
    void OnServerNameUpdated(wxCommandEvent& event);
    void OnPlayersSelected(wxCommandEvent& event);
    void OnMModeSelected(wxCommandEvent& event);
    void OnServerPasswordUpdated(wxCommandEvent& event);
    void OnDedicatedSelected(wxCommandEvent& event);
    void OnModeSelected(wxCommandEvent& event);
    void OnLaunchServerClick(wxCommandEvent& event);
    // Client page
    void OnIpAddressUpdated(wxCommandEvent& event);
    void OnClientPasswordUpdated(wxCommandEvent& event);
    void OnLaunchClientClick(wxCommandEvent& event);

    // The one look at what a child just started has written to its
    // standard error.
    void ShowProcessOutput(wxProcess* process);

    // Called when a child ends, just before the toolkit deletes its process
    // object: drops every reference the window holds to it.
    void ForgetProcess(wxProcess* process);

    wxBitmap GetBitmapResource(const wxString& name);
    wxIcon GetIconResource(const wxString& name);

    // Controls
    wxComboBox* m_ResolutionCombo;
    wxComboBox* m_ShadersCombo;
    wxComboBox* m_VSyncCombo;
    wxComboBox* m_MapCombo;
    wxStaticBitmap* m_MapBitmap;
    wxButton* m_LaunchFpsButton;
    wxButton* m_LaunchKdrButton;
    wxButton* m_LaunchMovieButton;
    wxTextCtrl* m_ServerNameText;
    wxComboBox* m_PlayersCombo;
    wxComboBox* m_MModeCombo;
    wxTextCtrl* m_ServerPasswordText;
    wxComboBox* m_DedicatedCombo;
    wxComboBox* m_ModeCombo;
    wxButton* m_LaunchServerButton;
    wxTextCtrl* m_IpAddressText;
    wxTextCtrl* m_ClientPasswordText;
    wxButton* m_LaunchClientButton;
    // Command-line fragments and what they are built from
    wxString m_Width;
    wxString m_Height;
    wxString m_ResolutionArg;
    wxString m_CommandPrefix;
    wxString m_ShadersArg;
    wxString m_VSyncArg;
    wxString m_MapArg;
    wxString m_ServerNameArg;
    wxString m_ServerPasswordArg;
    wxString m_PlayersArg;
    wxString m_MModeArg;
    wxString m_DedicatedArg;
    wxString m_ModeArg;
    wxString m_ConnectScript;
    wxString m_SetMasterScript;
    wxString m_ClientScriptArg;
    // Started children (owned by the toolkit)
    wxProcess* m_GameProcess;
    wxProcess* m_ServerProcess;
    // Map preview
    wxImage m_MapImage;
    wxString m_MapFolder;
    wxInputStream* m_ErrorStream;

private:
    // Construction steps, in the order CreateControls runs them
    void CreateSettingsRow(wxPanel*& mainPanel, wxSizer*& mainGrid);
    void CreateMapRow(wxPanel* mainPanel, wxSizer* mainGrid);
    wxNotebook* CreateNotebookRow(wxPanel* mainPanel, wxSizer* mainGrid, wxSizer*& notebookRow);
    void CreateServerPage(wxNotebook* notebook);
    void CreateClientPage(wxNotebook* notebook);
    void PlaceNotebook(wxSizer* notebookRow, wxNotebook* notebook);
    void AddScreenSizeEntry();
    void SetCommandPrefix();
    void FillMapList();
    void CallSettingHandlers();

    // Construction patterns shared by every row and page
    wxSizer* AddLabelledBox(wxWindow* parent, wxSizer* row, const wxString& label);
    void CreateChoice(wxWindow* parent, wxWindowID id, const wxSize& dialogUnits,
                      const wxArrayString& choices, const wxString& value, wxComboBox*& member);
    void FitChoiceWidth(wxComboBox* combo);
    wxPanel* CreatePage(wxNotebook* notebook, wxWindowID id);

    // Starts one game process; shownCommandLine is what a failure message
    // may show (the command line with its passwords masked).
    wxProcess* StartGame(const wxString& commandLine, const wxString& shownCommandLine);
    void LaunchGameMode(const wxString& modeArg);
};

#endif
