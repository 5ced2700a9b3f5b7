/*
 * Splits a Windows command line in two passes over one wide string. The first pass reads the
 * program name by the simple toggle rule. The second reads each further argument by the backslash
 * and quote rules, with the shared index i carrying on where the name stopped.
 */
#include "cmdline.h"

#include <string>

namespace {

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

} // namespace

wxArrayString SplitWindowsCommandLine(const wxString& commandLine)
{
    const std::wstring line = commandLine.ToStdWstring();
    const size_t size = line.size();
    wxArrayString args;

    // The program name: quotes toggle, backslashes are plain.
    std::wstring arg;
    size_t i = 0;
    bool inQuote = false;
    for (; i < size; ++i) {
        const wchar_t c = line[i];
        if (c == L'"') {
            inQuote = !inQuote;
            continue;
        }
        if (!inQuote && IsBlank(c))
            break;
        arg += c;
    }
    args.Add(wxString(arg));

    // Every further argument.
    for (;;) {
        while (i < size && IsBlank(line[i]))
            ++i;
        if (i >= size)
            break;

        arg.clear();
        inQuote = false;
        while (i < size) {
            size_t backslashes = 0;
            // Backslashes are counted first because their meaning depends on whether a double
            // quote follows: three before a quote give one backslash and a literal quote.
            while (i < size && line[i] == L'\\') {
                ++backslashes;
                ++i;
            }
            if (i < size && line[i] == L'"') {
                arg.append(backslashes / 2, L'\\');
                if (backslashes % 2 == 1) {
                    arg += L'"';            // escaped quote
                } else if (inQuote && i + 1 < size && line[i + 1] == L'"') {
                    arg += L'"';            // "" inside quotes
                    ++i;
                } else {
                    inQuote = !inQuote;     // the quote itself is dropped
                }
                ++i;
                continue;
            }
            arg.append(backslashes, L'\\');
            // An unquoted blank ends the argument without being taken; the skipping loop at the
            // top then passes over it.
            if (i >= size || (!inQuote && IsBlank(line[i])))
                break;
            arg += line[i];
            ++i;
        }
        args.Add(wxString(arg));
    }
    return args;
}
