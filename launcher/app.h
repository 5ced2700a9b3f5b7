// The launcher application: registers the image handlers and opens the
// launcher window.
#ifndef APP_H
#define APP_H

#include <wx/app.h>

class KVELApp : public wxApp
{
    DECLARE_CLASS(KVELApp)
    DECLARE_EVENT_TABLE()

public:
    KVELApp();

    void Init();

    virtual bool OnInit() wxOVERRIDE;
    virtual int OnExit() wxOVERRIDE;
};

DECLARE_APP(KVELApp)

#endif
