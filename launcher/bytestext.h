// Bytes that a child wrote, as text.
#ifndef MORVANE_BYTESTEXT_H
#define MORVANE_BYTESTEXT_H

#include <wx/strconv.h>
#include <wx/string.h>

// The bytes as text in the character set of narrow: every run that is text
// there shows as that text, and each byte that is not (a byte no character
// begins with, a character cut short) shows alone, as the Latin-1 character
// of that byte. So nothing is lost and one stray byte spoils nothing around
// it. No system call, no display.
wxString BytesAsText(const char* bytes, size_t count, const wxMBConv& narrow);

#endif
