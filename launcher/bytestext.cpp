#include "bytestext.h"

namespace
{
// No character of a narrow character set takes more bytes than this.
const size_t CHARACTER_MAX_BYTES = 4;

// Decodes bytes[0, length) into text; false when they are not text.
bool Decode(const char* bytes, size_t length, const wxMBConv& narrow, wxString& text)
{
    const size_t wide = narrow.ToWChar(NULL, 0, bytes, length);
    if (wide == wxCONV_FAILED || wide == 0)
        return false;
    wxWCharBuffer buffer(wide);
    if (narrow.ToWChar(buffer.data(), wide, bytes, length) == wxCONV_FAILED)
        return false;
    text.append(buffer.data(), wide);
    return true;
}
}

wxString BytesAsText(const char* bytes, size_t count, const wxMBConv& narrow)
{
    wxString text;
    // Mostly the whole is text.
    if (count == 0 || Decode(bytes, count, narrow, text))
        return text;

    size_t at = 0;
    while (at < count)
    {
        // The shortest piece that is one character, or else one byte alone.
        size_t taken = 0;
        for (size_t length = 1; length <= CHARACTER_MAX_BYTES && at + length <= count; length++)
        {
            if (Decode(bytes + at, length, narrow, text))
            {
                taken = length;
                break;
            }
        }
        if (taken == 0)
        {
            // The character whose code is the byte's value: Latin-1.
            text += wxUniChar(static_cast<unsigned>(static_cast<unsigned char>(bytes[at])));
            taken = 1;
        }
        at += taken;
    }
    return text;
}
