/*
 * Test support for the launcher window. It starts the toolkit with its own main, builds windows,
 * and drives combos and buttons by sending the events a user's action would send. GameFolder gives
 * each test an empty working directory and restores the previous one when it goes out of scope.
 * DialogCatcher and LogCatcher collect dialogs and log messages instead of letting them appear,
 * and Pump lets pending events run. main must start the toolkit and an active event loop before
 * RUN_ALL_TESTS, and tears them down in reverse order afterwards.
 */
#include "harness.h"
#include "pictures.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/evtloop.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace
{
// The toolkit set up as the launcher's application does it.
class TestApp : public wxApp
{
public:
    virtual bool OnInit() wxOVERRIDE
    {
        AddStartupImageHandlers();
        // Returning true lets CallOnInit in main succeed.
        return true;
    }
};
}

// There is no generated main; the main below starts the toolkit itself after gtest has read its
// flags.
wxIMPLEMENT_APP_NO_MAIN(TestApp);

void WindowDeleter::operator()(KVEL* window) const
{
    // A plain delete destroys the window at once instead of scheduling it, so nothing outlives the
    // test that made it.
    delete window;
}

WindowPtr MakeWindow()
{
    return WindowPtr(new KVEL(NULL, ID_KVEL, "Morvane Launcher", wxDefaultPosition, wxSize(330, 450),
                              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX));
}

void Select(wxComboBox* combo, int index)
{
    // SetSelection alone raises no event. The event built here carries the index and string a real
    // choice carries, and it is processed synchronously, so the fragment is already updated when
    // Select returns.
    combo->SetSelection(index);
    wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
    event.SetEventObject(combo);
    event.SetInt(index);
    event.SetString(combo->GetString(index));
    combo->GetEventHandler()->ProcessEvent(event);
}

void SelectString(wxComboBox* combo, const wxString& text)
{
    // The search is case-sensitive. If the text is absent, ASSERT_NE fails and returns before
    // Select runs.
    const int index = combo->FindString(text, true);
    ASSERT_NE(index, wxNOT_FOUND) << text;
    Select(combo, index);
}

void Click(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// SetValue sends the text event a user's typing sends.
void TypeText(wxTextCtrl* field, const wxString& text)
{
    field->SetValue(text);
}

GameFolder::GameFolder()
{
    static int s_count = 0;
    m_previous = wxGetCwd();
    do
    {
        // The process id together with a running counter keeps folder names distinct, and the loop
        // skips names left behind by earlier runs.
        m_path = wxString::Format("%s%clauncher-test-%lu-%d", wxFileName::GetTempDir(),
                                  wxFILE_SEP_PATH, wxGetProcessId(), ++s_count);
    } while (wxDirExists(m_path));
    EXPECT_TRUE(wxMkdir(m_path, 0700)) << m_path;
    // The window resolves its relative game paths against the working directory, so they land
    // inside this new folder.
    wxSetWorkingDirectory(m_path);
}

GameFolder::~GameFolder()
{
    // The previous directory is restored first so that the removed folder is not left as the
    // working directory.
    wxSetWorkingDirectory(m_previous);
    wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
}

void GameFolder::Write(const wxString& relative, const std::string& bytes)
{
    wxFileName name(m_path + wxFILE_SEP_PATH + relative);
    // Parent folders are created first, so a path like "packages/base/x" can be written directly.
    // wxFFile closes the file when it goes out of scope.
    wxFileName::Mkdir(name.GetPath(), 0755, wxPATH_MKDIR_FULL);
    wxFFile file(name.GetFullPath(), "wb");
    ASSERT_TRUE(file.IsOpened()) << relative;
    file.Write(bytes.data(), bytes.size());
}

void GameFolder::MakeDir(const wxString& relative)
{
    wxFileName::Mkdir(m_path + wxFILE_SEP_PATH + relative, 0755, wxPATH_MKDIR_FULL);
}

wxString GameFolder::MapFolder() const
{
    const wxString sep = wxFILE_SEP_PATH;
    // The trailing separator means a file name can be appended directly.
    return m_path + sep + "packages" + sep + "base" + sep;
}

int DialogCatcher::Enter(wxDialog* dialog)
{
    Shown item;
    item.caption = dialog->GetTitle();
    item.style = 0;
    item.hasParent = dialog->GetParent() != NULL;
    if (wxMessageDialogBase* box = dynamic_cast<wxMessageDialogBase*>(dialog))
    {
        item.message = box->GetMessage();
        // Only message dialogs report a text and style; other dialogs keep style 0 and an empty
        // message.
        item.style = box->GetMessageDialogStyle();
    }
    shown.push_back(item);
    // Returning wxID_OK makes each modal call return at once, as if the user had confirmed.
    return wxID_OK;
}

LogCatcher::LogCatcher()
{
    // The previous target is kept, not deleted, and reinstated by the destructor.
    m_previous = wxLog::SetActiveTarget(this);
}

LogCatcher::~LogCatcher()
{
    wxLog::SetActiveTarget(m_previous);
}

void LogCatcher::DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info)
{
    // Fatal errors and errors are collected in errors as well; every level, errors included, also
    // goes into messages.
    if (level <= wxLOG_Error)
        errors.push_back(msg);
    messages.push_back(msg);
    wxUnusedVar(info);
}

wxString SystemErrorText(unsigned long code)
{
    return wxString::Format("(error %lu: %s)", code, wxSysErrorMsgStr(code));
}

wxString NotFoundText()
{
    // Builds the text for system error code 2, for comparison with what the launcher reports for a
    // missing program.
    return SystemErrorText(2);
}

void Pump(int milliseconds)
{
    wxStopWatch watch;
    while (watch.Time() < milliseconds)
    {
        // Yield(true) processes pending events even when called again before returning, and the 5
        // ms sleep keeps the loop from spinning. A value of zero or less returns immediately.
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has already removed its own flags from argc and argv before the toolkit sees
    // them.
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
    {
        fprintf(stderr, "the toolkit could not be initialised (is DISPLAY set?)\n");
        return 1;
    }
    // Messages go to the standard error, never into a box that waits.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // Keep the event loop alive while tests run.
    wxEventLoopBase* loop = wxTheApp->GetTraits()->CreateEventLoop();
    // Yield and pending events need an active loop even though no test enters it.
    wxEventLoopBase::SetActive(loop);
    const int result = RUN_ALL_TESTS();
    wxEventLoopBase::SetActive(NULL);
    delete loop;
    // OnExit runs before wxEntryCleanup so that the application object is still alive when it is
    // called.
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
