#include "processstart.h"
#include "testdata.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/process.h>
#include <wx/stream.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Bounds every wait for a child; only a hung child ever reaches it.
constexpr auto kPatience = std::chrono::seconds(120);

const char* const kStandInVariables[] = {
    "MORVANE_STANDIN_RECORD",       "MORVANE_STANDIN_DONE",
    "MORVANE_STANDIN_STDERR_BYTES", "MORVANE_STANDIN_STDERR_DELAY_MS",
    "MORVANE_STANDIN_STDOUT_BYTES", "MORVANE_STANDIN_SLEEP_MS",
};

// What the test learns of a child's end; outlives the process object, which
// the toolkit deletes when the child ends.
struct EndOfChild {
    bool ended = false;
    int status = -1;
    int told = 0;             // how often the end was told
    bool runsEvents = false;  // the end handler runs the event loop a while
};

bool RunEventsUntil(const std::function<bool()>& done);

class WatchedProcess : public wxProcess {
public:
    explicit WatchedProcess(std::shared_ptr<EndOfChild> end)
        : wxProcess(wxPROCESS_REDIRECT), m_end(std::move(end))
    {
    }
    void OnTerminate(int pid, int status) override
    {
        m_end->ended = true;
        m_end->status = status;
        m_end->told++;
        if (m_end->runsEvents) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
            RunEventsUntil([&] { return std::chrono::steady_clock::now() > until; });
        }
        wxProcess::OnTerminate(pid, status);  // nobody handles it: deletes this
    }

private:
    std::shared_ptr<EndOfChild> m_end;
};

struct Start {
    long pid = 0;
    unsigned long error = 0;
    wxProcess* process = nullptr;  // gone once end->ended
    std::shared_ptr<EndOfChild> end = std::make_shared<EndOfChild>();
};

// Runs the toolkit's event loop, which notices ended children, until done()
// holds; false when patience ran out.
bool RunEventsUntil(const std::function<bool()>& done)
{
    wxConsoleEventLoop loop;
    wxEventLoopActivator active(&loop);
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        loop.DispatchTimeout(50);
        wxAppConsole::GetInstance()->ProcessPendingEvents();
    }
    return true;
}

// Waits, without the event loop, until done() holds; false when patience ran
// out.
bool PollUntil(const std::function<bool()>& done)
{
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads exactly count bytes from a blocking stream, or what comes before its
// end.
std::string ReadBytes(wxInputStream* stream, size_t count)
{
    std::string out(count, '\0');
    size_t got = 0;
    while (got < count) {
        stream->Read(&out[got], count - got);
        if (stream->LastRead() == 0)
            break;
        got += stream->LastRead();
    }
    out.resize(got);
    return out;
}

std::string Pattern(size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += static_cast<char>('a' + i % 26);
    return out;
}

// A temporary game folder as the current directory, with the stand-in's
// record file in it.
class ProcessStartTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "morvane-process-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
        m_dir = pattern;
        m_oldDir = fs::current_path();
        fs::current_path(m_dir);
        m_record = m_dir / "record.txt";
        for (const char* name : kStandInVariables)
            unsetenv(name);
        setenv("MORVANE_STANDIN_RECORD", m_record.c_str(), 1);
    }

    void TearDown() override
    {
        // A child still running here belongs to a failed test: stop it, and
        // let the toolkit see its end so that its process object goes too.
        for (const Start& s : m_starts) {
            if (s.pid != 0 && !s.end->ended) {
                kill(static_cast<pid_t>(s.pid), SIGKILL);
                RunEventsUntil([&] { return s.end->ended; });
            }
        }
        for (const char* name : kStandInVariables)
            unsetenv(name);
        fs::current_path(m_oldDir);
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // Puts a copy of the stand-in at path (relative to the game folder).
    void InstallStandIn(const fs::path& path)
    {
        if (path.has_parent_path())
            fs::create_directories(m_dir / path.parent_path());
        fs::copy_file(MORVANE_STANDIN, m_dir / path, fs::copy_options::overwrite_existing);
        fs::permissions(m_dir / path, fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
    }

    Start& Launch(const wxString& commandLine)
    {
        m_starts.emplace_back();
        Start& s = m_starts.back();
        s.process = new WatchedProcess(s.end);
        s.pid = ExecuteCommandLine(commandLine, s.process, &s.error);
        if (s.pid == 0) {  // nothing started: the object is still ours
            delete s.process;
            s.process = nullptr;
        }
        return s;
    }

    // Expects that nothing was started and the error is expected.
    void ExpectRefused(const wxString& commandLine, unsigned long expected)
    {
        const Start& s = Launch(commandLine);
        EXPECT_EQ(0, s.pid) << commandLine;
        EXPECT_EQ(expected, s.error) << commandLine << ": " << std::strerror(static_cast<int>(s.error));
        EXPECT_FALSE(fs::exists(m_record)) << commandLine;
    }

    bool WaitForEnd(const Start& s)
    {
        return RunEventsUntil([&] { return s.end->ended; });
    }

    std::vector<std::vector<std::string>> Records() const { return ReadStandInRecords(m_record); }

    fs::path m_dir;
    fs::path m_oldDir;
    fs::path m_record;
    std::deque<Start> m_starts;  // a deque: references to its items stay good
};

TEST_F(ProcessStartTest, TheStandInGetsTheArgumentsOfEachTableLine)
{
    const std::vector<CommandLineCase> cases = ReadCommandLineTable();
    ASSERT_FALSE(cases.empty());
    for (const CommandLineCase& c : cases) {
        // The program name of the table with '/' is the path that runs.
        std::string program = c.args[0];
        for (char& ch : program)
            if (ch == '\\')
                ch = '/';
        InstallStandIn(program);
        fs::remove(m_record);

        const Start& s = Launch(wxString(c.commandLine.data(), wxConvISO8859_1, c.commandLine.size()));
        ASSERT_NE(0, s.pid) << "table line " << c.lineNumber << ": " << std::strerror(static_cast<int>(s.error));
        ASSERT_TRUE(WaitForEnd(s)) << "table line " << c.lineNumber;
        EXPECT_EQ(0, s.end->status) << "table line " << c.lineNumber;

        const auto records = Records();
        ASSERT_EQ(1u, records.size()) << "table line " << c.lineNumber;
        std::vector<std::string> expected = c.args;
        expected[0] = program;  // argv[0] of the child is the path that ran
        EXPECT_EQ(expected, records[0]) << "table line " << c.lineNumber << ": [" << Escaped(c.commandLine) << "]";
    }
}

TEST_F(ProcessStartTest, AMissingProgramStartsNothing)
{
    ExpectRefused("bin\\morvane.exe -r -w1024 -h768 -f1 -v0 -lvillage -gfps ", ENOENT);
    fs::create_directory(m_dir / "bin");
    ExpectRefused("bin\\morvane.exe -r ", ENOENT);
    ExpectRefused("", ENOENT);
    InstallStandIn("bin/morvane.exe");
    ExpectRefused(" bin\\morvane.exe -r ", ENOENT);  // the program name is empty
}

TEST_F(ProcessStartTest, AProgramThatCannotRunStartsNothing)
{
    fs::create_directories(m_dir / "bin" / "morvane.exe");
    ExpectRefused("bin\\morvane.exe -r ", EACCES);
    fs::remove(m_dir / "bin" / "morvane.exe");

    InstallStandIn("bin/morvane.exe");
    fs::permissions(m_dir / "bin" / "morvane.exe", fs::perms::owner_read | fs::perms::owner_write);
    ExpectRefused("bin\\morvane.exe -r ", EACCES);

    // Runnable by its mode, but no program: no shell is asked to run it.
    std::ofstream(m_dir / "bin" / "morvane.exe") << "echo started > started.txt\n";
    fs::permissions(m_dir / "bin" / "morvane.exe", fs::perms::owner_all);
    ExpectRefused("bin\\morvane.exe -r ", ENOEXEC);
    EXPECT_FALSE(fs::exists(m_dir / "started.txt"));

    // A script whose interpreter is missing: the start itself fails.
    std::ofstream(m_dir / "bin" / "morvane.exe") << "#!/no/such/interpreter\necho started\n";
    ExpectRefused("bin\\morvane.exe -r -p\"secret\" ", ENOENT);
    std::ofstream(m_dir / "bin" / "morvane.exe") << "#!" << (m_dir / "bin").string() << "\n";
    ExpectRefused("bin\\morvane.exe -r ", EACCES);
    // A program whose dynamic loader this system lacks.
    {
        std::ifstream in(MORVANE_STANDIN, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string loader = "/lib64/ld-linux-x86-64.so.2";
        const size_t at = bytes.find(loader);
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, loader.size(), "/no/such/ld-linux-x86-64.so");
        std::ofstream(m_dir / "bin" / "morvane.exe", std::ios::binary) << bytes;
        ExpectRefused("bin\\morvane.exe -r -p\"secret\" ", ENOENT);
    }
    std::ofstream(m_dir / "bin" / "morvane.exe") << "#!/bin/sh\necho started > started.txt\n";
    const Start& s = Launch("bin\\morvane.exe -r");
    ASSERT_NE(0, s.pid);
    ASSERT_TRUE(WaitForEnd(s));
    EXPECT_TRUE(fs::exists(m_dir / "started.txt"));
}

TEST_F(ProcessStartTest, ABareProgramNameIsLookedForOnlyInTheCurrentDirectory)
{
    // A program of that name on PATH is not taken.
    const fs::path onPath = m_dir / "on-path";
    fs::create_directory(onPath);
    fs::copy_file(MORVANE_STANDIN, onPath / "morvane-standin-on-path");
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (onPath.string() + ":" + oldPath).c_str(), 1);
    ExpectRefused("morvane-standin-on-path -r ", ENOENT);
    setenv("PATH", oldPath.c_str(), 1);

    InstallStandIn("morvane.exe");
    const Start& s = Launch("morvane.exe -r");
    ASSERT_NE(0, s.pid);
    ASSERT_TRUE(WaitForEnd(s));
    const auto records = Records();
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ((std::vector<std::string>{"./morvane.exe", "-r"}), records[0]);
}

TEST_F(ProcessStartTest, TheStandardStreamsArePipes)
{
    InstallStandIn("bin/morvane.exe");
    setenv("MORVANE_STANDIN_STDERR_BYTES", "3000", 1);
    setenv("MORVANE_STANDIN_STDOUT_BYTES", "10", 1);
    setenv("MORVANE_STANDIN_SLEEP_MS", "600000", 1);  // until the test ends it

    // The launcher's own SIGPIPE at its default, whatever started the test:
    // the start ignores it for the child only.
    struct sigaction inherited = {};
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ASSERT_EQ(0, sigaction(SIGPIPE, &byDefault, &inherited));
    Start& s = Launch("bin\\morvane.exe -r -gfps ");
    struct sigaction after = {};
    sigaction(SIGPIPE, &inherited, &after);
    ASSERT_NE(0, s.pid) << std::strerror(static_cast<int>(s.error));
    EXPECT_EQ(SIG_DFL, after.sa_handler);

    ASSERT_NE(nullptr, s.process->GetErrorStream());
    ASSERT_NE(nullptr, s.process->GetInputStream());
    ASSERT_NE(nullptr, s.process->GetOutputStream());
    EXPECT_EQ(Pattern(3000), ReadBytes(s.process->GetErrorStream(), 3000));
    EXPECT_EQ(Pattern(10), ReadBytes(s.process->GetInputStream(), 10));

    // Past its writes the child sleeps: look at what its 0, 1 and 2 are.
    for (int fd = 0; fd <= 2; ++fd) {
        const fs::path link = "/proc/" + std::to_string(s.pid) + "/fd/" + std::to_string(fd);
        EXPECT_EQ(0u, fs::read_symlink(link).string().rfind("pipe:", 0)) << link;
    }
    std::ifstream status("/proc/" + std::to_string(s.pid) + "/status");
    std::string line;
    unsigned long long ignored = 0;
    while (std::getline(status, line))
        if (line.rfind("SigIgn:", 0) == 0)
            ignored = std::stoull(line.substr(7), nullptr, 16);
    EXPECT_TRUE(ignored & (1ull << (SIGPIPE - 1))) << "SIGPIPE is not ignored in the child";

    kill(static_cast<pid_t>(s.pid), SIGTERM);
    ASSERT_TRUE(WaitForEnd(s));
}

// An end handler that runs the event loop, in which the watch looks again:
// each child is still told of its end once, through a live object.
TEST_F(ProcessStartTest, EachEndIsToldOnceWhenAnEndHandlerRunsEvents)
{
    InstallStandIn("bin/morvane.exe");
    std::vector<Start*> starts;
    for (int i = 0; i < 3; ++i) {
        Start& s = Launch("bin\\morvane.exe -r ");
        ASSERT_NE(0, s.pid) << std::strerror(static_cast<int>(s.error));
        s.end->runsEvents = true;
        starts.push_back(&s);
    }
    // All of them have ended before the watch first looks.
    for (const Start* s : starts) {
        siginfo_t info = {};
        ASSERT_EQ(0, waitid(P_PID, static_cast<id_t>(s->pid), &info, WEXITED | WNOWAIT));
    }
    ASSERT_TRUE(RunEventsUntil([&] {
        return std::all_of(starts.begin(), starts.end(), [](const Start* s) { return s->end->ended; });
    }));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    RunEventsUntil([&] { return std::chrono::steady_clock::now() > until; });
    for (const Start* s : starts) {
        EXPECT_EQ(1, s->end->told) << "child " << s->pid;
        EXPECT_EQ(0, s->end->status) << "child " << s->pid;
    }
}

// Descriptors that the launcher holds without close-on-exec, its own or
// handed down by whoever started it, stay out of the child.
TEST_F(ProcessStartTest, TheChildGetsNoDescriptorButItsStandardStreams)
{
    InstallStandIn("bin/morvane.exe");
    setenv("MORVANE_STANDIN_STDOUT_BYTES", "1", 1);  // tells that it runs
    setenv("MORVANE_STANDIN_SLEEP_MS", "600000", 1);  // until the test ends it

    const int file = open("/dev/null", O_RDONLY);
    ASSERT_GT(file, 2);
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    const int high = fcntl(ends[0], F_DUPFD, 251);
    ASSERT_GE(high, 251);
    const std::vector<int> ours = {file, ends[0], ends[1], high};

    Start& s = Launch("bin\\morvane.exe -r -gfps ");
    for (int fd : ours)
        close(fd);
    ASSERT_NE(0, s.pid) << std::strerror(static_cast<int>(s.error));
    ASSERT_EQ("a", ReadBytes(s.process->GetInputStream(), 1));

    std::vector<std::string> held;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(s.pid) + "/fd"))
        held.push_back(entry.path().filename().string());
    std::sort(held.begin(), held.end());
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), held);

    kill(static_cast<pid_t>(s.pid), SIGTERM);
    ASSERT_TRUE(WaitForEnd(s));
}

// The launcher quits and its child goes on writing to pipes that nobody reads
// any more: the writes fail, and the child still runs to its end.
TEST_F(ProcessStartTest, AChildOutlivesItsLauncherWhileWriting)
{
    InstallStandIn("bin/morvane.exe");
    const fs::path done = m_dir / "done.txt";
    setenv("MORVANE_STANDIN_STDOUT_BYTES", "1048576", 1);
    setenv("MORVANE_STANDIN_STDERR_BYTES", "1048576", 1);
    setenv("MORVANE_STANDIN_DONE", done.c_str(), 1);

    const std::string commandLine = "bin\\morvane.exe -r -gfps ";
    char* const argv[] = {const_cast<char*>(MORVANE_LAUNCH_AND_QUIT),
                          const_cast<char*>(commandLine.c_str()), nullptr};
    const fs::path launcherOut = m_dir / "launcher-out.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, launcherOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t launcher = 0;
    const int spawned = posix_spawn(&launcher, MORVANE_LAUNCH_AND_QUIT, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(0, spawned);
    int status = 0;
    ASSERT_EQ(launcher, waitpid(launcher, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "launcher status " << status;
    const std::string child = std::to_string(std::atol(ReadFile(launcherOut).c_str()));
    ASSERT_NE("0", child);

    // Wait for its last line, or for the child to be gone without it.
    const auto childGone = [&] {
        std::ifstream stat("/proc/" + child + "/stat");
        std::string pid, name, state;
        return !(stat >> pid >> name >> state) || state == "Z";
    };
    const auto finished = [&] { return ReadFile(done).find('\n') != std::string::npos; };
    ASSERT_TRUE(PollUntil([&] { return finished() || childGone(); }));
    ASSERT_TRUE(finished()) << "the child was ended before its end";  // once gone, it wrote all it will
    unsigned long long errWritten = 0, errAsked = 0, outWritten = 0, outAsked = 0;
    ASSERT_EQ(4, std::sscanf(ReadFile(done).c_str(), "done stderr=%llu/%llu stdout=%llu/%llu",
                             &errWritten, &errAsked, &outWritten, &outAsked))
        << ReadFile(done);
    EXPECT_EQ(1048576u, errAsked);
    EXPECT_EQ(1048576u, outAsked);
    // Nobody ever read: not all of it went through.
    EXPECT_LT(errWritten, errAsked);
    EXPECT_LT(outWritten, outAsked);
    EXPECT_EQ(1u, Records().size());
}

} // namespace
