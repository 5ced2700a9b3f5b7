// Splitting a Windows command line into a program's arguments.
#ifndef MORVANE_CMDLINE_H
#define MORVANE_CMDLINE_H

#include <wx/arrstr.h>
#include <wx/string.h>

// Splits commandLine into the arguments that a Windows program's C runtime
// hands to main() as argv, element 0 being the program name. The result
// always holds at least that element (empty for an empty line, or for a line
// that begins with a blank).
//
// The program name (element 0) is read by the runtime's simpler rule: it
// runs up to the first blank or tab that stands outside double quotes; each
// double quote toggles the quoting and is dropped; backslashes are plain
// characters.
//
// Every later argument:
//  - arguments are separated by blanks and tabs outside double quotes (runs
//    of them count as one); no other character separates, not even a line
//    feed;
//  - a double quote starts or ends a quoted part and is dropped;
//  - inside a quoted part, two double quotes in a row give one literal
//    double quote and the part goes on;
//  - 2n backslashes followed by a double quote give n backslashes, and the
//    quote then acts as above; 2n+1 backslashes followed by a double quote
//    give n backslashes and a literal double quote;
//  - backslashes that do not stand before a double quote are plain;
//  - a quoted part still open at the end of the line ends there; "" alone
//    gives an empty argument.
//
// These are the rules of the Microsoft C runtime since Visual C++ 2008 (the
// doubled quote inside quotes), and what a mingw-w64 program gets under Wine.
// No system call, no display; any wxString.
wxArrayString SplitWindowsCommandLine(const wxString& commandLine);

#endif
