#include "testdata.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::string> Lines(const std::string& path)
{
    // Binary mode plus the trailing '\r' strip below means CRLF and LF files give the same lines.
    // A missing file yields an empty vector, because the first getline already fails.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The bytes between the '[' that text starts with and the last ']'.
bool Bracketed(const std::string& text, std::string* out)
{
    // Using rfind keeps any ']' inside the field, so "[a]b]" gives "a]b". Decoding "[x%41]" gives
    // "x" followed by the byte 0x41.
    const size_t end = text.rfind(']');
    if (text.empty() || text[0] != '[' || end == std::string::npos || end == 0)
        return false;
    out->clear();
    for (size_t i = 1; i < end; ++i) {
        if (text[i] != '%') {
            *out += text[i];
            continue;
        }
        // Both hex digits must lie before the closing bracket. For "[%4]", end is 3 and i is 1, so
        // 1 + 2 >= 3 and the field is rejected.
        if (i + 2 >= end)
            return false;
        const std::string hex = text.substr(i + 1, 2);
        char* stop = nullptr;
        const long value = std::strtol(hex.c_str(), &stop, 16);
        // strtol would accept a leading sign or space, as in "+A", so the first character is
        // checked separately; *stop catches a bad second digit.
        if (*stop != '\0' || !std::isxdigit(static_cast<unsigned char>(hex[0])))
            return false;
        *out += static_cast<char>(value);
        i += 2;
    }
    return true;
}

bool StartsWith(const std::string& s, const std::string& prefix)
{
    // compare clamps the length to what s has, so a string shorter than the prefix simply does not
    // match.
    return s.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::vector<CommandLineCase> ReadCommandLineTable()
{
    const std::string path = MORVANE_COMMAND_LINES;
    std::vector<CommandLineCase> cases;
    const std::vector<std::string> lines = Lines(path);
    // The check is non-fatal, so an unreadable table is reported and the test still receives an
    // empty list.
    EXPECT_FALSE(lines.empty()) << "cannot read " << path;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        // The number is 1-based, matching editor line numbers, and is kept as the case's
        // lineNumber for later messages.
        const int number = static_cast<int>(n + 1);
        std::string text;
        if (line.empty() || line[0] == '#')
            continue;
        // A "cmd" line opens a new case and each "arg" line appends to the latest one, so an "arg"
        // line before any "cmd" line counts as broken.
        if (StartsWith(line, "cmd ") && Bracketed(line.substr(4), &text)) {
            cases.push_back({number, text, {}});
        } else if (StartsWith(line, "arg ") && !cases.empty() &&
                   Bracketed(line.substr(4), &text)) {
            cases.back().args.push_back(text);
        } else {
            ADD_FAILURE() << path << ":" << number << ": broken line";
            return cases;
        }
    }
    // A case with no "arg" lines is reported but still returned.
    for (const CommandLineCase& c : cases)
        EXPECT_FALSE(c.args.empty()) << path << ":" << c.lineNumber << ": no arguments";
    return cases;
}

std::vector<std::vector<std::string>> ReadStandInRecords(const std::string& path)
{
    std::vector<std::vector<std::string>> blocks;
    std::vector<std::string> current;
    // The value -1 means no block is open. Otherwise it holds the count from the block's header
    // line, which strtol reads from "3 arguments, ..." and stops at the space.
    long count = -1;  // -1: outside a block
    const std::string head = "morvane stand-in: ";
    for (const std::string& line : Lines(path)) {
        std::string text;
        if (count < 0 && StartsWith(line, head)) {
            count = std::strtol(line.c_str() + head.size(), nullptr, 10);
            current.clear();
        } else if (count >= 0 && line == "end") {
            // The count declared in the header must equal the number of argv lines actually read.
            EXPECT_EQ(static_cast<size_t>(count), current.size()) << "in " << path;
            blocks.push_back(current);
            count = -1;
        } else {
            // The index in the prefix comes from current.size(), so argv lines must appear in
            // order starting at 0. Any other line inside or outside a block, a blank one included,
            // is broken.
            const std::string prefix = "  argv[" + std::to_string(current.size()) + "] ";
            if (count < 0 || !StartsWith(line, prefix) ||
                !Bracketed(line.substr(prefix.size()), &text)) {
                ADD_FAILURE() << path << ": broken line: " << line;
                return blocks;
            }
            current.push_back(text);
        }
    }
    // A file that ends while a block is still open fails here, and that unfinished block is not
    // returned.
    EXPECT_LT(count, 0) << path << ": last block not ended";
    return blocks;
}

std::string Escaped(const std::string& bytes)
{
    std::ostringstream out;
    for (const char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c <= 0x7E && c != '%') {
            out << ch;
        } else {
            static const char hex[] = "0123456789ABCDEF";
            out << '%' << hex[c >> 4] << hex[c & 0x0F];
        }
    }
    return out.str();
}
