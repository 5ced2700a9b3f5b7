/*
 * Keeps a static list of children whose output is being drained, and one shared timer that, every
 * 50 ms, reads and throws away whatever waits on each child's output and error pipes.
 * StartDraining adds a child and starts the timer; the destructor removes it and stops the timer
 * once the list is empty. A module deletes the timer when the toolkit shuts down.
 */
#include "childprocess.h"

#include <wx/module.h>
#include <wx/stream.h>
#include <wx/timer.h>

#include <vector>

#include "kvel.h"

namespace
{
// Children from StartDraining until their destruction; m_Draining keeps each one in it at most
// once.
std::vector<ChildProcess*> s_running;

class DrainTimer : public wxTimer
{
public:
    virtual void Notify() wxOVERRIDE { ChildProcess::DrainAll(); }
};

DrainTimer* s_timer = NULL;
const int DRAIN_INTERVAL_MS = 50;

void DiscardWaiting(wxInputStream* stream)
{
    char buffer[4096];
    while (stream && stream->CanRead())
    {
        stream->Read(buffer, sizeof(buffer));
        // A read that yields nothing ends the loop even while CanRead still answers true.
        if (stream->LastRead() == 0)
            break;
    }
}

// Stops the timer when the toolkit shuts down.
class DrainModule : public wxModule
{
public:
    virtual bool OnInit() wxOVERRIDE { return true; }
    virtual void OnExit() wxOVERRIDE
    {
        delete s_timer;
        s_timer = NULL;
    }

private:
    wxDECLARE_DYNAMIC_CLASS(DrainModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(DrainModule, wxModule);
}

ChildProcess::ChildProcess(KVEL* owner)
    : wxProcess(wxPROCESS_REDIRECT), m_Owner(owner), m_Draining(false)
{
}

ChildProcess::~ChildProcess()
{
    if (m_Draining)
    {
        for (size_t i = 0; i < s_running.size(); i++)
        {
            if (s_running[i] == this)
            {
                s_running.erase(s_running.begin() + i);
                break;
            }
        }
        // The timer object is kept for a later child; only the module deletes it.
        if (s_running.empty() && s_timer)
            s_timer->Stop();
    }
}

void ChildProcess::StartDraining()
{
    if (m_Draining)
        return;
    m_Draining = true;
    s_running.push_back(this);
    if (!s_timer)
        s_timer = new DrainTimer;
    if (!s_timer->IsRunning())
        s_timer->Start(DRAIN_INTERVAL_MS);
}

void ChildProcess::Drain()
{
    DiscardWaiting(GetInputStream());
    DiscardWaiting(GetErrorStream());
}

void ChildProcess::OnTerminate(int pid, int status)
{
    if (m_Owner)
        m_Owner->ForgetProcess(this);
    // No parent handler: the base class deletes the object.
    wxProcess::OnTerminate(pid, status);
}

void ChildProcess::DrainAll()
{
    // Draining never ends a child, so the list does not change meanwhile.
    for (size_t i = 0; i < s_running.size(); i++)
        s_running[i]->Drain();
}

size_t ChildProcess::RunningCount()
{
    return s_running.size();
}
