// Stand-in for the game program: records the arguments it was given and, on
// request, writes to its standard error and output or sleeps, so that tests
// and the demo can see what the launcher starts.
//
// First of all it appends one block to the record file, the file named by
// MORVANE_STANDIN_RECORD, or else "morvane-args.txt" in the current
// directory, and closes it:
//
//   morvane stand-in: 3 arguments, each shown between [ and ] (%XX is the byte XX in hex)
//     argv[0] [bin/morvane.exe]
//     argv[1] [-r]
//     argv[2] [-lmy map]
//   end
//
// Inside the brackets every byte from ' ' to '~' stands for itself, except
// '%'; every other byte, and '%', is written as '%' and two upper-case hex
// digits ("%0A" a line feed, "%25" a percent sign). record.py reads it.
//
// Then, as the environment asks (all numbers decimal, all optional):
//   MORVANE_STANDIN_STDERR_DELAY_MS  waits that long first;
//   MORVANE_STANDIN_STDERR_BYTES     writes that many bytes to stderr at once;
//   MORVANE_STANDIN_STDOUT_BYTES     then writes that many bytes to stdout;
//   MORVANE_STANDIN_SLEEP_MS         then sleeps that long;
//   MORVANE_STANDIN_DONE             at the very end appends the line
//       "done stderr=W/N stdout=W/N" to that file, W being how many bytes
//       each write got through before it finished or failed.
// The bytes written are "abc...xyz" over and over. A write to a pipe that
// nobody reads any more fails and the program goes on; it exits with 0.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#ifdef _WIN32
#include <io.h>
#define WRITE_FD _write
#else
#include <unistd.h>
#define WRITE_FD write
#endif

#ifdef __MINGW32__
// Hand the arguments over as the C runtime splits them, without expanding
// wildcards (a Visual C++ program does not expand them either).
extern "C" int _dowildcard;
int _dowildcard = 0;
#endif

namespace {

std::string Escape(const char* arg)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char* p = arg; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c <= 0x7E && c != '%') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

bool WriteRecord(int argc, char** argv)
{
    const char* path = std::getenv("MORVANE_STANDIN_RECORD");
    if (!path || !*path)
        path = "morvane-args.txt";
    FILE* f = std::fopen(path, "ab");
    if (!f)
        return false;
    std::string block = "morvane stand-in: " + std::to_string(argc) +
        " arguments, each shown between [ and ] (%XX is the byte XX in hex)\n";
    for (int i = 0; i < argc; ++i)
        block += "  argv[" + std::to_string(i) + "] [" + Escape(argv[i]) + "]\n";
    block += "end\n";
    const bool written = std::fwrite(block.data(), 1, block.size(), f) == block.size();
    return std::fclose(f) == 0 && written;
}

unsigned long long Number(const char* name)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return 0;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || *text == '-')
        return 0;
    return value;
}

void Sleep(unsigned long long ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Writes count bytes of the pattern to fd; returns how many got through.
unsigned long long WritePattern(int fd, unsigned long long count)
{
    static char chunk[26 * 2521];  // whole alphabets, about 64 KiB
    if (chunk[0] == '\0')
        for (size_t i = 0; i < sizeof chunk; ++i)
            chunk[i] = static_cast<char>('a' + i % 26);

    unsigned long long done = 0;
    size_t offset = 0;  // keeps the pattern running across short writes
    while (done < count) {
        unsigned long long want = count - done;
        const size_t room = sizeof chunk - offset;
        if (want > room)
            want = room;
        const auto n = WRITE_FD(fd, chunk + offset, static_cast<unsigned>(want));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<unsigned long long>(n);
        offset = static_cast<size_t>((offset + static_cast<size_t>(n)) % 26);
    }
    return done;
}

} // namespace

int main(int argc, char** argv)
{
    if (!WriteRecord(argc, argv)) {
        std::fprintf(stderr, "morvane stand-in: cannot write the record file\n");
        return 2;
    }

    const unsigned long long errBytes = Number("MORVANE_STANDIN_STDERR_BYTES");
    const unsigned long long outBytes = Number("MORVANE_STANDIN_STDOUT_BYTES");
    Sleep(Number("MORVANE_STANDIN_STDERR_DELAY_MS"));
    const unsigned long long errDone = WritePattern(2, errBytes);
    const unsigned long long outDone = WritePattern(1, outBytes);
    Sleep(Number("MORVANE_STANDIN_SLEEP_MS"));

    const char* donePath = std::getenv("MORVANE_STANDIN_DONE");
    if (donePath && *donePath) {
        FILE* f = std::fopen(donePath, "ab");
        if (f) {
            std::fprintf(f, "done stderr=%llu/%llu stdout=%llu/%llu\n",
                         errDone, errBytes, outDone, outBytes);
            std::fclose(f);
        }
    }
    return 0;
}
