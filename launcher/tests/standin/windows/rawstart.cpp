// Starts Windows programs with command lines given byte for byte, the way
// the launcher's toolkit does on Windows: CreateProcess with no application
// name, so that the system finds the program from the command line itself and
// the child's C runtime splits the rest.
//
//   rawstart [--app PROGRAM] FILE
//
// FILE holds the command lines, each ended by a NUL byte. Each child is waited
// for before the next one starts. With --app the program is named
// explicitly and the command line is only handed over (for trying program
// names that are no file). Prints one line per command line:
// "started <exit code>" or "failed <system error code>".
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

static bool ReadAll(const char* path, std::string& out)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return true;
}

int main(int argc, char** argv)
{
    const char* app = nullptr;
    int i = 1;
    if (i + 1 < argc && std::string(argv[i]) == "--app") {
        app = argv[i + 1];
        i += 2;
    }
    if (i + 1 != argc) {
        std::fprintf(stderr, "usage: rawstart [--app PROGRAM] FILE\n");
        return 2;
    }
    std::string all;
    if (!ReadAll(argv[i], all)) {
        std::fprintf(stderr, "rawstart: cannot read %s\n", argv[i]);
        return 2;
    }

    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        std::vector<char> line(all.begin() + start, all.begin() + end);
        line.push_back('\0');
        start = end + 1;

        // Wine now and then fails a start while it is still setting itself
        // up; a real refusal gives the same error every time.
        DWORD error = 0;
        bool started = false;
        for (int attempt = 0; attempt < 3 && !started; ++attempt) {
            STARTUPINFOA si;
            ZeroMemory(&si, sizeof si);
            si.cb = sizeof si;
            PROCESS_INFORMATION pi;
            ZeroMemory(&pi, sizeof pi);
            std::vector<char> copy = line;  // CreateProcessA may write to it
            if (CreateProcessA(app, copy.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &si, &pi)) {
                WaitForSingleObject(pi.hProcess, INFINITE);
                DWORD code = 0;
                GetExitCodeProcess(pi.hProcess, &code);
                CloseHandle(pi.hThread);
                CloseHandle(pi.hProcess);
                std::printf("started %lu\n", static_cast<unsigned long>(code));
                started = true;
            } else {
                error = GetLastError();
            }
        }
        if (!started)
            std::printf("failed %lu\n", static_cast<unsigned long>(error));
        std::fflush(stdout);
    }
    return 0;
}
