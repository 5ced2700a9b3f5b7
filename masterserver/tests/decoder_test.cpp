// Direct checks of the request decoder, the parameter lookup and the
// percent-encoder. The program's source is compiled into this test with its
// entry point renamed. Built for Linux and, with mingw-w64, for Windows
// (run under Wine), where the placeholder of a missing variable differs.

#define main masterserver_main
#include "../masterserver.cpp"
#undef main

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// Matches what the program copies for a missing variable on each platform.
const std::string placeholder = "<NULL>";
#else
const std::string placeholder = "(null)";
#endif

// Counts every failed check; main returns 1 when it is not zero.
int failures = 0;

void fail(const std::string &what, const std::string &got, const std::string &want)
{
    failures++;
    std::fprintf(stderr, "FAIL %s\n  got:  [%s]\n  want: [%s]\n", what.c_str(), got.c_str(),
                 want.c_str());
}

void expect_eq(const std::string &what, const std::string &got, const std::string &want)
{
    if (got != want) {
        // Long texts are shown by length and first difference only.
        if (got.size() > 200 || want.size() > 200) {
            // i ends at the first differing index; for two texts that agree for 1,022 characters,
            // the message reads "differs at 1022".
            size_t i = 0;
            while (i < got.size() && i < want.size() && got[i] == want[i])
                i++;
            fail(what, "length " + std::to_string(got.size()) + ", differs at " + std::to_string(i),
                 "length " + std::to_string(want.size()));
        } else {
            fail(what, got, want);
        }
    }
}

void set_var(const char *name, const char *value)
{
#ifdef _WIN32
    // Windows has no empty variables: an empty value removes it.
    _putenv_s(name, value ? value : "");
#else
    // A null value removes the variable, so getenv returns NULL and copy_env stores the
    // placeholder.
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

// parse_cgi_request sets param_list to NULL without freeing it, so the records of the previous
// decode must be freed here first.
void release_list()
{
    while (param_list) {
        cgi_param *next = param_list->next;
        free(param_list);
        param_list = next;
    }
}

typedef std::vector<std::pair<std::string, std::string>> Pairs;

// Only QUERY_STRING is replaced; the other request buffers are refilled from whatever the
// environment holds at that moment. The records are copied out in list order.
Pairs decode(const std::string &query)
{
    release_list();
    set_var("QUERY_STRING", query.c_str());
    parse_cgi_request();
    Pairs pairs;
    for (const cgi_param *p = param_list; p; p = p->next)
        pairs.emplace_back(p->name, p->value);
    return pairs;
}

// Each pair shows as "(name|value)", so an empty list gives "" and a difference in order shows as
// a mismatch.
std::string show(const Pairs &pairs)
{
    std::string s;
    for (const auto &p : pairs) {
        s += "(" + p.first + "|" + p.second + ")";
    }
    return s;
}

// Queries longer than 60 characters show as their first 40 plus the length, for example "...(2047
// chars)".
std::string quote(const std::string &s)
{
    return s.size() > 60 ? s.substr(0, 40) + "...(" + std::to_string(s.size()) + " chars)" : s;
}

void decoding_table()
{
    const std::string n1023(1023, 'n');
    const std::string v1023(1023, 'v');
    const std::string long_value(2000, 'w');

    struct Case {
        std::string query;
        Pairs pairs;
    };
    // While a name is being read, '&' is an ordinary byte, so "x&action=list" gives the single
    // name "x&action". While a value is being read, '=' is ordinary, so "a=b=c" gives the value
    // "b=c". An escape needs two hex digits with at least one byte after them: in "a=b%2", in + 2
    // equals the length, so "%2" stays. In "%%41=1", the first '%' is kept and "%41" becomes 'A'.
    // A decoded %00 ends the stored text, so "a=%00" leaves an empty value and no record, and
    // "b%00c" keeps "b".
    const std::vector<Case> cases = {
        { "", {} },
        { "a=b=c", { { "a", "b=c" } } },
        { "x&action=list", { { "x&action", "list" } } },
        { "a=b&&c=d", { { "a", "b" }, { "&c", "d" } } },
        { "a=b&", { { "a", "b" } } },
        { "=b", {} },
        { "a=", {} },
        { "a&b", {} },
        { "a=b&=c&d=e", { { "a", "b" }, { "d", "e" } } },
        { "a=%4", { { "a", "%4" } } },
        { "a=%zz", { { "a", "%zz" } } },
        { "a=b%2", { { "a", "b%2" } } },
        { "a=%41", { { "a", "A" } } },
        { "a=%4a%4A%e9%7e", { { "a", "JJ\xe9~" } } },
        { "a=%\xc3\xa9", { { "a", "%\xc3\xa9" } } },
        { "a%3Db=c", { { "a=b", "c" } } },
        { "%%41=1", { { "%A", "1" } } },
        { "a=%26b%3Dc%2B", { { "a", "&b=c+" } } },
        { "a=+", { { "a", " " } } },
        { "+", {} },
        { "a+b=c+d", { { "a b", "c d" } } },
        { "a=%00", {} },
        { "%00=b", {} },
        { "a=b%00c&d=e", { { "a", "b" }, { "d", "e" } } },
        { "action=register&data=x&y=z", { { "action", "register" }, { "data", "x" }, { "y", "z" } } },
        { "a=1&a=2", { { "a", "1" }, { "a", "2" } } },
        // A half of exactly 1,023 characters fills the pair buffer; the
        // record keeps 1,022 of them.
        { n1023 + "=" + v1023, { { n1023.substr(0, 1022), v1023.substr(0, 1022) } } },
        // Beyond 1,023 characters the rest of the half is dropped, escapes
        // included, and the separators that follow still count.
        { "a=" + long_value + "%26x=y&b=c", { { "a", long_value.substr(0, 1022) }, { "b", "c" } } },
        { long_value + "=1&" + long_value + "%3D=2", { { long_value.substr(0, 1022), "1" }, { long_value.substr(0, 1022), "2" } } },
    };

    // Each query is decoded from a freshly released list; the check compares the rendered lists.
    for (const Case &c : cases)
        expect_eq("decode '" + quote(c.query) + "'", show(decode(c.query)), show(c.pairs));

#ifndef _WIN32
    // A Windows environment variable holds at most 32,767 characters, so
    // the cut of the query string shows on Linux only. Pairs of 'k=v&'
    // fill 65,528 characters, then 'ab=cdef': the copy of the query keeps
    // 65,534 characters and stops after the 'e'.
    std::string long_query;
    Pairs long_query_pairs;
    // The loop stops at exactly 65,528 characters, 16,382 pairs of four.
    while (long_query.size() + 4 <= 65528) {
        long_query += "k=v&";
        long_query_pairs.emplace_back("k", "v");
    }
    long_query += "ab=cdef";
    // The query is 65,535 characters long, so the cut drops only the final 'f'.
    long_query_pairs.emplace_back("ab", "cde");
    expect_eq("decode a long query", show(decode(long_query)), show(long_query_pairs));
    // query_string is the program's own buffer, so this reads the length of the kept copy
    // directly.
    expect_eq("length of a cut query", std::to_string(strlen(query_string)), "65534");
#endif
}

void missing_variables()
{
    const char *names[] = { "SERVER_NAME", "SCRIPT_NAME", "REMOTE_ADDR", "QUERY_STRING" };
    // All four variables are removed so that each copy takes the placeholder.
    for (const char *name : names)
        set_var(name, nullptr);
    release_list();
    parse_cgi_request();
    expect_eq("missing SERVER_NAME", server_name, placeholder);
    expect_eq("missing SCRIPT_NAME", script_name, placeholder);
    expect_eq("missing REMOTE_ADDR", remote_addr, placeholder);
    expect_eq("missing QUERY_STRING", query_string, placeholder);
    // Neither placeholder contains '=', so the decoder finds no value and stores no record.
    expect_eq("missing QUERY_STRING gives no pairs", param_list ? "some" : "none", "none");

    // 1,500 characters exceed the field: snprintf with size 1,023 keeps 1,022 of them.
    const std::string long_name(1500, 's');
    set_var("SERVER_NAME", long_name.c_str());
    set_var("SCRIPT_NAME", "/cgi-bin/masterserver");
    set_var("REMOTE_ADDR", "127.0.0.1");
    // request_time must fall between these two readings, whole seconds included.
    const time_t before = time(nullptr);
    decode("a=b");
    const time_t after = time(nullptr);
    expect_eq("long SERVER_NAME", server_name, long_name.substr(0, 1022));
    expect_eq("SCRIPT_NAME", script_name, "/cgi-bin/masterserver");
    expect_eq("REMOTE_ADDR", remote_addr, "127.0.0.1");
    expect_eq("request time set", request_time >= before && request_time <= after ? "yes" : "no",
              "yes");
}

void lookup_table()
{
    auto value_of = [](const char *name, int match) -> std::string {
        const cgi_param *p = find_param(name, match);
        return p ? p->value : "<none>";
    };

    decode("action=list&action=register");
    const struct {
        int match;
        const char *want;
    } matches[] = { { -5, "list" }, { 0, "list" }, { 1, "list" }, { 2, "register" }, { 3, "<none>" } };
    for (const auto &m : matches)
        expect_eq("find_param action match " + std::to_string(m.match), value_of("action", m.match),
                  m.want);

    // The names differ only in case, and the comparison ignores case, so all three count as
    // matches for any spelling.
    decode("Action=x&ACTION=y&action=z");
    expect_eq("ACTION finds Action", value_of("ACTION", 1), "x");
    expect_eq("action match 3", value_of("action", 3), "z");
    // Whole names are compared, so "act" matches none of them.
    expect_eq("no prefix match", value_of("act", 1), "<none>");

    decode("action=register&data=x&y=z");
    expect_eq("find data", value_of("data", 1), "x");

    decode("x&action=list");
    expect_eq("no action in 'x&action=list'", value_of("action", 1), "<none>");

    decode("");
    expect_eq("empty list", value_of("action", 1), "<none>");
}

// Runs url_escape with standard output sent to a temporary file; returns
// the result and what was written to standard output.
std::pair<std::string, std::string> escape(const std::string &source, int size)
{
    // Filling with '#' shows which bytes url_escape wrote; the terminator at the end makes an
    // untouched buffer read as 2,047 '#'.
    char dest[2048];
    std::memset(dest, '#', sizeof(dest));
    dest[sizeof(dest) - 1] = '\0';

    // Flushing first keeps earlier buffered output out of the capture file.
    std::fflush(stdout);
    FILE *capture = std::tmpfile();
    // The original descriptor is saved so that it can be put back once the call has written its
    // pieces.
    const int saved = dup(fileno(stdout));
    dup2(fileno(capture), fileno(stdout));

    char *returned = url_escape(dest, size, source.c_str());

    // The pieces are flushed into the capture file before standard output is restored.
    std::fflush(stdout);
    dup2(saved, fileno(stdout));
    close(saved);

    std::string written;
    std::rewind(capture);
    int ch;
    while ((ch = std::fgetc(capture)) != EOF)
        written += static_cast<char>(ch);
    std::fclose(capture);

    if (returned != dest)
        fail("url_escape returns its destination", "other pointer", "dest");
    return { dest, written };
}

void escape_table()
{
    // Each blank becomes "%20". After 341 of them the result holds 1,023 characters and strncat
    // has no room left, yet all 400 pieces are still printed.
    std::string blanks_400(400, ' ');
    std::string blank_pieces;
    std::string escaped_341;
    for (int i = 0; i < 400; i++)
        blank_pieces += "[%20]";
    for (int i = 0; i < 341; i++)
        escaped_341 += "%20";

    // 1 + 341 × 3 gives 1,024 characters, one more than fits, so strncat cuts the last escape to
    // "%2".
    std::string a_341 = "a" + std::string(341, ' ');
    std::string a_341_escaped = "a" + escaped_341;
    a_341_escaped.resize(1023);  // ends in '%2'

    // The copy of the source keeps only 1,022 characters, so only 1,022 pieces are printed.
    const std::string long_source(2000, 'q');
    std::string long_pieces;
    for (int i = 0; i < 1022; i++)
        long_pieces += "[q]";

    // With a size of 0 or less, dest keeps the fill from escape().
    const std::string untouched(2047, '#');

    const struct {
        std::string source;
        int size;
        std::string result;
        std::string written;
    } cases[] = {
        { "a b-c", 100, "a%20b%2dc", "[a][%20][b][%2d][c]" },
        { "\xe9", 100, "%e9", "[%e9]" },
        { "-_.~+/", 100, "%2d%5f%2e%7e%2b%2f", "[%2d][%5f][%2e][%7e][%2b][%2f]" },
        { "AZaz09", 100, "AZaz09", "[A][Z][a][z][0][9]" },
        { "", 100, "", "" },
        { blanks_400, 2048, escaped_341, blank_pieces },
        { a_341, 2048, a_341_escaped, "[a]" + blank_pieces.substr(0, 341 * 5) },
        { long_source, 2048, long_source.substr(0, 1022), long_pieces },
        // The destination's size bounds the result, terminator included.
        { "a b", 4, "a%2", "[a][%20][b]" },
        { "a b", 1, "", "[a][%20][b]" },
        // A size of 0 or less writes nothing into the destination.
        { "a b", 0, untouched, "[a][%20][b]" },
        { "a b", -1, untouched, "[a][%20][b]" },
    };
    for (const auto &c : cases) {
        const auto got = escape(c.source, c.size);
        const std::string what = "url_escape '" + quote(c.source) + "' size " + std::to_string(c.size);
        expect_eq(what + " result", got.first, c.result);
        expect_eq(what + " output", got.second, c.written);
    }
    // Confirms that 341 escapes land exactly on the 1,023-character limit.
    expect_eq("400 blanks give 341 escapes", std::to_string(escaped_341.size()), "1023");
}

}  // namespace

int main()
{
    // These stay set for the whole run; decode changes only QUERY_STRING.
    set_var("SERVER_NAME", "localhost");
    set_var("SCRIPT_NAME", "/masterserver");
    set_var("REMOTE_ADDR", "127.0.0.1");

    decoding_table();
    missing_variables();
    lookup_table();
    escape_table();

    // Frees the records left by the last decode.
    release_list();
    if (failures) {
        std::fprintf(stderr, "%d check(s) failed\n", failures);
        return 1;
    }
    std::printf("all decoder checks passed\n");
    return 0;
}
