// libFuzzer target for the request decoder. The fuzz input becomes
// QUERY_STRING (up to its first NUL, as in a real environment); the decoded
// list is checked against its invariants and against a second decoder
// written independently below: pairs split at the raw separators, each
// side decoded on its own.
//
// QUERY_STRING lives in one static buffer that is handed to putenv once and
// rewritten for every input: setenv would copy each value, and the C
// library never frees the copies, so a long run would grow by the size of
// every input it tried.

#define main masterserver_main
#include "../masterserver.cpp"
#undef main

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

typedef std::vector<std::pair<std::string, std::string>> Pairs;

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes one side of a pair and returns what its record holds.
std::string decode_side(const std::string &raw)
{
    std::string out;
    for (size_t i = 0; i < raw.size(); i++) {
        if (raw[i] == '+') {
            out += ' ';
        } else if (raw[i] == '%' && i + 2 < raw.size() && hex_value(raw[i + 1]) >= 0
                   && hex_value(raw[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(raw[i + 1]) * 16 + hex_value(raw[i + 2]));
            i += 2;
        } else {
            out += raw[i];
        }
    }
    out = out.substr(0, out.find('\0'));
    return out.substr(0, 1022);
}

// A separator is never a hexadecimal digit, so an escape never spans one,
// and the sides can be split before they are decoded.
Pairs reference(std::string query)
{
    query = query.substr(0, 65534);
    Pairs pairs;
    size_t start = 0;
    for (;;) {
        const size_t equals = query.find('=', start);
        if (equals == std::string::npos)
            break;
        size_t amp = query.find('&', equals + 1);
        const bool last = amp == std::string::npos;
        if (last)
            amp = query.size();
        const std::string name = decode_side(query.substr(start, equals - start));
        const std::string value = decode_side(query.substr(equals + 1, amp - equals - 1));
        if (!name.empty() && !value.empty())
            pairs.emplace_back(name, value);
        if (last)
            break;
        start = amp + 1;
    }
    return pairs;
}

const size_t prefix_length = sizeof("QUERY_STRING=") - 1;

// Room for a query a little longer than the program keeps, so that inputs
// past the cut still reach it cut by the program, not by this buffer.
const size_t query_room = QUERY_SIZE + 64;
char environment_entry[prefix_length + query_room + 1] = "QUERY_STRING=";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool entry_given = false;
    if (!entry_given) {
        if (putenv(environment_entry) != 0)
            __builtin_trap();
        entry_given = true;
    }

    std::string query(reinterpret_cast<const char *>(data), size);
    query = query.substr(0, query.find('\0'));
    query = query.substr(0, query_room);
    memcpy(environment_entry + prefix_length, query.c_str(), query.size() + 1);

    parse_cgi_request();

    Pairs decoded;
    for (const cgi_param *p = param_list; p; p = p->next) {
        const size_t name_length = strlen(p->name);
        const size_t value_length = strlen(p->value);
        if (name_length == 0 || value_length == 0 || name_length > 1022 || value_length > 1022)
            __builtin_trap();
        decoded.emplace_back(p->name, p->value);
    }
    if (decoded != reference(query))
        __builtin_trap();

    while (param_list) {
        cgi_param *next = param_list->next;
        free(param_list);
        param_list = next;
    }
    return 0;
}
