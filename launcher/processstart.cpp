#include "processstart.h"

#include <wx/log.h>
#include <wx/process.h>
#include <wx/utils.h>

#ifndef __WXMSW__
#include "cmdline.h"

#include <wx/strconv.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef __WXMSW__

long ExecuteCommandLine(const wxString& commandLine, wxProcess* process,
                        unsigned long* sysError)
{
    long pid;
    unsigned long error;
    {
        wxLogNull quiet;  // the caller tells the user, in its own words
        pid = wxExecute(commandLine, wxEXEC_ASYNC, process);
        error = wxSysErrorCode();
    }
    *sysError = pid == 0 ? error : 0;
    return pid;
}

#else

namespace {

// The program path of a Windows command line's program name: relative to the
// current directory, with '/' for '\', never a bare name that execvp would
// look up on PATH.
wxString ProgramPath(const wxString& windowsName)
{
    wxString path = windowsName;
    path.Replace("\\", "/");
    if (!path.empty() && !path.Contains("/"))
        path = "./" + path;
    return path;
}

// 0 when path is a program that this process may run, else the errno that
// tells why not (the one exec would give, as far as it can be known before).
int CheckRunnable(const char* path)
{
    if (*path == '\0')
        return ENOENT;
    struct stat info;
    if (stat(path, &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return EACCES;
    if (access(path, X_OK) != 0)
        return errno;

    // A program file, not a text that execvp would hand to the shell.
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return errno;
    char magic[4] = {};
    const size_t got = std::fread(magic, 1, sizeof magic, file);
    std::fclose(file);
    const bool elf = got == 4 && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
    const bool script = got >= 2 && magic[0] == '#' && magic[1] == '!';
    return elf || script ? 0 : ENOEXEC;
}

// Ignores SIGPIPE while it lives, so that a child forked meanwhile starts with
// it ignored (an ignored signal stays ignored across exec).
class SigPipeIgnored {
public:
    SigPipeIgnored()
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        m_saved = sigaction(SIGPIPE, &ignore, &m_previous) == 0;
    }
    ~SigPipeIgnored()
    {
        if (m_saved)
            sigaction(SIGPIPE, &m_previous, nullptr);
    }
    SigPipeIgnored(const SigPipeIgnored&) = delete;
    SigPipeIgnored& operator=(const SigPipeIgnored&) = delete;

private:
    struct sigaction m_previous = {};
    bool m_saved = false;
};

} // namespace

long ExecuteCommandLine(const wxString& commandLine, wxProcess* process,
                        unsigned long* sysError)
{
    *sysError = 0;
    const wxArrayString args = SplitWindowsCommandLine(commandLine);

    // The bytes that exec gets, converted once so that the check below looks
    // at the very file that is then run.
    std::vector<wxCharBuffer> bytes;
    bytes.reserve(args.size());
    bytes.push_back(wxSafeConvertWX2MB(ProgramPath(args[0]).wc_str()));
    for (size_t i = 1; i < args.size(); ++i)
        bytes.push_back(wxSafeConvertWX2MB(args[i].wc_str()));

    const int notRunnable = CheckRunnable(bytes[0].data());
    if (notRunnable != 0) {
        *sysError = static_cast<unsigned long>(notRunnable);
        return 0;
    }

    std::vector<const char*> argv;
    argv.reserve(bytes.size() + 1);
    for (const wxCharBuffer& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    long pid;
    int error;
    {
        SigPipeIgnored ignored;
        wxLogNull quiet;  // the caller tells the user, in its own words
        errno = 0;
        pid = wxExecute(argv.data(), wxEXEC_ASYNC, process);
        error = errno;
    }
    if (pid == 0)  // no pipes or no fork
        *sysError = static_cast<unsigned long>(error != 0 ? error : EAGAIN);
    return pid;
}

#endif
