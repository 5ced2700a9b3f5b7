#include "app.h"

#include "kvel.h"
#include "pictures.h"

IMPLEMENT_APP(KVELApp)

IMPLEMENT_CLASS(KVELApp, wxApp)

BEGIN_EVENT_TABLE(KVELApp, wxApp)
END_EVENT_TABLE()

KVELApp::KVELApp()
{
    Init();
}

void KVELApp::Init()
{
}

// wxApp::OnInit is not called on purpose: the launcher takes no options, so
// its command line is never parsed.
bool KVELApp::OnInit()
{
    AddStartupImageHandlers();

    KVEL* mainWindow = new KVEL(NULL, ID_KVEL, _("Morvane Launcher"), wxDefaultPosition,
                                wxSize(330, 450), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    mainWindow->Show(true);
    return true;
}

int KVELApp::OnExit()
{
    return wxApp::OnExit();
}
