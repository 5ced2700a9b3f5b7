// The map list and the map preview over real game folders.
#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/dir.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/statbmp.h>

#include <algorithm>
#include <set>

#include "harness.h"

namespace
{
// Solid pictures, so that the preview tells which file it shows.
std::string Picture(wxBitmapType type, unsigned char r, unsigned char g, unsigned char b,
                    int width = 16, int height = 16)
{
    // Draws a width by height image in one solid colour, encodes it in the given format into
    // memory and hands back the encoded bytes, so a test can write it as a preview file.
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), r, g, b);
    wxMemoryOutputStream out;
    image.SaveFile(out, type);
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(&bytes[0], bytes.size());
    return bytes;
}
// Each colour is saved in a different format, so the colour the preview shows tells which of a
// map's picture files was loaded, as the order cases of the table below rely on.
std::string Red() { return Picture(wxBITMAP_TYPE_PNG, 255, 0, 0); }
std::string Green() { return Picture(wxBITMAP_TYPE_JPEG, 0, 255, 0); }
std::string Blue() { return Picture(wxBITMAP_TYPE_BMP, 0, 0, 255); }

// NO_IMAGE stands for a preview with none of the three test colours, which PreviewShows expects to
// be grey.
enum Shown { NO_IMAGE, RED, GREEN, BLUE };

Shown PreviewShows(KVEL& w)
{
    // Only the centre pixel is sampled, and loose bounds rather than exact values are used,
    // because the green picture is JPEG and its channels may drift a few units from 0 and 255.
    wxImage image = w.m_MapBitmap->GetBitmap().ConvertToImage();
    const int x = image.GetWidth() / 2, y = image.GetHeight() / 2;
    const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
    if (r > 200 && g < 60 && b < 60)
        return RED;
    if (g > 200 && r < 60 && b < 60)
        return GREEN;
    if (b > 200 && r < 60 && g < 60)
        return BLUE;
    // Any other colour must be grey; a colour that is neither fails the test here but is still
    // answered as NO_IMAGE.
    EXPECT_TRUE(r == g && g == b) << "neither a test colour nor grey";
    return NO_IMAGE;
}

// The combo's items in the combo's own order, so that order can be compared with the folder
// listing and not only the set of names.
std::vector<wxString> Items(wxComboBox* combo)
{
    std::vector<wxString> items;
    for (unsigned i = 0; i < combo->GetCount(); i++)
        items.push_back(combo->GetString(i));
    return items;
}

// The names the system lists, in its own order, as the launcher must keep them.
std::vector<wxString> ListedMaps(const wxString& folder)
{
    // Only wxDIR_FILES is asked for, so folders are left out, and hidden files too where the
    // system hides them; the suffix check is case-sensitive, and cutting 4 characters turns "my
    // map.ogz" into "my map" and ".ogz" into the empty name.
    std::vector<wxString> maps;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.GetFirst(&name, "", wxDIR_FILES); more; more = dir.GetNext(&name))
        if (name.EndsWith(".ogz"))
            maps.push_back(name.Left(name.length() - 4));
    return maps;
}

// The content is a function rather than bytes, so each picture is encoded when its case runs.
struct File
{
    const char* name;  // a name ending in '/' makes a folder
    std::string (*content)();
};
std::string Empty() { return std::string(); }
std::string Damaged() { return "not a picture at all"; }
// PNG bytes under a .jpg name: a red preview then shows that the content, not the extension, picks
// the decoder.
std::string RedAsJpg() { return Red(); }

struct MapCase
{
    const char* what;
    std::vector<File> files;
    std::set<wxString> items;
    // The special value "*first" checks the first listed item instead of a fixed name, since the
    // order of names that differ only in case comes from the listing.
    const char* value;     // shown after construction
    const char* select;    // then chosen through the event table, if any
    const char* fragment;  // the map fragment at the end
    Shown shown;
    bool logsError;
};

TEST(Maps, ListingSelectionAndPreview)
{
    const MapCase cases[] = {
        { "maps among other files",
          { { "village.ogz", Empty }, { "castle.ogz", Empty }, { "readme.txt", Empty } },
          { "village", "castle" }, "village", NULL, "-lvillage ", NO_IMAGE, false },
        { "default map with its preview",
          { { "village.ogz", Empty }, { "village.png", Red } },
          { "village" }, "village", NULL, "-lvillage ", RED, false },
        { "the default is matched ignoring case; the item keeps its own text",
          { { "Village.ogz", Empty }, { "Village.png", Red } },
          { "Village" }, "Village", NULL, "-lVillage ", RED, false },
#ifdef __WXMSW__
        // The file system ignores case when it is asked whether a file exists.
        { "a preview saved in other case is found",
          { { "Village.ogz", Empty }, { "village.png", Red } },
          { "Village" }, "Village", NULL, "-lVillage ", RED, false },
        { "extension compared with case; folders are not maps",
          { { "castle.OGZ", Empty }, { "tower.Ogz", Empty }, { "castle.ogz.bak", Empty },
            { "keep.ogz/", Empty } },
          {}, "", NULL, "-l ", NO_IMAGE, false },
        { "a file named .ogz is a map with the empty name",
          { { ".ogz", Empty } }, { "" }, "", "", "-l ", NO_IMAGE, false },
#else
        // Names that differ only in case are different files here.
        { "a preview saved in other case is another file here",
          { { "Village.ogz", Empty }, { "village.png", Red } },
          { "Village" }, "Village", NULL, "-lVillage ", NO_IMAGE, false },
        // A name that begins with '.' is a hidden file here.
        { "extension compared with case; folders and hidden files are not maps",
          { { "castle.OGZ", Empty }, { "castle.Ogz", Empty }, { "castle.ogz.bak", Empty },
            { "castle.ogz/", Empty }, { ".hidden.ogz", Empty }, { ".ogz", Empty } },
          {}, "", NULL, "-l ", NO_IMAGE, false },
#endif
        { "a map with a blank in its name",
          { { "my map.ogz", Empty } }, { "my map" }, "", "my map", "-lmy map ", NO_IMAGE, false },
        { "PNG before JPEG",
          { { "m.ogz", Empty }, { "m.png", Red }, { "m.jpg", Green } },
          { "m" }, "", "m", "-lm ", RED, false },
        { "JPEG before BMP",
          { { "m.ogz", Empty }, { "m.bmp", Blue }, { "m.jpg", Green } },
          { "m" }, "", "m", "-lm ", GREEN, false },
        { "BMP last",
          { { "m.ogz", Empty }, { "m.bmp", Blue } }, { "m" }, "", "m", "-lm ", BLUE, false },
        { "a damaged PNG decides: no image, the JPEG is not tried",
          { { "m.ogz", Empty }, { "m.png", Damaged }, { "m.jpg", Green } },
          { "m" }, "", "m", "-lm ", NO_IMAGE, true },
        { "the content decides the format",
          { { "m.ogz", Empty }, { "m.jpg", RedAsJpg } }, { "m" }, "", "m", "-lm ", RED, false },
        { "a folder named like a preview does not count",
          { { "m.ogz", Empty }, { "m.png/", Empty }, { "m.jpg", Green } },
          { "m" }, "", "m", "-lm ", GREEN, false },
#ifndef __WXMSW__
        { "maps that differ only in case are both listed",
          { { "village.ogz", Empty }, { "VILLAGE.ogz", Empty } },
          { "village", "VILLAGE" }, "*first", NULL, NULL, NO_IMAGE, false },
#endif
    };

    // Each case gets a fresh game folder, which is the current directory while it lives, and the
    // log catcher is made before the window so that a preview error raised while the window is
    // built is collected.
    for (const MapCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameFolder folder;
        folder.MakeDir("packages/base");
        for (const File& f : c.files)
        {
            wxString name(f.name);
            if (name.EndsWith("/"))
                folder.MakeDir("packages/base/" + name);
            else
                folder.Write("packages/base/" + name, f.content());
        }
        LogCatcher log;
        WindowPtr w = MakeWindow();
        if (c.select)
            SelectString(w->m_MapCombo, c.select);

        const std::vector<wxString> items = Items(w->m_MapCombo);
        // The set comparison checks which names are listed; the next line then checks that their
        // order is the listing's own.
        EXPECT_EQ(std::set<wxString>(items.begin(), items.end()), c.items);
        EXPECT_EQ(items, ListedMaps(folder.MapFolder())) << "the listing's order";
        if (wxString(c.value) == "*first")
        {
            ASSERT_FALSE(items.empty());
            EXPECT_EQ(w->m_MapCombo->GetSelection(), 0);
            EXPECT_EQ(w->m_MapArg, "-l" + items[0] + " ");
        }
        else
        {
            // The shown value is only checked when no selection followed construction, since a
            // selection replaces it.
            if (!c.select)
            {
                EXPECT_EQ(w->m_MapCombo->GetValue(), c.value);
            }
            // The fragment is "-l", the name and a blank; with no map or the empty name it is just
            // "-l ".
            EXPECT_EQ(w->m_MapArg, c.fragment);
        }
        EXPECT_EQ(PreviewShows(*w), c.shown);
        EXPECT_EQ(!log.errors.empty(), c.logsError);
        EXPECT_EQ(w->m_MapFolder, folder.MapFolder());
    }
}

// With no packages/base folder the combo stays empty with no selection, and the fragment still
// carries the bare "-l ".
TEST(Maps, NoMapFolder)
{
    GameFolder folder;
    WindowPtr w = MakeWindow();
    EXPECT_EQ(w->m_MapCombo->GetCount(), 0u);
    EXPECT_EQ(w->m_MapCombo->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(w->m_MapArg, "-l ");
    EXPECT_EQ(PreviewShows(*w), NO_IMAGE);
}

// Every preview, the no-image picture too, fills the whole preview size.
TEST(Maps, PreviewIsStretchedToItsBox)
{
    GameFolder folder;
    folder.Write("packages/base/wide.ogz");
    folder.Write("packages/base/wide.png", Picture(wxBITMAP_TYPE_PNG, 255, 0, 0, 400, 100));
    WindowPtr w = MakeWindow();
    // The preview box is 35 by 35 dialog units, and the bitmap already has that pixel size before
    // any map is chosen.
    const wxSize box = w->ConvertDialogToPixels(wxSize(35, 35));
    EXPECT_EQ(w->m_MapBitmap->GetBitmap().GetSize(), box) << "no image yet";

    SelectString(w->m_MapCombo, "wide");
    EXPECT_EQ(w->m_MapBitmap->GetBitmap().GetSize(), box);
    EXPECT_EQ(w->m_MapImage.GetSize(), box);
    wxImage shown = w->m_MapBitmap->GetBitmap().ConvertToImage();
    // The 400 by 100 picture is 4:1; scaled to keep that shape in the square box it would cover a
    // quarter of the height, leaving non-red rows at the top and bottom, so red at (0,0) and in
    // the last row shows it was stretched.
    EXPECT_EQ(shown.GetRed(0, 0), 255) << "not letterboxed";
    EXPECT_EQ(shown.GetRed(box.x / 2, box.y - 1), 255);
}

// The preview is read again at every selection.
TEST(Maps, ChoosingAgainRereadsThePicture)
{
    GameFolder folder;
    folder.Write("packages/base/village.ogz");
    folder.Write("packages/base/village.png", Red());
    WindowPtr w = MakeWindow();
    EXPECT_EQ(PreviewShows(*w), RED);
    // The same file is rewritten with new content between selections; choosing the same name again
    // must show the new colour, so nothing may be kept from the earlier load.
    folder.Write("packages/base/village.png", Picture(wxBITMAP_TYPE_PNG, 0, 0, 255));
    SelectString(w->m_MapCombo, "village");
    EXPECT_EQ(PreviewShows(*w), BLUE);
    folder.Write("packages/base/village.png", Damaged());
    // The catcher takes the error that the damaged picture logs; afterwards the stored image must
    // not be valid, not merely look grey.
    LogCatcher log;
    SelectString(w->m_MapCombo, "village");
    EXPECT_EQ(PreviewShows(*w), NO_IMAGE);
    EXPECT_FALSE(w->m_MapImage.IsOk());
}
}
