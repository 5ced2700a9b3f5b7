// Master server: a CGI program that a web server starts once per request.
//
// It copies the CGI environment into fixed buffers, decodes QUERY_STRING
// into a chain of name/value records, writes the header block and answers
// the actions "register" and "list" with one line of plain text.
//
// The same source builds as a Linux program and as a Windows console
// program (mingw-w64). On Windows standard output stays in its default
// text mode, so every LF written leaves as CR LF.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#ifdef _WIN32
// What the Windows runtime prints for a missing string.
static const char missing_text[] = "<NULL>";
static int text_equal_nocase(const char *a, const char *b)
{
    return _stricmp(a, b) == 0;
}
#else
#include <strings.h>
// What the Linux runtime prints for a missing string.
static const char missing_text[] = "(null)";
static int text_equal_nocase(const char *a, const char *b)
{
    return strcasecmp(a, b) == 0;
}
#endif

enum {
    FIELD_SIZE = 1024,  // request fields, record fields and pair halves
    QUERY_SIZE = 65536  // the query string
};

struct cgi_param {
    char name[FIELD_SIZE];
    char value[FIELD_SIZE];
    cgi_param *next;
};

// Request buffers: set once by parse_cgi_request.
char server_name[FIELD_SIZE];
char script_name[FIELD_SIZE];
char remote_addr[FIELD_SIZE];
char query_string[QUERY_SIZE];
time_t request_time;
cgi_param *param_list;

// Prints the fatal error text and ends the process with the given status.
void fatal_error(int status)
{
    fwrite("Fatal Error\n\n", 1, 13, stdout);
    exit(status);
}

// Copies an environment variable into a field of the given size. A field
// keeps at most size - 2 characters; a missing variable gives the
// placeholder text.
static void copy_env(char *field, size_t size, const char *variable)
{
    const char *text = getenv(variable);
    if (text == NULL)
        text = missing_text;
    snprintf(field, size - 1, "%s", text);
}

// Stores the decoded pair as a new record at the end of the list, unless
// its name or its value is empty.
static void store_pair(const char *name, const char *value, cgi_param **tail)
{
    if (name[0] == '\0' || value[0] == '\0')
        return;

    cgi_param *param = static_cast<cgi_param *>(malloc(sizeof(cgi_param)));
    if (param == NULL)
        fatal_error(4);

    snprintf(param->name, sizeof(param->name) - 1, "%s", name);
    snprintf(param->value, sizeof(param->value) - 1, "%s", value);
    param->next = NULL;

    if (*tail == NULL)
        param_list = param;
    else
        (*tail)->next = param;
    *tail = param;
}

// Fills the request buffers from the environment and decodes the query
// string into param_list. Ends the process through fatal_error when a
// record cannot be allocated.
void parse_cgi_request(void)
{
    copy_env(server_name, sizeof(server_name), "SERVER_NAME");
    copy_env(script_name, sizeof(script_name), "SCRIPT_NAME");
    copy_env(remote_addr, sizeof(remote_addr), "REMOTE_ADDR");
    copy_env(query_string, sizeof(query_string), "QUERY_STRING");
    request_time = time(NULL);

    // The pair being decoded: half 0 is the name, half 1 the value. Each
    // half keeps its first FIELD_SIZE - 1 characters; further characters
    // of that half are dropped.
    char pair[2][FIELD_SIZE];
    pair[0][0] = '\0';
    pair[1][0] = '\0';
    param_list = NULL;
    cgi_param *tail = NULL;

    if (query_string[0] == '\0')
        return;

    const size_t length = strlen(query_string);
    int half = 0;  // 0: reading a name, 1: reading a value
    size_t out = 0;

    for (size_t in = 0; query_string[in] != '\0'; in++) {
        const char c = query_string[in];

        if (half == 0 && c == '=') {
            pair[0][out] = '\0';
            half = 1;
            out = 0;
        } else if (half == 1 && c == '&') {
            pair[1][out] = '\0';
            half = 0;
            out = 0;
            store_pair(pair[0], pair[1], &tail);
            pair[0][0] = '\0';
            pair[1][0] = '\0';
        } else {
            char byte = c;
            if (c == '+') {
                byte = ' ';
            } else if (c == '%' && in + 2 < length
                       && isxdigit(static_cast<unsigned char>(query_string[in + 1]))
                       && isxdigit(static_cast<unsigned char>(query_string[in + 2]))) {
                const char hex[3] = { query_string[in + 1], query_string[in + 2], '\0' };
                byte = static_cast<char>(strtol(hex, NULL, 16));
                in += 2;
            }
            if (out < FIELD_SIZE - 1)
                pair[half][out++] = byte;
        }
    }

    pair[half][out] = '\0';
    store_pair(pair[0], pair[1], &tail);
}

// Returns the match-th record (counted from 1; 1 or less gives the first)
// whose name equals the given name ignoring case, or NULL.
cgi_param *find_param(const char *name, int match)
{
    int count = 0;
    for (cgi_param *param = param_list; param != NULL; param = param->next) {
        if (text_equal_nocase(param->name, name)) {
            count++;
            if (count >= match)
                return param;
        }
    }
    return NULL;
}

// Writes the response header block.
void print_headers(void)
{
    fwrite("Pragma: No-Cache\n", 1, 17, stdout);
    fwrite("Content-type: text/plain\n\n", 1, 26, stdout);
}

// Percent-encodes the source into dest (size bytes, terminator included):
// letters and digits stay, every other byte becomes "%xx". Each piece is
// also written to standard output in brackets. The result keeps at most
// 1,023 characters; a size of 0 or less leaves dest untouched.
char *url_escape(char *dest, int size, const char *source)
{
    char copy[FIELD_SIZE];
    char escaped[FIELD_SIZE];
    snprintf(copy, sizeof(copy) - 1, "%s", source);
    escaped[0] = '\0';

    for (const char *p = copy; *p != '\0'; p++) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        char piece[4];
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
            || (byte >= '0' && byte <= '9')) {
            piece[0] = static_cast<char>(byte);
            piece[1] = '\0';
        } else {
            snprintf(piece, sizeof(piece), "%%%02x", byte);
        }
        fprintf(stdout, "[%s]", piece);
        strncat(escaped, piece, sizeof(escaped) - 1 - strlen(escaped));
    }

    if (size > 0)
        snprintf(dest, static_cast<size_t>(size), "%s", escaped);
    return dest;
}

int main(void)
{
    parse_cgi_request();
    print_headers();

    const cgi_param *action = find_param("action", 1);
    const cgi_param *data = find_param("data", 1);
    const char *data_value = data != NULL ? data->value : "";

    if (action == NULL)
        fwrite("Page not found.\n", 1, 16, stdout);
    else if (text_equal_nocase(action->value, "register"))
        fprintf(stdout, "Register: %s\n", data_value);
    else if (text_equal_nocase(action->value, "list"))
        fprintf(stdout, "List: %s\n", data_value);
    else
        fprintf(stdout, "Page %s not found.\n", action->value);
    return 0;
}
