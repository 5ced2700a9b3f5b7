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
#include <sched.h>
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

Args Split(const std::string& text)
{
    Args args;
    std::istringstream in(text);
    std::string arg;
    while (in >> arg)
        args.push_back(arg);
    return args;
}

// Starts a child whose first bytes on standard output tell that what it
// writes to its standard error first is written; answers it once they are
// there, or null when it could not be started.
wxProcess* StartAndWaitForMarker(const wxString& commandLine)
{
    wxProcess* process = new wxProcess(wxPROCESS_REDIRECT);
    unsigned long error = 0;
    if (ExecuteCommandLine(commandLine, process, &error) == 0)
    {
        delete process;
        return NULL;
    }
    for (int i = 0; i < 500 && !process->GetInputStream()->CanRead(); i++)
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
        const char* bytes;
        bool box;
        size_t shown;
    } cases[] = { { "0", false, 0 }, { "10", true, 10 }, { "3000", true, 2048 } };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        GameWithStandIn game;
        StandInRequest bytes("MORVANE_STANDIN_STDERR_BYTES", c.bytes);
        // One byte on standard output tells that the error bytes are written.
        StandInRequest marker("MORVANE_STANDIN_STDOUT_BYTES", "1");
        StandInRequest sleep("MORVANE_STANDIN_SLEEP_MS", "300");
        WindowPtr w = MakeWindow();

        wxProcess* process = StartAndWaitForMarker("bin\\morvane.exe -r");
        ASSERT_TRUE(process);

        DialogCatcher dialogs;
        w->ShowProcessOutput(process);
        ASSERT_EQ(dialogs.shown.size(), c.box ? 1u : 0u);
        if (c.box)
        {
            const DialogCatcher::Shown& box = dialogs.shown[0];
            EXPECT_EQ(box.caption, "Message");
            EXPECT_FALSE(box.hasParent);
            EXPECT_EQ(box.style & (wxOK | wxCENTRE), wxOK | wxCENTRE);
            std::string expected;
            for (size_t i = 0; i < c.shown; i++)
                expected += static_cast<char>('a' + i % 26);
            EXPECT_EQ(box.message.ToStdString(), expected);
        }
        ASSERT_TRUE(PumpUntil([&] { return game.DoneCount() == 1; }));
        Pump(100);
    }
}

#ifndef __WXMSW__
// A child that has ended before its start returns: the toolkit may then
// report its end from within the start. The object lives on until the start
// is over, and goes afterwards. A child whose program cannot be loaded
// (its dynamic loader is missing) fails in exec and ends at once; on one
// processor it has mostly ended before the start returns.
TEST(Launch, ChildThatEndsBeforeItsStartReturns)
{
    GameFolder game;
    WindowPtr w = MakeWindow();
    std::string bytes = ReadFile(StandInPath());
    const std::string loader = "/lib64/ld-linux-x86-64.so.2";
    const size_t at = bytes.find(loader);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, loader.size(), "/no/such/ld-linux-x86-64.so");
    game.Write("unloadable", bytes);
    const wxString program = game.Path() + "/unloadable";
    wxFileName(program).SetPermissions(wxPOSIX_USER_READ | wxPOSIX_USER_EXECUTE);

    cpu_set_t all, one;
    sched_getaffinity(0, sizeof(all), &all);
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof(one), &one);
    for (int i = 0; i < 300; i++)
    {
        ChildProcess* process = new ChildProcess(w.get());
        process->BeginStart();
        const char* argv[] = { program.c_str(), NULL };
        const long pid = wxExecute(const_cast<char**>(argv), wxEXEC_ASYNC, process);
        ASSERT_NE(pid, 0);
        process->SetPid(pid);  // the object must still be there
        w->m_GameProcess = process;
        process->EndStart();
    }
    sched_setaffinity(0, sizeof(all), &all);
    ASSERT_TRUE(PumpUntil([&] { return !w->m_GameProcess && ChildProcess::RunningCount() == 0; }));
}
#endif

#ifndef __WXMSW__
// Bytes that are no text in the narrow character set still show.
TEST(Launch, FirstOutputThatIsNoValidText)
{
    GameFolder game;
    WindowPtr w = MakeWindow();
    wxProcess* process =
        StartAndWaitForMarker("/bin/sh -c \"printf '\\351t\\351' >&2; printf x; sleep 0.3\"");
    ASSERT_TRUE(process);
    DialogCatcher dialogs;
    w->ShowProcessOutput(process);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, wxString::FromUTF8("\xc3\xa9t\xc3\xa9"));
    Pump(600);
}

// Text cut at the size limit in the middle of a character keeps the rest.
TEST(Launch, FirstOutputCutInsideACharacter)
{
    if (wxLocale::GetSystemEncodingName().Upper() != "UTF-8")
        GTEST_SKIP() << "needs a UTF-8 environment";
    GameFolder game;
    WindowPtr w = MakeWindow();
    // 2047 bytes of 'a', then a two-byte character: the look takes 2048 bytes.
    wxProcess* process =
        StartAndWaitForMarker("/bin/sh -c \"head -c 2047 /dev/zero | tr '\\000' a >&2; "
                              "printf '\\303\\251' >&2; printf x; sleep 0.3\"");
    ASSERT_TRUE(process);
    DialogCatcher dialogs;
    w->ShowProcessOutput(process);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, wxString(2047, 'a') + wxString(wxUniChar(0xc3)));
    Pump(600);
}
#endif
}
