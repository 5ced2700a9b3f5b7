// A failing allocator linked into a copy of the master server with
// -Wl,--wrap=malloc: the program's own calls of malloc come here. The first
// FAIL_MALLOC_AFTER calls (a number from the environment, 0 when unset)
// succeed, every later call returns NULL.

#include <cstdlib>

extern "C" void *__real_malloc(size_t size);

extern "C" void *__wrap_malloc(size_t size)
{
    static long calls = 0;
    const char *after = getenv("FAIL_MALLOC_AFTER");
    const long allowed = after ? strtol(after, NULL, 10) : 0;
    if (calls++ >= allowed)
        return NULL;
    return __real_malloc(size);
}
