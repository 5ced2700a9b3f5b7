/*
 * Builds each fragment of the game's command line as plain text, each ending in its own blank, and
 * lists the map files of a folder. None of the functions keeps state; callers join the fragments
 * after CommandPrefix.
 */
#include "fragments.h"

#include <wx/dir.h>
#include <wx/tokenzr.h>

wxString CommandPrefix()
{
    return wxT("bin\\morvane.exe -r ");
}

wxString ResolutionArg(const wxString& resolution, wxString& width, wxString& height)
{
    // "800x600" gives width "800" and height "600", and the fragment "-w800 -h600 ".
    wxStringTokenizer tokens(resolution, wxT("x"), wxTOKEN_DEFAULT);
    width = tokens.GetNextToken();
    height = tokens.GetNextToken();
    return wxT("-w") + width + wxT(" -h") + height + wxT(" ");
}

wxString IndexArg(const wxString& option, int index)
{
    return option + wxString::Format(wxT("%i"), index) + wxT(" ");
}

wxString QuotedArg(const wxString& option, const wxString& text)
{
    return option + wxT("\"") + text + wxT("\" ");
}

wxString MapArg(const wxString& map)
{
    return wxT("-l") + map + wxT(" ");
}

wxString DedicatedArg(int selection)
{
    return selection == 1 ? wxString(wxT("-d ")) : wxString();
}

wxString ModeArg(const wxString& shownMode)
{
    wxString mode(shownMode);
    mode.MakeLower();
    return wxT("-g") + mode + wxT(" ");
}

wxString ConnectScript(const wxString& address)
{
    return wxT("[ connect ") + address + wxT(" ]");
}

wxString SetMasterScript(const wxString& password)
{
    return wxT("[ setmaster") + password + wxT(" ]");
}

wxString ClientScriptArg(const wxString& connectScript, const wxString& setMasterScript)
{
    return wxT("-x\"sleep 1000 ") + connectScript + setMasterScript + wxT("\" ");
}

wxString PasswordMask()
{
    return wxT("***");
}

bool MapNameFromFileName(const wxString& fileName, wxString& map)
{
    // Right(4) compares case by case, so "a.OGZ" is no map, while a file named just ".ogz" gives
    // an empty map name.
    if (fileName.Right(4) != wxT(".ogz"))
        return false;
    map = fileName.Left(fileName.length() - 4);
    return true;
}

wxArrayString ListMaps(const wxString& folder)
{
    wxArrayString maps;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return maps;
    wxString fileName;
    wxString map;
    // wxDIR_FILES without wxDIR_HIDDEN lists plain files only and leaves hidden ones out.
    bool more = dir.GetFirst(&fileName, wxEmptyString, wxDIR_FILES);
    while (more)
    {
        if (MapNameFromFileName(fileName, map))
            maps.Add(map);
        more = dir.GetNext(&fileName);
    }
    return maps;
}
