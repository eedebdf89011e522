// windows-hold-open READY FILE...: opens each FILE for writing with share mode read-only, as 1C
// holds the tables it works on, writes READY, and keeps them open until READY.stop appears (five
// minutes at most).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputs("usage: windows-hold-open READY FILE...\n", stderr);
        return 2;
    }
    std::vector<HANDLE> held;
    for (int i = 2; i < argc; ++i) {
        HANDLE h = ::CreateFileW(argv[i], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            std::fprintf(stderr, "cannot open %ls: error %lu\n", argv[i], ::GetLastError());
            return 1;
        }
        held.push_back(h);
    }
    const std::wstring ready = argv[1], stop = ready + L".stop";
    HANDLE r = ::CreateFileW(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (r == INVALID_HANDLE_VALUE) return 1;
    ::CloseHandle(r);
    for (int i = 0; i < 3000 && ::GetFileAttributesW(stop.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        ::Sleep(100);
    for (HANDLE h : held) ::CloseHandle(h);
    return 0;
}
