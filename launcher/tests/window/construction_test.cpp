// The launcher window as it stands after construction, on a 1920 x 1080
// screen, and the binding of its settings row.
#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/combobox.h>
#include <wx/icon.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include "harness.h"

namespace
{
// Every fragment of the window, in the order of its members.
std::vector<wxString> Fragments(const KVEL& w)
{
    // Tests compare these vectors position by position to count which fragment changed, so a new
    // fragment member has to be added here too.
    return { w.m_ResolutionArg, w.m_CommandPrefix, w.m_ShadersArg,    w.m_VSyncArg,
             w.m_MapArg,        w.m_ServerNameArg, w.m_ServerPasswordArg, w.m_PlayersArg,
             w.m_MModeArg,      w.m_DedicatedArg,  w.m_ModeArg,       w.m_ClientScriptArg };
}

TEST(Construction, WindowAndDefaultsOnTheTestScreen)
{
    GameFolder folder;
    WindowPtr w = MakeWindow();

    EXPECT_EQ(w->GetTitle(), "Morvane Launcher");
    EXPECT_EQ(w->GetId(), 10000);
    const long style = w->GetWindowStyleFlag();
    EXPECT_TRUE(style & wxCAPTION);
    EXPECT_TRUE(style & wxSYSTEM_MENU);
    EXPECT_TRUE(style & wxCLOSE_BOX);
    EXPECT_FALSE(style & wxRESIZE_BORDER);
    EXPECT_FALSE(style & wxMINIMIZE_BOX);
    EXPECT_FALSE(style & wxMAXIMIZE_BOX);
    // The expected client size comes from 220 x 250 dialog units, not from the 330 x 450 pixels
    // that MakeWindow passes to the constructor.
    EXPECT_EQ(w->GetClientSize(), w->ConvertDialogToPixels(wxSize(220, 250)));
    const wxRect frame = w->GetRect();  // centred on the screen with its final size
    // A tolerance of 2 pixels absorbs integer halving; for a width of 331, 331 / 2 is 165.
    EXPECT_NEAR(frame.GetX() + frame.GetWidth() / 2, 1920 / 2, 2);
    EXPECT_NEAR(frame.GetY() + frame.GetHeight() / 2, 1080 / 2, 2);
    EXPECT_TRUE(w->GetIcon().IsOk());
    EXPECT_EQ(w->GetIcon().GetWidth(), 32);

    const char* resolutions[] = { "640x480", "800x600", "1024x768", "1280x960", "1600x1200",
                                  "1920x1080" };
    ASSERT_EQ(w->m_ResolutionCombo->GetCount(), WXSIZEOF(resolutions));
    for (size_t i = 0; i < WXSIZEOF(resolutions); i++)
        EXPECT_EQ(w->m_ResolutionCombo->GetString(i), resolutions[i]);
    // Index 5, "1920x1080", matches the 1920 x 1080 test screen, so the preset equal to the screen
    // is selected at construction.
    EXPECT_EQ(w->m_ResolutionCombo->GetSelection(), 5);
    EXPECT_EQ(w->m_Width, "1920");
    EXPECT_EQ(w->m_Height, "1080");

    EXPECT_EQ(w->m_ResolutionArg, "-w1920 -h1080 ");
    EXPECT_EQ(w->m_ShadersArg, "-f1 ");
    EXPECT_EQ(w->m_VSyncArg, "-v0 ");
    EXPECT_EQ(w->m_CommandPrefix, "bin\\morvane.exe -r ");
    // Only "-l " remains, with no map name, because the folder created by GameFolder is empty.
    EXPECT_EQ(w->m_MapArg, "-l ");  // an empty game folder has no maps

    // The main panel is the window's only child; the notebook shows "FPS".
    ASSERT_EQ(w->GetChildren().GetCount(), 1u);
    // The main panel has id 10001. The notebook is looked up as 10005, and its five pages have
    // consecutive ids from 10006 to 10010.
    EXPECT_EQ(w->GetChildren().GetFirst()->GetData()->GetId(), 10001);
    wxNotebook* notebook = wxDynamicCast(w->FindWindow(10005), wxNotebook);
    ASSERT_TRUE(notebook);
    ASSERT_EQ(notebook->GetPageCount(), 5u);
    const char* pages[] = { "FPS", "KDR", "Movie Tessiv", "Server", "Client" };
    for (size_t i = 0; i < 5; i++)
    {
        EXPECT_EQ(notebook->GetPageText(i), pages[i]);
        // For example, page 2, "Movie Tessiv", must have id 10008.
        EXPECT_EQ(notebook->GetPage(i)->GetId(), int(10006 + i));
    }
    EXPECT_EQ(notebook->GetSelection(), 0);

    // Every identifier from 10000 to 10024 names exactly one window.
    for (int id = 10001; id <= 10024; id++)
        EXPECT_TRUE(w->FindWindow(id)) << id;
}

// Each choice of the settings row, sent through the event table, rebuilds
// its own fragment and no other.
TEST(Construction, EachSettingRebuildsOnlyItsOwnFragment)
{
    GameFolder folder;
    struct Case
    {
        // Pointers to members let one table address a different combo and fragment per row; they
        // are applied through window.*c.combo.
        wxComboBox* KVEL::*combo;
        int index;
        wxString KVEL::*fragment;
        const char* expected;
    };
    // The Players row uses index 32 and expects "-c32 ", so for that combo the index is the player
    // count.
    const Case cases[] = {
        { &KVEL::m_ResolutionCombo, 1, &KVEL::m_ResolutionArg, "-w800 -h600 " },
        { &KVEL::m_ResolutionCombo, 0, &KVEL::m_ResolutionArg, "-w640 -h480 " },
        { &KVEL::m_ResolutionCombo, 4, &KVEL::m_ResolutionArg, "-w1600 -h1200 " },
        { &KVEL::m_ShadersCombo, 0, &KVEL::m_ShadersArg, "-f0 " },
        { &KVEL::m_ShadersCombo, 2, &KVEL::m_ShadersArg, "-f2 " },
        { &KVEL::m_VSyncCombo, 1, &KVEL::m_VSyncArg, "-v1 " },
        { &KVEL::m_PlayersCombo, 0, &KVEL::m_PlayersArg, "-c0 " },
        { &KVEL::m_PlayersCombo, 32, &KVEL::m_PlayersArg, "-c32 " },
        { &KVEL::m_MModeCombo, 1, &KVEL::m_MModeArg, "-o1 " },
        { &KVEL::m_DedicatedCombo, 1, &KVEL::m_DedicatedArg, "-d " },
        { &KVEL::m_ModeCombo, 1, &KVEL::m_ModeArg, "-gmovie " },
    };
    for (const Case& c : cases)
    {
        // A fresh window for each case keeps earlier selections out of the "before" snapshot.
        WindowPtr w = MakeWindow();
        KVEL& window = *w;
        std::vector<wxString> before = Fragments(window);
        Select(window.*c.combo, c.index);
        EXPECT_EQ(window.*c.fragment, c.expected) << c.expected;
        std::vector<wxString> after = Fragments(window);
        size_t changed = 0;
        for (size_t i = 0; i < before.size(); i++)
            changed += before[i] != after[i];
        // Exactly one fragment may differ, namely the one this case targets.
        EXPECT_EQ(changed, 1u) << c.expected;
    }
}

TEST(Construction, ChoosingBackRestoresTheFragment)
{
    GameFolder folder;
    WindowPtr w = MakeWindow();
    // Going back to index 0 empties the dedicated fragment entirely, while the mode fragment
    // returns to "-gfps ".
    Select(w->m_DedicatedCombo, 1);
    Select(w->m_DedicatedCombo, 0);
    EXPECT_EQ(w->m_DedicatedArg, "");
    Select(w->m_ModeCombo, 1);
    Select(w->m_ModeCombo, 0);
    EXPECT_EQ(w->m_ModeArg, "-gfps ");
    Select(w->m_ResolutionCombo, 1);
    Select(w->m_ResolutionCombo, 5);
    EXPECT_EQ(w->m_ResolutionArg, "-w1920 -h1080 ");
    // Returning to the screen preset also restores m_Width, not just the fragment.
    EXPECT_EQ(w->m_Width, "1920");
}

TEST(Construction, SelectingFromCodeChangesNoFragment)
{
    GameFolder folder;
    WindowPtr w = MakeWindow();
    std::vector<wxString> before = Fragments(*w);
    // These calls set the control from code and send no wxEVT_COMBOBOX event, so no handler runs.
    w->m_ResolutionCombo->SetSelection(0);
    w->m_ShadersCombo->SetStringSelection("High");
    w->m_VSyncCombo->SetValue("On");
    w->m_PlayersCombo->SetSelection(3);
    w->m_ModeCombo->SetStringSelection("Movie");
    w->m_DedicatedCombo->SetSelection(1);
    // The pump gives any queued events time to be delivered before the comparison.
    Pump(50);
    EXPECT_EQ(Fragments(*w), before);
}

// The closing step's direct calls give the same fragments as user choices.
TEST(Construction, DirectHandlerCallsMatchUserChoices)
{
    GameFolder folder;
    WindowPtr w = MakeWindow();
    w->m_ShadersCombo->SetSelection(2);
    w->m_ResolutionCombo->SetSelection(3);
    // The event carries neither an index nor a string, so the expected fragments show that the
    // handlers read the selection from the combo itself.
    wxCommandEvent empty(wxEVT_NULL, 0);
    w->OnShadersSelected(empty);
    // Index 2 gives "-f2 "; resolution index 3 is "1280x960", which gives "-w1280 -h960 ".
    w->OnResolutionSelected(empty);
    EXPECT_EQ(w->m_ShadersArg, "-f2 ");
    EXPECT_EQ(w->m_ResolutionArg, "-w1280 -h960 ");
    // Each handler leaves the event skipped, so a user's selection still reaches the default
    // handling.
    EXPECT_TRUE(empty.GetSkipped());
}

TEST(Construction, PictureKeysCompareExactly)
{
    GameFolder folder;
    WindowPtr w = MakeWindow();
    wxBitmap noImage = w->GetBitmapResource("NoImage.xpm");
    ASSERT_TRUE(noImage.IsOk());
    EXPECT_EQ(noImage.GetWidth(), 64);
    EXPECT_EQ(noImage.GetHeight(), 64);
    wxIcon icon = w->GetIconResource("ruveduzadad.xpm");
    ASSERT_TRUE(icon.IsOk());
    EXPECT_EQ(icon.GetWidth(), 32);
    EXPECT_EQ(icon.GetHeight(), 32);

    // Keys must match exactly, including case and extension, and each accessor knows only its own
    // key. The icon's key therefore fails as a bitmap key, and vice versa.
    const char* wrongBitmapKeys[] = { "noimage.xpm", "NoImage.XPM", "NoImage", "", "ruveduzadad.xpm" };
    for (const char* key : wrongBitmapKeys)
        EXPECT_FALSE(w->GetBitmapResource(key).IsOk()) << key;
    const char* wrongIconKeys[] = { "Ruveduzadad.xpm", "ruveduzadad.XPM", "ruveduzadad", "", "NoImage.xpm" };
    for (const char* key : wrongIconKeys)
        EXPECT_FALSE(w->GetIconResource(key).IsOk()) << key;
}

// The icon's corners are transparent; the no-image picture is all grey.
TEST(Construction, BuiltInPictures)
{
    GameFolder folder;
    WindowPtr w = MakeWindow();
    wxImage icon = w->GetBitmapResource("NoImage.xpm").ConvertToImage();
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
        {
            // Red equal to green equal to blue at every pixel means grey. ASSERT stops at the
            // first mismatch instead of reporting up to 4096 failures.
            ASSERT_EQ(icon.GetRed(x, y), icon.GetGreen(x, y));
            ASSERT_EQ(icon.GetGreen(x, y), icon.GetBlue(x, y));
        }
    wxBitmap emblem;
    emblem.CopyFromIcon(w->GetIconResource("ruveduzadad.xpm"));
    wxImage image = emblem.ConvertToImage();
    // IsTransparent can only report true when the image has a mask or an alpha channel, so that is
    // required first.
    ASSERT_TRUE(image.HasMask() || image.HasAlpha());
    EXPECT_TRUE(image.IsTransparent(0, 0));
    EXPECT_TRUE(image.IsTransparent(31, 31));
    EXPECT_FALSE(image.IsTransparent(16, 16));
}

TEST(Construction, TextEventBeforeThePointerIsStoredChangesNothing)
{
    // Only the first step of two-step creation has run, so every control pointer the handlers use
    // is still unset and they must cope with that.
    KVEL w;  // two-step creation: no control exists yet
    wxCommandEvent serverName(wxEVT_TEXT, ID_SERVER_NAME_TEXT);
    w.ProcessWindowEvent(serverName);
    wxCommandEvent password(wxEVT_TEXT, ID_SERVER_PASSWORD_TEXT);
    w.ProcessWindowEvent(password);
    EXPECT_EQ(w.m_ServerNameArg, "");
    EXPECT_EQ(w.m_ServerPasswordArg, "");

    wxCommandEvent address(wxEVT_TEXT, ID_IP_ADDRESS_TEXT);
    w.ProcessWindowEvent(address);
    EXPECT_EQ(w.m_ConnectScript, "");
    // The client script fragment stays at its default, built from the still-empty connect and
    // set-master scripts.
    EXPECT_EQ(w.m_ClientScriptArg, "-x\"sleep 1000 \" ");
    wxCommandEvent clientPassword(wxEVT_TEXT, ID_CLIENT_PASSWORD_TEXT);
    w.ProcessWindowEvent(clientPassword);
    EXPECT_EQ(w.m_SetMasterScript, "");
    EXPECT_EQ(w.m_ClientScriptArg, "-x\"sleep 1000 \" ");
}
}

// Run on a 1280 x 960 screen by its own test entry: the screen size equals a
// preset, which is then selected, and the list holds it twice.
TEST(ScreenSize, PresetScreenSize)
{
    GameFolder folder;
    WindowPtr w = MakeWindow();
    // The screen fills in m_Width and m_Height, so on any other screen size the test skips instead
    // of failing.
    if (w->m_Width != "1280" || w->m_Height != "960")
        GTEST_SKIP() << "needs a 1280 x 960 screen";
    ASSERT_EQ(w->m_ResolutionCombo->GetCount(), 6u);
    EXPECT_EQ(w->m_ResolutionCombo->GetString(5), "1280x960");
    // The screen entry is appended at index 5, but the equal preset at index 3 is the one
    // selected. Choosing index 5 yields the same fragment.
    EXPECT_EQ(w->m_ResolutionCombo->GetSelection(), 3);
    EXPECT_EQ(w->m_ResolutionArg, "-w1280 -h960 ");
    Select(w->m_ResolutionCombo, 5);
    EXPECT_EQ(w->m_ResolutionArg, "-w1280 -h960 ");
}
