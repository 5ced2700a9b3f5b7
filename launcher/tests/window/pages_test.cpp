// The "Server" and "Client" pages and the command lines of all five
// launches, read from the failure report of a game folder without a game
// program (the report quotes the command line it could not start).
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include "harness.h"

namespace
{
// The default server line: the common fragments with the map, then name, empty password, 12
// players, -o0 and fps mode, with no dedicated flag; every fragment ends in its own space, so the
// line ends in one.
const wxString SERVER_DEFAULT =
    "bin\\morvane.exe -r -w1920 -h1080 -f1 -v0 -lvillage -n\"Morvane Server\" -p\"\" -c12 -o0 -gfps ";
// The client line has no map fragment; its -x script is the connect script followed directly by
// the setmaster script.
const wxString CLIENT_DEFAULT =
    "bin\\morvane.exe -r -w1920 -h1080 -f1 -v0 -gfps "
    "-x\"sleep 1000 [ connect 192.168.1.10 ][ setmaster ]\" ";

// A game folder with the default map and no game program.
struct NoGameProgram : GameFolder
{
    // Only the map files are written, so a launch always fails for lack of a game program; village
    // is the map each launch line names by default, and castle gives the map choice a second entry
    // for the case that selects it.
    NoGameProgram()
    {
        Write("packages/base/village.ogz");
        Write("packages/base/castle.ogz");
    }
};

// Presses a Launch button where no game program exists and answers the
// command line that the failure report names.
wxString FailedCommandLine(wxButton* button)
{
    // Both catchers must exist before the click so that the error it logs and any dialog it opens
    // are caught; a failed launch must give exactly one logged error and no dialog.
    LogCatcher log;
    DialogCatcher dialogs;
    Click(button);
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_TRUE(dialogs.shown.empty());
    // With any other count, an empty text is returned so that the caller's comparison fails
    // instead of reading errors[0].
    if (log.errors.size() != 1)
        return wxString();
    const wxString& message = log.errors[0];
    const wxString head = "Execution of command '";
    EXPECT_TRUE(message.StartsWith(head)) << message;
    const int end = message.Find("' failed");
    EXPECT_NE(end, wxNOT_FOUND) << message;
    // The report must end in the platform's not-found text, so the failure is the missing program
    // and not some other fault.
    EXPECT_TRUE(message.EndsWith("' failed " + NotFoundText())) << message;
    // The head is 22 characters long, so "Execution of command 'X' failed ..." gives back X: the
    // text between the head and the first "' failed".
    return message.Mid(head.length(), end - head.length());
}

TEST(Pages, DefaultCommandLines)
{
    NoGameProgram folder;
    WindowPtr w = MakeWindow();
    // Each argument field holds one whole fragment with its trailing space; the dedicated field is
    // empty by default, so it adds nothing to the server line.
    EXPECT_EQ(w->m_ServerNameArg, "-n\"Morvane Server\" ");
    EXPECT_EQ(w->m_ServerPasswordArg, "-p\"\" ");
    EXPECT_EQ(w->m_PlayersArg, "-c12 ");
    EXPECT_EQ(w->m_MModeArg, "-o0 ");
    EXPECT_EQ(w->m_DedicatedArg, "");
    EXPECT_EQ(w->m_ModeArg, "-gfps ");
    EXPECT_EQ(w->m_ConnectScript, "[ connect 192.168.1.10 ]");
    EXPECT_EQ(w->m_SetMasterScript, "[ setmaster ]");

    // The fps, kdr and movie launches share this prefix, map included, and differ only in their
    // mode fragment.
    const wxString common = "bin\\morvane.exe -r -w1920 -h1080 -f1 -v0 -lvillage ";
    EXPECT_EQ(FailedCommandLine(w->m_LaunchFpsButton), common + "-gfps ");
    EXPECT_EQ(FailedCommandLine(w->m_LaunchKdrButton), common + "-gkdr ");
    EXPECT_EQ(FailedCommandLine(w->m_LaunchMovieButton), common + "-gmovie ");
    EXPECT_EQ(FailedCommandLine(w->m_LaunchServerButton), SERVER_DEFAULT);
    EXPECT_EQ(FailedCommandLine(w->m_LaunchClientButton), CLIENT_DEFAULT);
    // After five failed launches, no process object or error stream is left behind.
    EXPECT_EQ(w->m_GameProcess, (wxProcess*)NULL);
    EXPECT_EQ(w->m_ServerProcess, (wxProcess*)NULL);
    EXPECT_EQ(w->m_ErrorStream, (wxInputStream*)NULL);
}

TEST(Pages, SettingsReachTheirCommandLines)
{
    // A NULL server or client line skips that launch for the case.
    struct Case
    {
        const char* what;
        void (*change)(KVEL& w);
        const char* server;  // the server line after the common fragments
        const char* client;  // the client line after the common fragments
    };
    // Each case starts from a fresh folder and window, so "dedicated taken out again" shows that
    // choosing entry 0 removes -d rather than relying on a default.
    const Case cases[] = {
        { "defaults", [](KVEL&) {},
          "-n\"Morvane Server\" -p\"\" -c12 -o0 -gfps ",
          "-gfps -x\"sleep 1000 [ connect 192.168.1.10 ][ setmaster ]\" " },
        { "players and MMode",
          [](KVEL& w) { Select(w.m_PlayersCombo, 0); Select(w.m_MModeCombo, 1); },
          "-n\"Morvane Server\" -p\"\" -c0 -o1 -gfps ", NULL },
        { "dedicated goes before the mode",
          [](KVEL& w) { Select(w.m_DedicatedCombo, 1); Select(w.m_PlayersCombo, 32); },
          "-n\"Morvane Server\" -p\"\" -c32 -o0 -d -gfps ", NULL },
        { "dedicated taken out again",
          [](KVEL& w) { Select(w.m_DedicatedCombo, 1); Select(w.m_DedicatedCombo, 0); },
          "-n\"Morvane Server\" -p\"\" -c12 -o0 -gfps ", NULL },
        { "movie mode reaches server and client",
          [](KVEL& w) { Select(w.m_ModeCombo, 1); },
          "-n\"Morvane Server\" -p\"\" -c12 -o0 -gmovie ",
          "-gmovie -x\"sleep 1000 [ connect 192.168.1.10 ][ setmaster ]\" " },
        { "empty name and address",
          [](KVEL& w) { TypeText(w.m_ServerNameText, ""); TypeText(w.m_IpAddressText, ""); },
          "-n\"\" -p\"\" -c12 -o0 -gfps ", "-gfps -x\"sleep 1000 [ connect  ][ setmaster ]\" " },
        { "quotes and brackets go in unchanged",
          [](KVEL& w) {
              // Typed quotes and brackets are not escaped, so the name a"b] gives the fragment
              // -n"a"b]".
              TypeText(w.m_ServerNameText, "a\"b]");
              TypeText(w.m_IpAddressText, "10.0.0.\"1]");
          },
          "-n\"a\"b]\" -p\"\" -c12 -o0 -gfps ",
          "-gfps -x\"sleep 1000 [ connect 10.0.0.\"1] ][ setmaster ]\" " },
        { "a map does not reach the client line",
          [](KVEL& w) { SelectString(w.m_MapCombo, "castle"); },
          NULL, "-gfps -x\"sleep 1000 [ connect 192.168.1.10 ][ setmaster ]\" " },
    };
    for (const Case& c : cases)
    {
        // Labels any failure inside this iteration with the case's name.
        SCOPED_TRACE(c.what);
        NoGameProgram folder;
        WindowPtr w = MakeWindow();
        // The change is applied before any launch, so both lines see it.
        c.change(*w);
        if (c.server)
        {
            EXPECT_EQ(FailedCommandLine(w->m_LaunchServerButton),
                      wxString("bin\\morvane.exe -r -w1920 -h1080 -f1 -v0 -lvillage ") + c.server);
        }
        if (c.client)
        {
            EXPECT_EQ(FailedCommandLine(w->m_LaunchClientButton),
                      wxString("bin\\morvane.exe -r -w1920 -h1080 -f1 -v0 ") + c.client);
        }
        // The page launches keep their own mode whatever the "Mode" choice.
        EXPECT_TRUE(FailedCommandLine(w->m_LaunchFpsButton).EndsWith("-gfps "));
    }
}

TEST(Pages, ClientScriptFollowsBothFields)
{
    NoGameProgram folder;
    WindowPtr w = MakeWindow();
    // The client password is appended right after "setmaster" with no space: "pw" gives "[
    // setmasterpw ]".
    TypeText(w->m_ClientPasswordText, "pw");
    EXPECT_EQ(w->m_ClientScriptArg, "-x\"sleep 1000 [ connect 192.168.1.10 ][ setmasterpw ]\" ");
    TypeText(w->m_IpAddressText, "10.1.2.3");
    EXPECT_EQ(w->m_ClientScriptArg, "-x\"sleep 1000 [ connect 10.1.2.3 ][ setmasterpw ]\" ");
    TypeText(w->m_ClientPasswordText, "");
    EXPECT_EQ(w->m_ClientScriptArg, "-x\"sleep 1000 [ connect 10.1.2.3 ][ setmaster ]\" ");
    // Both password fields are created with wxTE_PASSWORD, so their text is hidden as it is typed.
    EXPECT_TRUE(w->m_ServerPasswordText->HasFlag(wxTE_PASSWORD));
    EXPECT_TRUE(w->m_ClientPasswordText->HasFlag(wxTE_PASSWORD));
}

// The game program receives the passwords; a failure report never shows them.
TEST(Pages, FailureReportMasksPasswords)
{
    NoGameProgram folder;
    WindowPtr w = MakeWindow();
    // The quote inside the password stays raw in the argument field, just as it does for the
    // server name.
    TypeText(w->m_ServerPasswordText, "s3cr\"et");
    TypeText(w->m_ClientPasswordText, "hunter2");
    EXPECT_EQ(w->m_ServerPasswordArg, "-p\"s3cr\"et\" ");
    EXPECT_EQ(w->m_SetMasterScript, "[ setmasterhunter2 ]");

    // In the report, the password text is replaced by ***, inside the quotes for the server and
    // right after setmaster for the client.
    const wxString server = FailedCommandLine(w->m_LaunchServerButton);
    EXPECT_EQ(server.Find("s3cr"), wxNOT_FOUND) << server;
    EXPECT_EQ(server, "bin\\morvane.exe -r -w1920 -h1080 -f1 -v0 -lvillage "
                      "-n\"Morvane Server\" -p\"***\" -c12 -o0 -gfps ");
    const wxString client = FailedCommandLine(w->m_LaunchClientButton);
    EXPECT_EQ(client.Find("hunter2"), wxNOT_FOUND) << client;
    EXPECT_EQ(client, "bin\\morvane.exe -r -w1920 -h1080 -f1 -v0 -gfps "
                      "-x\"sleep 1000 [ connect 192.168.1.10 ][ setmaster*** ]\" ");
}
}
