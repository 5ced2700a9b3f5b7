// Test harness for the launcher window: the toolkit is initialised once for
// the whole run, and every test builds real windows on the virtual screen.
#ifndef HARNESS_H
#define HARNESS_H

#include <wx/combobox.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

#include "kvel.h"

// The launcher window as the application makes it.
struct WindowDeleter
{
    void operator()(KVEL* window) const;
};
typedef std::unique_ptr<KVEL, WindowDeleter> WindowPtr;
WindowPtr MakeWindow();

// Events as the controls send them, through the window's event table.
void Select(wxComboBox* combo, int index);
void SelectString(wxComboBox* combo, const wxString& text);
void Click(wxWindow* button);
void TypeText(wxTextCtrl* field, const wxString& text);

// A temporary game folder that is the current directory while it lives.
class GameFolder
{
public:
    GameFolder();
    ~GameFolder();
    wxString Path() const { return m_path; }
    // Writes a file (creating folders) relative to the game folder.
    void Write(const wxString& relative, const std::string& bytes = std::string());
    void MakeDir(const wxString& relative);
    wxString MapFolder() const;

private:
    wxString m_path;
    wxString m_previous;
};

// Catches every modal dialog, message boxes included, instead of showing it.
class DialogCatcher : public wxModalDialogHook
{
public:
    DialogCatcher() { Register(); }
    struct Shown
    {
        wxString caption;
        wxString message;
        long style;
        bool hasParent;
    };
    std::vector<Shown> shown;

protected:
    virtual int Enter(wxDialog* dialog) wxOVERRIDE;
    virtual void Exit(wxDialog*) wxOVERRIDE {}
};

// Collects what the toolkit's log receives while it lives.
class LogCatcher : public wxLog
{
public:
    LogCatcher();
    ~LogCatcher();
    std::vector<wxString> errors;    // errors and worse
    std::vector<wxString> messages;  // every message, at any level

protected:
    virtual void DoLogRecord(wxLogLevel level, const wxString& msg,
                             const wxLogRecordInfo& info) wxOVERRIDE;

private:
    wxLog* m_previous;
};

// How a failure report ends when the start failed with the system's error
// code, and when the program to start does not exist.
wxString SystemErrorText(unsigned long code);
wxString NotFoundText();

// Runs the toolkit's event loop for a while, so that children can end and
// timers fire.
void Pump(int milliseconds);
// Pumps until the predicate holds or the limit has passed.
template <typename Predicate> bool PumpUntil(Predicate done, int limitMs = 10000)
{
    for (int waited = 0; waited < limitMs; waited += 20)
    {
        if (done())
            return true;
        Pump(20);
    }
    return done();
}

#endif
