// The notebook with the game-mode pages, and the start of the game program.
#include "kvel.h"
#include "kvel_layout.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/stream.h>

#include "bytestext.h"
#include "childprocess.h"
#include "fragments.h"
#include "processstart.h"

namespace
{
// At most this much of a child's first output is shown.
const size_t FIRST_OUTPUT_MAX = 2048;

// The bytes as text in the system's narrow character set: the ANSI code
// page on Windows, elsewhere the character set of the user's environment
// (the launcher sets no C locale of its own).
wxString NarrowText(const char* bytes, size_t count)
{
#ifdef __WXMSW__
    return BytesAsText(bytes, count, wxConvLibc);
#else
    const wxString name = wxLocale::GetSystemEncodingName();
    // ISO-8859-1 maps every byte value to a character, so the fallback can decode any output.
    const wxCSConv narrow(name.empty() ? wxString("ISO-8859-1") : name);
    return BytesAsText(bytes, count, narrow);
#endif
}
}

// Creates the notebook's row and the three game-mode pages, and hands the row back through
// notebookRow. The notebook itself goes into the row only later, in PlaceNotebook, after
// CreateControls has added the Server and Client pages.
wxNotebook* KVEL::CreateNotebookRow(wxPanel* mainPanel, wxSizer* mainGrid, wxSizer*& notebookRow)
{
    notebookRow = new wxFlexGridSizer(1, 1, 0, 0);
    mainGrid->Add(notebookRow, 0, ROW_FLAGS, BORDER);

    wxNotebook* notebook = new wxNotebook(mainPanel, ID_NOTEBOOK, wxDefaultPosition,
                                          ConvertDialogToPixels(wxSize(210, 130)), 0);

    // One entry per game-mode page: the page's grid size, its button's id, and a pointer to the
    // KVEL member that receives the button.
    struct GamePage
    {
        wxWindowID pageId;
        const wxChar* label;
        int rows;
        int cols;
        wxWindowID buttonId;
        wxButton* KVEL::*button;
    };
    // The array order is the page order in the notebook: FPS, KDR, Movie Tessiv.
    static const GamePage pages[] = {
        { ID_FPS_PAGE, wxT("FPS"), 1, 3, ID_LAUNCH_FPS, &KVEL::m_LaunchFpsButton },
        { ID_KDR_PAGE, wxT("KDR"), 2, 2, ID_LAUNCH_KDR, &KVEL::m_LaunchKdrButton },
        { ID_MOVIE_PAGE, wxT("Movie Tessiv"), 2, 2, ID_LAUNCH_MOVIE, &KVEL::m_LaunchMovieButton },
    };
    for (size_t i = 0; i < WXSIZEOF(pages); i++)
    {
        wxPanel* page = CreatePage(notebook, pages[i].pageId);
        // The grid only sizes the page: FPS gets 1×3 cells and the others 2×2, yet each holds just
        // its button.
        wxFlexGridSizer* grid = new wxFlexGridSizer(pages[i].rows, pages[i].cols, 0, 0);
        grid->AddGrowableCol(0, 0);
        page->SetSizer(grid, true);

        wxButton* button = new wxButton(page, pages[i].buttonId, _("Launch"), wxDefaultPosition,
                                        wxDefaultSize, 0);
        // Stores the button through the member pointer; the first entry, for example, sets
        // m_LaunchFpsButton.
        this->*pages[i].button = button;
        grid->Add(button, 0, ROW_FLAGS, BORDER);

        // The labels are plain wxT literals, so they are translated here at run time.
        notebook->AddPage(page, wxGetTranslation(pages[i].label), false, -1);
    }
    return notebook;
}

void KVEL::PlaceNotebook(wxSizer* notebookRow, wxNotebook* notebook)
{
    notebookRow->Add(notebook, 0, ROW_FLAGS, BORDER);
}

void KVEL::SetCommandPrefix()
{
    m_CommandPrefix = CommandPrefix();
}

void KVEL::OnLaunchFpsClick(wxCommandEvent& event)
{
    // The mode argument brings its own trailing space because it is the last piece appended to the
    // command line.
    LaunchGameMode(wxT("-gfps "));
    event.Skip();
}

void KVEL::OnLaunchKdrClick(wxCommandEvent& event)
{
    LaunchGameMode(wxT("-gkdr "));
    event.Skip();
}

void KVEL::OnLaunchMovieClick(wxCommandEvent& event)
{
    LaunchGameMode(wxT("-gmovie "));
    event.Skip();
}

// The command line carries no password, so the same string is both run and shown on failure.
void KVEL::LaunchGameMode(const wxString& modeArg)
{
    const wxString commandLine =
        m_CommandPrefix + m_ResolutionArg + m_ShadersArg + m_VSyncArg + m_MapArg + modeArg;
    m_GameProcess = StartGame(commandLine, commandLine);
    ShowProcessOutput(m_GameProcess);
}

wxProcess* KVEL::StartGame(const wxString& commandLine, const wxString& shownCommandLine)
{
    // The process object gets this window as its parent.
    ChildProcess* process = new ChildProcess(this);
    unsigned long error = 0;
    const long pid = ExecuteCommandLine(commandLine, process, &error);
    // A pid of 0 means no child exists, so no end will ever reach the object; it is deleted here.
    // The system error code goes to the log with the shown command line.
    if (!pid)
    {
        delete process;
        wxLogSysError(static_cast<long>(error), _("Execution of command '%s' failed"),
                      shownCommandLine);
        return NULL;
    }
    process->StartDraining();
    return process;
}

// Shows what the child has written to its error stream by the time this runs, at most
// FIRST_OUTPUT_MAX bytes. If nothing is waiting yet, no dialog appears, and later output is not
// shown here.
void KVEL::ShowProcessOutput(wxProcess* process)
{
    if (!process)
        return;

    // Kept in a member so that ForgetProcess can clear it once the process is gone.
    m_ErrorStream = process->GetErrorStream();
    if (!m_ErrorStream || !m_ErrorStream->CanRead())
        return;

    char* buffer = new char[FIRST_OUTPUT_MAX];
    m_ErrorStream->Read(buffer, FIRST_OUTPUT_MAX);
    // LastRead gives the bytes actually read, which may be fewer than requested; a child that
    // wrote 300 bytes gives 300.
    const size_t count = m_ErrorStream->LastRead();
    if (count == 0)
    {
        // The stream had ended: the child wrote nothing.
        delete[] buffer;
        return;
    }

    // Decoded before the buffer is freed on the next line.
    const wxString text = NarrowText(buffer, count);
    delete[] buffer;

    wxMessageBox(text, wxT("Message"), wxOK | wxCENTRE, NULL);
}

// Clears every member that still refers to process, so none of them points at it afterwards. The
// error stream is matched by pointer against the process's own stream. process is dereferenced
// whenever m_ErrorStream is set, so it must not be NULL.
void KVEL::ForgetProcess(wxProcess* process)
{
    if (m_GameProcess == process)
        m_GameProcess = NULL;
    if (m_ServerProcess == process)
        m_ServerProcess = NULL;
    if (m_ErrorStream && m_ErrorStream == process->GetErrorStream())
        m_ErrorStream = NULL;
}
