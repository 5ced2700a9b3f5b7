// launch_and_quit COMMAND-LINE: starts the Windows command line from the
// current directory with redirected pipes, prints the child's pid and ends at
// once, reading nothing and leaving the child running.
#include "processstart.h"

#include <wx/init.h>
#include <wx/process.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: launch_and_quit COMMAND-LINE\n");
        return 2;
    }
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    wxProcess* process = new wxProcess(wxPROCESS_REDIRECT);
    unsigned long error = 0;
    const long pid = ExecuteCommandLine(wxString(argv[1]), process, &error);
    if (pid == 0) {
        delete process;
        std::fprintf(stderr, "not started: %s\n", std::strerror(static_cast<int>(error)));
        return 1;
    }
    std::printf("%ld\n", pid);
    return 0;
}
