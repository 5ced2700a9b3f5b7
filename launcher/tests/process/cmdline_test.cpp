#include "cmdline.h"
#include "testdata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The table's bytes are ASCII; each byte is one character.
wxString FromBytes(const std::string& bytes)
{
    return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
}

std::vector<std::string> ToBytes(const wxArrayString& args)
{
    std::vector<std::string> out;
    for (const wxString& arg : args)
        out.push_back(std::string(arg.mb_str(wxConvISO8859_1)));
    return out;
}

std::string Show(const std::vector<std::string>& args)
{
    std::string out;
    for (const std::string& a : args)
        out += "[" + Escaped(a) + "] ";
    return out;
}

} // namespace

TEST(SplitWindowsCommandLine, GivesTheTableArguments)
{
    const std::vector<CommandLineCase> cases = ReadCommandLineTable();
    ASSERT_GT(cases.size(), 20u);
    for (const CommandLineCase& c : cases) {
        const std::vector<std::string> got = ToBytes(SplitWindowsCommandLine(FromBytes(c.commandLine)));
        EXPECT_EQ(c.args, got) << "table line " << c.lineNumber << ": [" << Escaped(c.commandLine)
                               << "]\n  expected " << Show(c.args) << "\n  got      " << Show(got);
    }
}

// The program name follows simpler rules than the later arguments. The
// table holds only program names that name a file on Windows too; these do
// not.
TEST(SplitWindowsCommandLine, ReadsTheProgramNameBySimplerRules)
{
    struct {
        const char* line;
        std::vector<std::string> args;
    } const cases[] = {
        {"", {""}},
        {"   ", {""}},
        {" leading x", {"", "leading", "x"}},
        {"\tleading", {"", "leading"}},
        {"\"p q\"r s", {"p qr", "s"}},
        {"p\"q r\"s t", {"pq rs", "t"}},
        {"\"\" x", {"", "x"}},
        {"\"unended name", {"unended name"}},
        {"p\nq r", {"p\nq", "r"}},
        // Backslashes are plain in the program name. (Wine's runtime applies
        // the rules of the later arguments here too and gives [a" b], [a\b c]
        // [d]; Windows' own runtimes do not.)
        {"\"a\\\" b", {"a\\", "b"}},
        {"a\\\\\"b c\" d", {"a\\\\b c", "d"}},
        // "" inside quotes is no literal quote in the program name.
        {"\"a\"\"b c\" d", {"ab c", "d"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.args, ToBytes(SplitWindowsCommandLine(FromBytes(c.line))))
            << "[" << Escaped(c.line) << "]";
}

TEST(SplitWindowsCommandLine, KeepsCharactersBeyondAscii)
{
    const wxArrayString args =
        SplitWindowsCommandLine(wxString::FromUTF8("bin\\morvane.exe -lcaf\xc3\xa9 \"-n\xe2\x82\xac \xe2\x82\xac\""));
    ASSERT_EQ(3u, args.size());
    EXPECT_EQ(wxString::FromUTF8("-lcaf\xc3\xa9"), args[1]);
    EXPECT_EQ(wxString::FromUTF8("-n\xe2\x82\xac \xe2\x82\xac"), args[2]);
}
