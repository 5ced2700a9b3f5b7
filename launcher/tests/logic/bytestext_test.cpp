#include "bytestext.h"

#include <gtest/gtest.h>

#include <string>

// Bytes in UTF-8: text stays text, and each byte that is none shows alone
// as its Latin-1 character.
TEST(BytesAsText, EachByteThatIsNoTextFallsBackAlone)
{
    const struct
    {
        std::string bytes;
        const char* shownUtf8;
    } cases[] = {
        { "", "" },
        { "plain", "plain" },
        { "caf\xc3\xa9", "caf\xc3\xa9" },
        { "caf\xe9", "caf\xc3\xa9" },
        { "\xe9t\xe9", "\xc3\xa9t\xc3\xa9" },
        { "Karte caf\xc3\xa9 fehlt: caf\xe9.ogz", "Karte caf\xc3\xa9 fehlt: caf\xc3\xa9.ogz" },
        // a character cut short at the end, and one cut short in the middle
        { "ab\xc3", "ab\xc3\x83" },
        { "a\xe2\x82z\xe2\x82\xac", "a\xc3\xa2\xc2\x82z\xe2\x82\xac" },
        // a stray continuation byte, and a character beyond 16 bits
        { "\x80x\xf0\x9f\x99\x82", "\xc2\x80x\xf0\x9f\x99\x82" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BytesAsText(c.bytes.data(), c.bytes.size(), wxConvUTF8), wxString::FromUTF8(c.shownUtf8))
            << c.bytes;
}
