// The command-line fragments, without a display.
#include <gtest/gtest.h>

#include "fragments.h"

namespace
{
// One row: the text given to ResolutionArg, the width and height it should write back, and the
// fragment it should return.
struct ResolutionCase
{
    const char* text;
    const char* width;
    const char* height;
    const char* fragment;
};

TEST(Fragments, ResolutionSplitsAtX)
{
    const ResolutionCase cases[] = {
        { "800x600", "800", "600", "-w800 -h600 " },
        { "1920x1080", "1920", "1080", "-w1920 -h1080 " },
        { "1024", "1024", "", "-w1024 -h " },      // no "x": the whole text is the width
        { "x768", "", "768", "-w -h768 " },        // leading "x": empty width
        { "", "", "", "-w -h " },                  // empty text
        { "1x2x3", "1", "2", "-w1 -h2 " },         // after a second "x" nothing is read
        { "1xx2", "1", "", "-w1 -h " },            // adjacent delimiters give an empty token
        { "x", "", "", "-w -h " },
    };
    for (const ResolutionCase& c : cases)
    {
        // Preset to "old" so each row shows that both outputs are always overwritten, even with an
        // empty token: "1024" leaves height "", not "old".
        wxString width = "old", height = "old";
        EXPECT_EQ(ResolutionArg(c.text, width, height), c.fragment) << c.text;
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(height, c.height) << c.text;
    }
}

TEST(Fragments, OptionsKeepTheirTextsAsTheyStand)
{
    EXPECT_EQ(IndexArg("-f", 2), "-f2 ");
    EXPECT_EQ(IndexArg("-c", 32), "-c32 ");
    EXPECT_EQ(MapArg("my map"), "-lmy map ");
    EXPECT_EQ(MapArg(""), "-l ");
    // The value goes between quotes exactly as given, so an inner quote stays bare: a"b gives
    // -n"a"b".
    EXPECT_EQ(QuotedArg("-n", "a\"b"), "-n\"a\"b\" ");
    EXPECT_EQ(QuotedArg("-p", ""), "-p\"\" ");
    EXPECT_EQ(DedicatedArg(1), "-d ");
    EXPECT_EQ(DedicatedArg(0), "");
    EXPECT_EQ(DedicatedArg(-1), "");
    // The mode is lowercased: "Movie" gives "-gmovie ".
    EXPECT_EQ(ModeArg("Movie"), "-gmovie ");
    EXPECT_EQ(ModeArg("FPS"), "-gfps ");
    EXPECT_EQ(CommandPrefix(), "bin\\morvane.exe -r ");
}

TEST(Fragments, ClientScript)
{
    // The address and password are pasted in unchanged, so an empty address leaves two spaces and
    // "pw" joins straight onto "setmaster".
    EXPECT_EQ(ConnectScript(""), "[ connect  ]");
    EXPECT_EQ(SetMasterScript(""), "[ setmaster ]");
    EXPECT_EQ(SetMasterScript("pw"), "[ setmasterpw ]");
    EXPECT_EQ(ClientScriptArg(ConnectScript("10.0.0.1"), SetMasterScript("a]\"b")),
              "-x\"sleep 1000 [ connect 10.0.0.1 ][ setmastera]\"b ]\" ");
    EXPECT_EQ(ClientScriptArg("", ""), "-x\"sleep 1000 \" ");
}

// Only a lowercase ".ogz" at the very end marks a map; the map name is the file name without those
// four characters.
TEST(Fragments, MapFileNames)
{
    struct
    {
        const char* file;
        bool isMap;
        const char* map;
    } cases[] = {
        { "village.ogz", true, "village" },  { "Village.ogz", true, "Village" },
        { "my map.ogz", true, "my map" },    { ".ogz", true, "" },
        { "castle.OGZ", false, "" },         { "castle.Ogz", false, "" },
        { "castle.ogz.bak", false, "" },     { "ogz", false, "" },
        { "readme.txt", false, "" },
    };
    for (const auto& c : cases)
    {
        wxString map = "unchanged";
        EXPECT_EQ(MapNameFromFileName(c.file, map), c.isMap) << c.file;
        // The map name is checked only for map files; what a non-map file leaves in it is not
        // tested.
        if (c.isMap)
        {
            EXPECT_EQ(map, c.map) << c.file;
        }
    }
}
}
