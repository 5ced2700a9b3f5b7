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
#include <string>
#include <vector>

#include <elf.h>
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

// 0 when the program interpreter a program names (its dynamic loader, or a
// script's "#!" line) can run; none named is fine.
int CheckInterpreter(const std::string& interpreter)
{
    if (interpreter.empty())
        return 0;
    struct stat info;
    if (stat(interpreter.c_str(), &info) != 0)
        return errno;
    if (!S_ISREG(info.st_mode))
        return EACCES;
    return access(interpreter.c_str(), X_OK) != 0 ? errno : 0;
}

// The dynamic loader an ELF program names (a program built for another
// word size may name one this system lacks), or the empty text.
template <typename Ehdr, typename Phdr> std::string ElfInterpreterOf(FILE* file)
{
    Ehdr header;
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(&header, sizeof header, 1, file) != 1)
        return std::string();
    for (unsigned i = 0; i < header.e_phnum && i < 256; i++)
    {
        Phdr program;
        if (std::fseek(file, static_cast<long>(header.e_phoff + i * header.e_phentsize), SEEK_SET) != 0 ||
            std::fread(&program, sizeof program, 1, file) != 1)
            return std::string();
        if (program.p_type != PT_INTERP)
            continue;
        if (program.p_filesz == 0 || program.p_filesz > 4096 ||
            std::fseek(file, static_cast<long>(program.p_offset), SEEK_SET) != 0)
            return std::string();
        std::string name(program.p_filesz, '\0');
        if (std::fread(&name[0], 1, name.size(), file) != name.size())
            return std::string();
        return name.substr(0, name.find('\0'));
    }
    return std::string();
}

std::string ElfInterpreter(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return std::string();
    unsigned char ident[EI_NIDENT] = {};
    std::string interpreter;
    if (std::fread(ident, 1, sizeof ident, file) == sizeof ident && ident[EI_DATA] == ELFDATA2LSB)
    {
        if (ident[EI_CLASS] == ELFCLASS64)
            interpreter = ElfInterpreterOf<Elf64_Ehdr, Elf64_Phdr>(file);
        else if (ident[EI_CLASS] == ELFCLASS32)
            interpreter = ElfInterpreterOf<Elf32_Ehdr, Elf32_Phdr>(file);
    }
    std::fclose(file);
    return interpreter;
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
    char head[256] = {};
    const size_t got = std::fread(head, 1, sizeof head - 1, file);
    std::fclose(file);
    if (got >= 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0)
        return CheckInterpreter(ElfInterpreter(path));
    if (got < 2 || head[0] != '#' || head[1] != '!')
        return ENOEXEC;

    // A program runs only when its interpreter does. Were it missing, exec
    // would fail in the child after the start, and the toolkit would write
    // the whole command line, passwords included, to the child's standard
    // error.
    const char* start = head + 2;
    while (*start == ' ' || *start == '\t')
        start++;
    const size_t length = std::strcspn(start, " \t\r\n");
    if (length == 0)
        return ENOEXEC;
    return CheckInterpreter(std::string(start, length));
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
