// The command-line fragments of the game program. Each fragment is one
// option followed by its own blank, or empty; a command line is the
// executable prefix followed by fragments, joined with nothing between them.
#ifndef FRAGMENTS_H
#define FRAGMENTS_H

#include <wx/arrstr.h>
#include <wx/string.h>

// The executable and its fixed option; the path keeps the game
// installation's backslash on every platform.
wxString CommandPrefix();

// "-w<width> -h<height> " from a resolution text such as "800x600". The
// width is the first token of the text split at "x", the height the second;
// a missing token is empty.
wxString ResolutionArg(const wxString& resolution, wxString& width, wxString& height);

// An option followed by a selection index: "-f1 ", "-c12 ".
wxString IndexArg(const wxString& option, int index);

// An option followed by a text between double quotes: -n"name" .
wxString QuotedArg(const wxString& option, const wxString& text);

// "-l<map> ", the map text as it stands.
wxString MapArg(const wxString& map);

// "-d " while the second choice ("Y") is selected, else empty.
wxString DedicatedArg(int selection);

// "-g" and the shown mode in lower case: "-gfps ", "-gmovie ".
wxString ModeArg(const wxString& shownMode);

// The commands of the client script and the script argument made of them.
wxString ConnectScript(const wxString& address);
wxString SetMasterScript(const wxString& password);
wxString ClientScriptArg(const wxString& connectScript, const wxString& setMasterScript);

// The text shown in place of a password wherever a command line is shown.
wxString PasswordMask();

// When fileName names a map file (it ends in ".ogz", case counting), sets
// map to the name without the extension and answers true.
bool MapNameFromFileName(const wxString& fileName, wxString& map);

// The maps of a map folder: its files (hidden ones and folders left out)
// named NAME.ogz, as NAME, in the order the system lists them. An empty
// list when the folder cannot be read.
wxArrayString ListMaps(const wxString& folder);

#endif
