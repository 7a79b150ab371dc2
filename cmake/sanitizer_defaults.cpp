// Defaults of the sanitizers for every program of the sanitized build.

// Mesa's OpenGL driver and LLVM bring thread-local blocks of their own; LeakSanitizer's
// walk of the dynamically loaded ones at exit reads stale slots and crashes. Leaks are
// still found: static thread-local storage, stacks and globals are scanned as before.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

// SDL's X11 video opens a session-bus connection whose read buffer libdbus keeps until
// the process ends; that one is not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
