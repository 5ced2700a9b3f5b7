#include "processstart.h"

#include <wx/log.h>
#include <wx/process.h>
#include <wx/utils.h>

#ifndef __WXMSW__
#include "cmdline.h"

#include <wx/module.h>
#include <wx/stream.h>
#include <wx/strconv.h>
#include <wx/timer.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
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
// current directory, with '/' for '\', never a bare name that a search would
// look up on PATH.
wxString ProgramPath(const wxString& windowsName)
{
    wxString path = windowsName;
    path.Replace("\\", "/");
    if (!path.empty() && !path.Contains("/"))
        path = "./" + path;
    return path;
}

// The bytes of an argument, made as the toolkit makes a file name's bytes:
// a map name that the listing decoded from bytes that are no valid text
// goes back as those very bytes.
wxCharBuffer ArgumentBytes(const wxString& arg)
{
    if (arg.empty())
        return wxCharBuffer("");
    wxCharBuffer bytes = wxConvFileName->cWX2MB(arg.wc_str());
    if (!bytes.data())
        bytes = wxSafeConvertWX2MB(arg.wc_str());
    return bytes;
}

// The launcher's end of a pipe to a child: CanRead tells, without waiting,
// whether bytes are waiting, and the end of the child's writing shows as
// the end of the stream. Closes the descriptor with the stream.
class PipeInputStream : public wxInputStream {
public:
    explicit PipeInputStream(int fd) : m_fd(fd) {}
    ~PipeInputStream() override { close(m_fd); }

    bool CanRead() const override
    {
        if (m_ended)
            return false;
        struct pollfd ready = {m_fd, POLLIN, 0};
        if (poll(&ready, 1, 0) <= 0)
            return false;
        int waiting = 0;
        if (ioctl(m_fd, FIONREAD, &waiting) == 0 && waiting > 0)
            return true;
        // Ready, with nothing waiting: every writer has closed its end.
        if (ready.revents & (POLLHUP | POLLERR))
            m_ended = true;
        return false;
    }

    bool Eof() const override
    {
        CanRead();
        return m_ended;
    }

protected:
    size_t OnSysRead(void* buffer, size_t size) override
    {
        ssize_t got;
        do
            got = read(m_fd, buffer, size);
        while (got < 0 && errno == EINTR);
        if (got > 0)
            return static_cast<size_t>(got);
        if (got == 0)
            m_ended = true;
        m_lasterror = got == 0 ? wxSTREAM_EOF : wxSTREAM_READ_ERROR;
        return 0;
    }

private:
    int m_fd;
    mutable bool m_ended = false;
};

// A pipe whose ends are closed on exec and lie above the three standard
// descriptors, so that setting up the child's 0, 1 and 2 never overwrites
// one of them. 0, or the errno.
int MakePipe(int ends[2])
{
    if (pipe2(ends, O_CLOEXEC) != 0)
        return errno;
    for (int i = 0; i < 2; i++) {
        if (ends[i] > STDERR_FILENO)
            continue;
        const int moved = fcntl(ends[i], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        const int error = errno;
        close(ends[i]);
        ends[i] = moved;
        if (moved < 0) {
            close(ends[1 - i]);
            ends[1 - i] = -1;
            return error;
        }
    }
    return 0;
}

// The three pipes of a redirected child: its standard input, output and
// error. The child's ends become its 0, 1 and 2; the launcher's go to the
// process object.
class ChildPipes {
public:
    ChildPipes() = default;
    ~ChildPipes()
    {
        for (int& fd : m_fds)
            if (fd >= 0)
                close(fd);
    }
    ChildPipes(const ChildPipes&) = delete;
    ChildPipes& operator=(const ChildPipes&) = delete;

    // 0, or the errno of the pipe that could not be made.
    int Open()
    {
        for (int i = 0; i < 3; i++) {
            const int error = MakePipe(&m_fds[2 * i]);
            if (error != 0)
                return error;
        }
        return 0;
    }

    // The child's end of its standard descriptor fd (0, 1 or 2).
    int ChildEnd(int fd) const { return fd == STDIN_FILENO ? m_fds[0] : m_fds[2 * fd + 1]; }

    // Hands the launcher's ends to process and closes the child's.
    void HandOver(wxProcess* process)
    {
        process->SetPipeStreams(new PipeInputStream(Take(2)), new wxFileOutputStream(Take(1)),
                                new PipeInputStream(Take(4)));
        for (int& fd : m_fds)
            if (fd >= 0) {
                close(fd);
                fd = -1;
            }
    }

private:
    int Take(int index)
    {
        const int fd = m_fds[index];
        m_fds[index] = -1;
        return fd;
    }

    // Read and write end of the input, output and error pipe, in turn.
    int m_fds[6] = {-1, -1, -1, -1, -1, -1};
};

// Ignores SIGPIPE while it lives, so that a child started meanwhile starts
// with it ignored (an ignored signal stays ignored across exec).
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

// Notices, without waiting, when a started child has ended, and tells its
// process object, as the toolkit does for the children it starts itself.
class ChildWatch : public wxTimer {
public:
    void Add(pid_t pid, wxProcess* process)
    {
        m_children.emplace_back(pid, process);
        if (!IsRunning())
            Start(WATCH_INTERVAL_MS);
    }

    void Notify() override
    {
        // An end handler may start further children, or run an event loop
        // in which this runs again: work on a copy, and skip each child
        // that is gone from the list meanwhile, told of its end already.
        const std::vector<Child> children = m_children;
        for (const Child& child : children) {
            const auto listed = std::find(m_children.begin(), m_children.end(), child);
            if (listed == m_children.end())
                continue;
            int status = 0;
            const pid_t ended = waitpid(child.first, &status, WNOHANG);
            if (ended == 0 || (ended < 0 && errno != ECHILD))
                continue;
            m_children.erase(listed);
            int code = -1;  // reaped by someone else: the status is lost
            if (ended > 0)
                code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
            if (child.second)
                child.second->OnTerminate(static_cast<int>(child.first), code);
        }
        if (m_children.empty())
            Stop();
    }

    // Lets go of the children that still run: their process objects go,
    // the children go on.
    ~ChildWatch() override
    {
        for (const Child& child : m_children)
            delete child.second;
    }

private:
    typedef std::pair<pid_t, wxProcess*> Child;
    static const int WATCH_INTERVAL_MS = 50;
    std::vector<Child> m_children;
};

#if !MORVANE_HAVE_SPAWN_CLOSEFROM
// Marks close-on-exec a descriptor above the standard streams that this
// process holds without it, its own or handed down by whoever started it.
void KeepFromChildren(int fd)
{
    const int flags = fcntl(fd, F_GETFD);
    if (fd > STDERR_FILENO && flags >= 0 && !(flags & FD_CLOEXEC))
        fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}
#endif

// Sees to it that the child closes every descriptor above its standard
// streams. 0, or the errno.
int CloseAboveStandardStreams(posix_spawn_file_actions_t* actions)
{
#if MORVANE_HAVE_SPAWN_CLOSEFROM
    return posix_spawn_file_actions_addclosefrom_np(actions, STDERR_FILENO + 1);
#else
    // Without a close-from action, every descriptor that would go through
    // exec is marked close-on-exec here: those that /proc lists, or, where
    // /proc is not mounted, every number below the process's limit. The
    // launcher hands none of them on to anyone.
    (void)actions;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (const struct dirent* entry = readdir(dir)) {
            char* end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == '\0' && fd <= INT_MAX && fd != dirfd(dir))
                KeepFromChildren(static_cast<int>(fd));
        }
        closedir(dir);
        return 0;
    }
    const long limit = std::min<long>(sysconf(_SC_OPEN_MAX), INT_MAX);
    for (long fd = STDERR_FILENO + 1; fd < limit; fd++)
        KeepFromChildren(static_cast<int>(fd));
    return 0;
#endif
}

ChildWatch* s_watch = nullptr;

// Stops watching when the toolkit shuts down; children still running then
// go on, unwatched and without their process objects.
class ChildWatchModule : public wxModule {
public:
    ChildWatchModule()
    {
        // The watch is a timer: it must go before the toolkit's own timers
        // do, where those are its own (in a program without a GUI).
        if (wxClassInfo::FindClass("wxTimerUnixModule"))
            AddDependency("wxTimerUnixModule");
    }
    bool OnInit() override { return true; }
    void OnExit() override
    {
        delete s_watch;
        s_watch = nullptr;
    }

private:
    wxDECLARE_DYNAMIC_CLASS(ChildWatchModule);
};

wxIMPLEMENT_DYNAMIC_CLASS(ChildWatchModule, wxModule);

} // namespace

long ExecuteCommandLine(const wxString& commandLine, wxProcess* process,
                        unsigned long* sysError)
{
    *sysError = 0;
    const wxArrayString args = SplitWindowsCommandLine(commandLine);

    std::vector<wxCharBuffer> bytes;
    bytes.reserve(args.size());
    bytes.push_back(ArgumentBytes(ProgramPath(args[0])));
    for (size_t i = 1; i < args.size(); ++i)
        bytes.push_back(ArgumentBytes(args[i]));
    std::vector<char*> argv;
    argv.reserve(bytes.size() + 1);
    for (wxCharBuffer& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    const bool redirect = process && process->IsRedirected();
    ChildPipes pipes;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int error = redirect ? pipes.Open() : 0;
    if (error == 0 && redirect) {
        for (int fd = STDIN_FILENO; fd <= STDERR_FILENO && error == 0; fd++)
            error = posix_spawn_file_actions_adddup2(&actions, pipes.ChildEnd(fd), fd);
    }
    // The child gets its three standard streams and nothing else of ours,
    // as with the toolkit's own start.
    if (error == 0)
        error = CloseAboveStandardStreams(&actions);

    // posix_spawn, not posix_spawnp: the path is never looked up on PATH.
    // Whatever keeps exec from running the program (no such file, no right
    // to run it, no program format this system knows, a missing
    // interpreter) comes back here as exec's own error, and nothing runs.
    pid_t pid = 0;
    if (error == 0) {
        SigPipeIgnored ignored;
        error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        *sysError = static_cast<unsigned long>(error);
        return 0;
    }

    if (process) {
        process->SetPid(pid);
        if (redirect)
            pipes.HandOver(process);
    }
    // Watched even without a process object, so that it is waited for.
    if (!s_watch)
        s_watch = new ChildWatch;
    s_watch->Add(pid, process);
    return pid;
}

#endif
