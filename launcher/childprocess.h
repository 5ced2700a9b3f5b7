// A game process started by the launcher, with its three standard streams
// redirected to pipes.
#ifndef CHILDPROCESS_H
#define CHILDPROCESS_H

#include <wx/process.h>
#include <wx/weakref.h>

class KVEL;

// The object is deleted when its child ends (OnTerminate); just before, the
// window that started it drops its references. While the child runs, its
// standard output and standard error are read off and thrown away, so that a
// child that writes more than a pipe holds never waits on the launcher.
class ChildProcess : public wxProcess
{
public:
    explicit ChildProcess(KVEL* owner);
    virtual ~ChildProcess();

    // Starts the draining; called once the child runs.
    void StartDraining();

    // Reads and discards what waits on both output pipes.
    void Drain();

    virtual void OnTerminate(int pid, int status) wxOVERRIDE;

    // Drains every running child now (the timer does it every few ms).
    static void DrainAll();

    // Number of children that are still running.
    static size_t RunningCount();

private:
    wxWeakRef<KVEL> m_Owner;
    bool m_Draining;
};

#endif
