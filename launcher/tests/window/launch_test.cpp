// Starting the game program: the stand-in game program at bin/morvane.exe
// records the arguments it receives, and writes or sleeps on request.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/process.h>
#include <wx/stdpaths.h>
#include <wx/stream.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <fstream>
#ifndef __WXMSW__
#include <dirent.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#endif
#include <sstream>

#include "childprocess.h"
#include "harness.h"
#include "processstart.h"

namespace
{
typedef std::vector<std::string> Args;

// The stand-in's record: a block of "argv[N] [text]" lines per start, where
// %XX stands for the byte XX.
std::vector<Args> ReadRecords(const wxString& path)
{
    std::vector<Args> records;
    std::ifstream in(path.ToStdString());
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind("morvane stand-in:", 0) == 0)
            records.push_back(Args());
        else if (line.rfind("  argv[", 0) == 0 && !records.empty())
        {
            const size_t open = line.find("] [") + 3;
            const std::string text = line.substr(open, line.rfind(']') - open);
            std::string arg;
            for (size_t i = 0; i < text.size(); i++)
            {
                if (text[i] == '%' && i + 2 < text.size() + 0)
                {
                    arg += static_cast<char>(std::stoi(text.substr(i + 1, 2), NULL, 16));
                    i += 2;
                }
                else
                    arg += text[i];
            }
            records.back().push_back(arg);
        }
    }
    return records;
}

std::string ReadFile(const wxString& path)
{
    std::ifstream in(path.ToStdString());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The built stand-in game program.
wxString StandInPath()
{
#ifdef __WXMSW__
    const wxString here = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
    return here + "\\standin\\morvane_standin.exe";
#else
    return STANDIN_PATH;
#endif
}

// Sets the stand-in's requests for as long as it lives.
class StandInRequest
{
public:
    StandInRequest(const char* name, const wxString& value) : m_name(name)
    {
        wxSetEnv(m_name, value);
    }
    ~StandInRequest() { wxUnsetEnv(m_name); }

private:
    wxString m_name;
};

// A game folder with maps and the stand-in as its game program.
struct GameWithStandIn : GameFolder
{
    GameWithStandIn()
        : record(Path() + wxFILE_SEP_PATH + "morvane-args.txt"),
          done(Path() + wxFILE_SEP_PATH + "done.txt"),
          recordRequest("MORVANE_STANDIN_RECORD", record), doneRequest("MORVANE_STANDIN_DONE", done)
    {
        Write("packages/base/village.ogz");
        Write("packages/base/my map.ogz");
        InstallStandIn();
    }
    void InstallStandIn()
    {
        MakeDir("bin");
        const wxString program = Path() + wxFILE_SEP_PATH + "bin" + wxFILE_SEP_PATH + "morvane.exe";
        EXPECT_TRUE(wxCopyFile(StandInPath(), program));
        wxFileName(program).SetPermissions(wxPOSIX_USER_READ | wxPOSIX_USER_WRITE | wxPOSIX_USER_EXECUTE);
    }
    size_t DoneCount() const
    {
        const std::string text = ReadFile(done);
        size_t count = 0;
        for (size_t at = text.find("done"); at != std::string::npos; at = text.find("done", at + 1))
            count++;
        return count;
    }
    wxString record;
    wxString done;
    StandInRequest recordRequest;
    StandInRequest doneRequest;
};

// "abc...xyz" over and over, as the stand-in writes it.
wxString Pattern(size_t count)
{
    wxString text;
    for (size_t i = 0; i < count; i++)
        text += wxUniChar('a' + i % 26);
    return text;
}

Args Split(const std::string& text)
{
    Args args;
    std::istringstream in(text);
    std::string arg;
    while (in >> arg)
        args.push_back(arg);
    return args;
}

// Starts a child with its standard streams redirected, as a launch does;
// null when it could not be started.
wxProcess* StartRedirected(const wxString& commandLine)
{
    wxProcess* process = new wxProcess(wxPROCESS_REDIRECT);
    unsigned long error = 0;
    if (ExecuteCommandLine(commandLine, process, &error) == 0)
    {
        delete process;
        return NULL;
    }
    return process;
}

// Starts a child whose first bytes on standard output tell that what it
// writes to its standard error first is written; answers it once they are
// there, or null when it could not be started.
wxProcess* StartAndWaitForMarker(const wxString& commandLine)
{
    wxProcess* process = StartRedirected(commandLine);
    for (int i = 0; process && i < 500 && !process->GetInputStream()->CanRead(); i++)
        wxMilliSleep(10);
    return process;
}

TEST(Launch, ArgumentsOfEveryLaunch)
{
    GameWithStandIn game;
    WindowPtr w = MakeWindow();
    SelectString(w->m_MapCombo, "my map");
    TypeText(w->m_ServerNameText, "My Server");
    TypeText(w->m_ServerPasswordText, "pw");
    TypeText(w->m_ClientPasswordText, "secret");
    Select(w->m_ResolutionCombo, 2);

    struct
    {
        wxButton* button;
        Args expected;
    } launches[] = {
        { w->m_LaunchFpsButton, Split("-r -w1024 -h768 -f1 -v0 -lmy map -gfps") },
        { w->m_LaunchKdrButton, Split("-r -w1024 -h768 -f1 -v0 -lmy map -gkdr") },
        { w->m_LaunchMovieButton, Split("-r -w1024 -h768 -f1 -v0 -lmy map -gmovie") },
        { w->m_LaunchServerButton,
          Split("-r -w1024 -h768 -f1 -v0 -lmy map") },
        { w->m_LaunchClientButton, Split("-r -w1024 -h768 -f1 -v0 -gfps") },
    };
    launches[3].expected.insert(launches[3].expected.end(),
                                { "-nMy Server", "-ppw", "-c12", "-o0", "-gfps" });
    launches[4].expected.push_back("-xsleep 1000 [ connect 192.168.1.10 ][ setmastersecret ]");

    DialogCatcher dialogs;
    for (size_t i = 0; i < WXSIZEOF(launches); i++)
    {
        // One at a time, so that the records keep the order of the presses.
        Click(launches[i].button);
        ASSERT_TRUE(PumpUntil([&] { return game.DoneCount() == i + 1; }));
    }

    std::vector<Args> records = ReadRecords(game.record);
    ASSERT_EQ(records.size(), WXSIZEOF(launches));
    for (size_t i = 0; i < records.size(); i++)
    {
        ASSERT_FALSE(records[i].empty());
#ifdef __WXMSW__
        EXPECT_EQ(records[i][0], "bin\\morvane.exe");
#else
        // Here the child's own name is the path that ran.
        EXPECT_EQ(records[i][0], "bin/morvane.exe");
#endif
        EXPECT_EQ(Args(records[i].begin() + 1, records[i].end()), launches[i].expected) << i;
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

// The references to a child are dropped when it ends.
TEST(Launch, TwoPressesStartTwoChildren)
{
    GameWithStandIn game;
    StandInRequest sleep("MORVANE_STANDIN_SLEEP_MS", "1500");
    WindowPtr w = MakeWindow();
    Click(w->m_LaunchFpsButton);
    wxProcess* first = w->m_GameProcess;
    ASSERT_TRUE(first);
    const long firstPid = first->GetPid();
    Click(w->m_LaunchFpsButton);
    ASSERT_TRUE(w->m_GameProcess);
    EXPECT_NE(w->m_GameProcess->GetPid(), firstPid);
    EXPECT_EQ(w->m_ErrorStream, w->m_GameProcess->GetErrorStream());
    EXPECT_TRUE(wxProcess::Exists(firstPid)) << "the first child goes on";

    Click(w->m_LaunchServerButton);
    const long firstServer = w->m_ServerProcess ? w->m_ServerProcess->GetPid() : 0;
    Click(w->m_LaunchServerButton);
    ASSERT_TRUE(w->m_ServerProcess);
    EXPECT_NE(w->m_ServerProcess->GetPid(), firstServer);
    wxButton* others[] = { w->m_LaunchKdrButton, w->m_LaunchMovieButton, w->m_LaunchClientButton };
    for (wxButton* button : others)
    {
        Click(button);
        Click(button);
    }

    ASSERT_TRUE(PumpUntil([&] { return game.DoneCount() == 10; }));
    ASSERT_TRUE(PumpUntil([&] { return !w->m_GameProcess && !w->m_ServerProcess; }));
    EXPECT_EQ(w->m_ErrorStream, (wxInputStream*)NULL);
    EXPECT_EQ(ReadRecords(game.record).size(), 10u);
}

// A child that writes more than a pipe holds is never held up.
TEST(Launch, ChildWritingMuchRunsToItsEnd)
{
    GameWithStandIn game;
    StandInRequest out("MORVANE_STANDIN_STDOUT_BYTES", "1048576");
    WindowPtr w = MakeWindow();
    DialogCatcher dialogs;
    Click(w->m_LaunchFpsButton);
    ASSERT_TRUE(PumpUntil([&] { return game.DoneCount() == 1; }, 30000));
    EXPECT_NE(ReadFile(game.done).find("stdout=1048576/1048576"), std::string::npos)
        << ReadFile(game.done);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(Launch, OutputWrittenAfterTheLookShowsNoBox)
{
    GameWithStandIn game;
    StandInRequest delay("MORVANE_STANDIN_STDERR_DELAY_MS", "300");
    StandInRequest bytes("MORVANE_STANDIN_STDERR_BYTES", "10");
    WindowPtr w = MakeWindow();
    DialogCatcher dialogs;
    Click(w->m_LaunchFpsButton);
    ASSERT_TRUE(PumpUntil([&] { return game.DoneCount() == 1; }));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(Launch, MissingGameProgram)
{
    GameFolder game;
    WindowPtr w = MakeWindow();
    {
        LogCatcher log;
        DialogCatcher dialogs;
        Click(w->m_LaunchFpsButton);
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors[0],
                  "Execution of command 'bin\\morvane.exe -r -w1920 -h1080 -f1 -v0 -l -gfps ' "
                  "failed " + NotFoundText());
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_EQ(w->m_GameProcess, (wxProcess*)NULL);
    }
    // The window goes on working: once the program is there, it starts.
    GameWithStandIn installed;
    Click(w->m_LaunchFpsButton);
    EXPECT_TRUE(w->m_GameProcess);
    EXPECT_TRUE(PumpUntil([&] { return installed.DoneCount() == 1; }));
}

// The one look at a started child's standard error, with the bytes already
// waiting (the look right after a launch comes before a real child runs).
TEST(Launch, FirstOutputBox)
{
    struct Case
    {
        const char* what;
        // The stand-in writes this many bytes; without it, the command runs.
        const char* standInBytes;
        const char* command;
        bool box;
        wxString shown;
        bool needsUtf8;
    } cases[] = {
        { "nothing written", "0", NULL, false, "", false },
        { "10 bytes", "10", NULL, true, Pattern(10), false },
        { "3000 bytes: the first 2048", "3000", NULL, true, Pattern(2048), false },
#ifndef __WXMSW__
        { "standard error closed while the child runs", NULL,
          "/bin/sh -c \"exec 2>&-; printf x; sleep 0.3\"", false, "", false },
        { "a child that has ended without writing", NULL, "/bin/sh -c \"printf x\"", false, "",
          false },
        { "bytes that are no text", NULL,
          "/bin/sh -c \"printf '\\351t\\351' >&2; printf x; sleep 0.3\"", true,
          wxString::FromUTF8("\xc3\xa9t\xc3\xa9"), true },
        { "text with one byte that is none", NULL,
          "/bin/sh -c \"printf 'Karte caf\\303\\251 fehlt: caf\\351.ogz' >&2; printf x; sleep 0.3\"",
          true, wxString::FromUTF8("Karte caf\xc3\xa9 fehlt: caf\xc3\xa9.ogz"), true },
        // 2047 bytes of 'a', then a two-byte character: the look takes 2048
        // bytes and keeps the cut one.
        { "a character cut at the limit", NULL,
          "/bin/sh -c \"head -c 2047 /dev/zero | tr '\\000' a >&2; printf '\\303\\251' >&2; "
          "printf x; sleep 0.3\"",
          true, wxString(2047, 'a') + wxString(wxUniChar(0xc3)), true },
#endif
    };

    const bool utf8 = wxLocale::GetSystemEncodingName().Upper() == "UTF-8";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.needsUtf8 && !utf8)
            continue;
        GameWithStandIn game;
        wxProcess* process;
        if (c.standInBytes)
        {
            StandInRequest bytes("MORVANE_STANDIN_STDERR_BYTES", c.standInBytes);
            // One byte on standard output tells that the error bytes are written.
            StandInRequest marker("MORVANE_STANDIN_STDOUT_BYTES", "1");
            StandInRequest sleep("MORVANE_STANDIN_SLEEP_MS", "300");
            process = StartAndWaitForMarker("bin\\morvane.exe -r");
        }
        else
            process = StartAndWaitForMarker(c.command);
        ASSERT_TRUE(process);
        WindowPtr w = MakeWindow();

        DialogCatcher dialogs;
        w->ShowProcessOutput(process);
        ASSERT_EQ(dialogs.shown.size(), c.box ? 1u : 0u);
        if (c.box)
        {
            const DialogCatcher::Shown& box = dialogs.shown[0];
            EXPECT_EQ(box.caption, "Message");
            EXPECT_FALSE(box.hasParent);
            EXPECT_EQ(box.style & (wxOK | wxCENTRE), wxOK | wxCENTRE);
            EXPECT_EQ(box.message, c.shown);
        }
        if (c.standInBytes)
        {
            ASSERT_TRUE(PumpUntil([&] { return game.DoneCount() == 1; }));
        }
        Pump(400);
    }
}

#ifndef __WXMSW__
// The common case: the game program writes its complaint (a missing map, a
// bad option) and quits, all before the look. Its end is already there to
// be seen, beside the bytes, when the look comes.
TEST(Launch, FirstOutputOfAChildThatHasEnded)
{
    const struct
    {
        const char* standInBytes;
        bool box;
        wxString shown;
    } cases[] = {
        { "10", true, Pattern(10) },
        { "3000", true, Pattern(2048) },
        { "0", false, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.standInBytes);
        GameWithStandIn game;
        WindowPtr w = MakeWindow();
        StandInRequest bytes("MORVANE_STANDIN_STDERR_BYTES", c.standInBytes);
        wxProcess* process = StartRedirected("bin\\morvane.exe -r");
        ASSERT_TRUE(process);
        const long pid = process->GetPid();
        // Ended, and left for the launcher's watch to wait for.
        siginfo_t info;
        ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
        ASSERT_EQ(game.DoneCount(), 1u);

        DialogCatcher dialogs;
        w->ShowProcessOutput(process);
        EXPECT_EQ(dialogs.shown.size(), c.box ? 1u : 0u);
        if (c.box && !dialogs.shown.empty())
        {
            EXPECT_EQ(dialogs.shown[0].message, c.shown);
        }
        w->m_ErrorStream = NULL;
        ASSERT_TRUE(PumpUntil([&] { return !wxProcess::Exists(pid); }));
    }
}
#endif

// An error stream that says bytes are waiting and then reads none, as a
// pipe may whose writer has just closed it.
class EmptyReadStream : public wxInputStream
{
public:
    virtual bool CanRead() const wxOVERRIDE { return true; }

protected:
    virtual size_t OnSysRead(void*, size_t) wxOVERRIDE
    {
        m_lasterror = wxSTREAM_EOF;
        return 0;
    }
};

TEST(Launch, ALookThatReadsNothingShowsNoBox)
{
    WindowPtr w = MakeWindow();
    wxProcess* process = new wxProcess(wxPROCESS_REDIRECT);
    process->SetPipeStreams(new EmptyReadStream, NULL, new EmptyReadStream);
    DialogCatcher dialogs;
    w->ShowProcessOutput(process);
    EXPECT_TRUE(dialogs.shown.empty());
    w->m_ErrorStream = NULL;
    delete process;
}

#ifndef __WXMSW__
// Keeps the process, and the children it starts, on one processor while it
// lives: a child then mostly runs, or ends, before the start returns, and a
// race between them shows.
class PinnedToOneCpu
{
public:
    PinnedToOneCpu()
    {
        sched_getaffinity(0, sizeof(m_all), &m_all);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof(one), &one);
    }
    ~PinnedToOneCpu() { sched_setaffinity(0, sizeof(m_all), &m_all); }

private:
    cpu_set_t m_all;
};

// True while the launcher has a child, running or ended and not yet waited
// for.
bool HasChildren()
{
    siginfo_t info;
    info.si_pid = 0;
    return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

const int PINNED_REPEATS = 40;

// How many descriptors the launcher holds open.
size_t OpenDescriptorCount()
{
    size_t count = 0;
    DIR* dir = opendir("/proc/self/fd");
    while (const struct dirent* entry = dir ? readdir(dir) : NULL)
        if (entry->d_name[0] != '.')
            count++;
    if (dir)
        closedir(dir);
    return count;
}

// A game program that ends at once without a word: no box, however the end
// and the look fall, and every reference to it goes.
TEST(Launch, AChildThatEndsAtOnceShowsNoBox)
{
    GameFolder game;
    game.MakeDir("bin");
    ASSERT_TRUE(wxCopyFile("/bin/true", game.Path() + "/bin/morvane.exe"));
    WindowPtr w = MakeWindow();
    DialogCatcher dialogs;
    ASSERT_TRUE(PumpUntil([] { return !HasChildren(); }));
    const size_t descriptors = OpenDescriptorCount();
    {
        PinnedToOneCpu pinned;
        for (int i = 0; i < PINNED_REPEATS; i++)
        {
            Click(w->m_LaunchFpsButton);
            ASSERT_TRUE(w->m_GameProcess);
            // Let it end, now and then before the next press.
            if (i % 2 == 0)
                Pump(10);
        }
    }
    ASSERT_TRUE(PumpUntil([&] { return !w->m_GameProcess && ChildProcess::RunningCount() == 0; }));
    EXPECT_EQ(w->m_ErrorStream, (wxInputStream*)NULL);
    EXPECT_EQ(dialogs.shown.size(), 0u);
    EXPECT_FALSE(HasChildren());
    // Each child's pipes went with its process object.
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

// Whatever keeps the game program from running is reported at the press, in
// the one masked report, with exec's own error; nothing else shows.
TEST(Launch, AProgramThatCannotRunIsReported)
{
    const std::string standIn = ReadFile(StandInPath());
    ASSERT_GT(standIn.size(), 64u);
    std::string noLoader = standIn;
    const std::string loader = "/lib64/ld-linux-x86-64.so.2";
    const size_t at = noLoader.find(loader);
    ASSERT_NE(at, std::string::npos);
    noLoader.replace(at, loader.size(), "/no/such/ld-linux-x86-64.so");
    std::string otherMachine = standIn;
    otherMachine[18] = static_cast<char>(183);  // e_machine: AArch64
    otherMachine[19] = 0;

    struct Case
    {
        const char* what;
        // The bytes of bin/morvane.exe; NULL: no file.
        const std::string* bytes;
        int mode;
        int error;
    };
    const std::string script = "echo started > started.txt\n";
    const std::string crlf = "#!/bin/sh\r\necho started > started.txt\r\n";
    const std::string noInterpreter = "#!/no/such/interpreter\necho started > started.txt\n";
    const std::string truncated = standIn.substr(0, 64);
    const std::string folder;
    const Case cases[] = {
        { "missing", NULL, 0, ENOENT },
        { "a folder", &folder, 0, EACCES },
        { "not executable", &standIn, 0600, EACCES },
        { "a text file", &script, 0700, ENOEXEC },
        { "a #! line with CR LF", &crlf, 0700, ENOENT },
        { "a #! naming a missing interpreter", &noInterpreter, 0700, ENOENT },
        { "a truncated program", &truncated, 0700, ENOEXEC },
        { "a program for another machine", &otherMachine, 0700, ENOEXEC },
        { "a program whose loader is missing", &noLoader, 0700, ENOENT },
    };

    ASSERT_TRUE(PumpUntil([] { return !HasChildren(); }));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A system that runs AArch64 programs through an emulator runs it.
        if (c.bytes == &otherMachine && wxFileExists("/proc/sys/fs/binfmt_misc/qemu-aarch64"))
            continue;
        GameWithStandIn game;
        wxRemoveFile(game.Path() + "/bin/morvane.exe");
        const wxString program = game.Path() + "/bin/morvane.exe";
        if (c.bytes == &folder)
            game.MakeDir("bin/morvane.exe");
        else if (c.bytes)
        {
            game.Write("bin/morvane.exe", *c.bytes);
            ASSERT_EQ(chmod(program.fn_str(), c.mode), 0);
        }

        WindowPtr w = MakeWindow();
        TypeText(w->m_ServerPasswordText, "hunter2");
        TypeText(w->m_ClientPasswordText, "hunter2");
        const wxString failed = "' failed " + SystemErrorText(c.error);
        const struct
        {
            wxButton* button;
            wxProcess* KVEL::*process;
            wxString report;
        } launches[] = {
            { w->m_LaunchServerButton, &KVEL::m_ServerProcess,
              "Execution of command 'bin\\morvane.exe -r -w1920 -h1080 -f1 -v0 -lvillage "
              "-n\"Morvane Server\" -p\"***\" -c12 -o0 -gfps " + failed },
            { w->m_LaunchClientButton, &KVEL::m_GameProcess,
              "Execution of command 'bin\\morvane.exe -r -w1920 -h1080 -f1 -v0 -gfps "
              "-x\"sleep 1000 [ connect 192.168.1.10 ][ setmaster*** ]\" " + failed },
        };

        LogCatcher log;
        DialogCatcher dialogs;
        {
            PinnedToOneCpu pinned;
            for (int i = 0; i < PINNED_REPEATS; i++)
            {
                for (const auto& launch : launches)
                {
                    log.errors.clear();
                    Click(launch.button);
                    ASSERT_EQ(w.get()->*launch.process, (wxProcess*)NULL);
                    ASSERT_EQ(log.errors.size(), 1u);
                    ASSERT_EQ(log.errors[0], launch.report);
                    ASSERT_FALSE(HasChildren());
                }
            }
        }
        Pump(50);
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_FALSE(HasChildren());
        EXPECT_EQ(ChildProcess::RunningCount(), 0u);
        EXPECT_FALSE(wxFileExists(game.Path() + "/started.txt"));
        EXPECT_FALSE(wxFileExists(game.record));
        for (const wxString& message : log.messages)
            EXPECT_FALSE(message.Contains("hunter2")) << message;
        for (const DialogCatcher::Shown& box : dialogs.shown)
            EXPECT_FALSE(box.message.Contains("hunter2")) << box.message;
    }
}

// A map whose file name is no valid text (Latin-1 bytes on a UTF-8 system)
// reaches the game program as the bytes of its file name.
TEST(Launch, AMapNameThatIsNoTextKeepsItsBytes)
{
    GameWithStandIn game;
    const std::string raw = game.Path().ToStdString() + "/packages/base/caf\xE9.ogz";
    std::ofstream(raw.c_str()).close();
    ASSERT_TRUE(std::ifstream(raw.c_str()).good());

    WindowPtr w = MakeWindow();
    int index = wxNOT_FOUND;
    for (unsigned i = 0; i < w->m_MapCombo->GetCount(); i++)
        if (w->m_MapCombo->GetString(i).StartsWith("caf"))
            index = static_cast<int>(i);
    ASSERT_NE(index, wxNOT_FOUND);
    Select(w->m_MapCombo, index);
    DialogCatcher dialogs;
    Click(w->m_LaunchFpsButton);
    ASSERT_TRUE(PumpUntil([&] { return game.DoneCount() == 1; }));
    const std::vector<Args> records = ReadRecords(game.record);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], Split("bin/morvane.exe -r -w1920 -h1080 -f1 -v0 -lcaf\xE9 -gfps"));
    EXPECT_TRUE(dialogs.shown.empty());
}
#endif
}
