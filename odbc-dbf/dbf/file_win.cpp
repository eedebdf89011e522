// Table files through the Windows API. A file opened for writing denies others the right to
// write it (FILE_SHARE_READ): while a DELETE sets its flags, no program can change or cut the
// table short, and a table another program has open for writing is "in use", as the advisory
// lock makes it on Linux.
#include <windows.h>
// windows.h first: winternl.h builds on it.
#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "dbf/file.h"
#include "dbf/path_win.h"
#include "dbf/slim_lock_win.h"
#include "error/error.h"

namespace dbf {

namespace {

// 100 ns units since 1601 to nanoseconds since 1970, the clock the engine compares with.
int64_t UnixNs(int64_t fileTime) {
    constexpr int64_t kEpoch = 116444736000000000;
    return (fileTime - kEpoch) * 100;
}

OVERLAPPED At(uint64_t offset) {
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(offset);
    o.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return o;
}

// The serial number of the volume that holds the folder `folder`, asked once per folder and
// process. Wine answers a volume query through its mount manager, a process of its own, at about
// half a millisecond a call, and every statement opens its tables anew; the files of one folder
// lie on its volume.
uint64_t FolderVolumeSerial(HANDLE file, const std::wstring& folder) {
    static SlimLock lock;
    static std::map<std::wstring, uint64_t> serials;
    {
        const std::lock_guard<SlimLock> hold(lock);
        if (auto it = serials.find(folder); it != serials.end()) return it->second;
    }
    DWORD serial = 0;
    if (!::GetVolumeInformationByHandleW(file, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
        return 0;  // not cached: the next file asks again
    const std::lock_guard<SlimLock> hold(lock);
    serials.emplace(folder, serial);
    return serial;
}

// The file's index on its volume from the native call (ntdll is in every process): the Win32
// call that gives it asks for the volume's serial number too.
bool FileIndex(HANDLE file, uint64_t& index) {
    using Query = LONG(NTAPI*)(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, FILE_INFORMATION_CLASS);
    static const auto query = reinterpret_cast<Query>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    if (!query) return false;
    IO_STATUS_BLOCK io{};
    FILE_INTERNAL_INFORMATION info{};
    if (query(file, &io, &info, sizeof info, FileInternalInformation) < 0) return false;
    index = static_cast<uint64_t>(info.IndexNumber.QuadPart);
    return true;
}

// Writes a byte on each page of the buffer. Wine checks a read's buffer page by page with a read
// and then a write, which on a page never touched costs two faults, the second a copy of the zero
// page and a flush of every core's TLB; a write first costs a single fault.
void TouchForWrite(char* buffer, size_t size) {
    static const size_t page = [] {
        SYSTEM_INFO info{};
        ::GetSystemInfo(&info);
        return static_cast<size_t>(info.dwPageSize);
    }();
    if (size == 0) return;
    volatile char* p = buffer;
    for (size_t i = 0; i < size; i += page) p[i] = 0;
    p[size - 1] = 0;
}

// A view of the bytes [from, end) of a file, from the allocation granularity below `from`.
struct PartView {
    PartView(HANDLE file, uint64_t from, uint64_t end) {
        SYSTEM_INFO info{};
        ::GetSystemInfo(&info);
        first = from / info.dwAllocationGranularity * info.dwAllocationGranularity;
        if (end - first > SIZE_MAX) return;
        mapping = ::CreateFileMappingW(file, nullptr, PAGE_READWRITE, 0, 0, nullptr);
        if (!mapping) return;
        bytes = static_cast<char*>(
            ::MapViewOfFile(mapping, FILE_MAP_WRITE, static_cast<DWORD>(first >> 32),
                            static_cast<DWORD>(first), static_cast<SIZE_T>(end - first)));
    }
    ~PartView() {
        // Written out here: Sync's FlushFileBuffers then finds the pages on their way.
        if (bytes) ::FlushViewOfFile(bytes, 0), ::UnmapViewOfFile(bytes);
        if (mapping) ::CloseHandle(mapping);
    }
    PartView(const PartView&) = delete;
    PartView& operator=(const PartView&) = delete;
    uint64_t first = 0;
    HANDLE mapping = nullptr;
    char* bytes = nullptr;
};

class WinFile final : public File {
  public:
    WinFile(const std::string& path, const std::string& displayName, Mode mode)
        : name_(displayName) {
        const std::wstring wide = WidePath(path);
        folder_ = wide.substr(0, wide.find_last_of(L'\\') + 1);
        constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        if (mode == Mode::Read) {
            file_ = ::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        } else {
            file_ = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file_ == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION) {
                // Someone writes it: opened to be told "in use" by TryLockExclusive.
                inUse_ = true;
                file_ = ::CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
                // Held for itself alone (1C:Enterprise's exclusive mode): in use all the same.
                if (file_ == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_SHARING_VIOLATION)
                    throw Error("HY000", "table " + name_ + " is in use");
            }
        }
        if (file_ == INVALID_HANDLE_VALUE) Fail("cannot open");
    }
    ~WinFile() override {
        Unmap();  // a failed flush here has no one to tell: Sync reports it
        ::CloseHandle(file_);
    }
    WinFile(const WinFile&) = delete;
    WinFile& operator=(const WinFile&) = delete;

    uint64_t Size() const override {
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(file_, &size)) Fail("cannot read the file's size");
        return static_cast<uint64_t>(size.QuadPart);
    }

    FileIdentity Identity() const override {
        FILE_BASIC_INFO basic{};
        FILE_STANDARD_INFO standard{};
        FileIdentity id;
        if (!::GetFileInformationByHandleEx(file_, FileBasicInfo, &basic, sizeof basic) ||
            !::GetFileInformationByHandleEx(file_, FileStandardInfo, &standard, sizeof standard))
            Fail("cannot read the file's state");
        if (!FileIndex(file_, id.inode)) {
            BY_HANDLE_FILE_INFORMATION info{};
            if (!::GetFileInformationByHandle(file_, &info)) Fail("cannot read the file's state");
            id.inode = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
        }
        id.device = FolderVolumeSerial(file_, folder_);
        id.size = static_cast<uint64_t>(standard.EndOfFile.QuadPart);
        id.modifiedNs = UnixNs(basic.LastWriteTime.QuadPart);
        id.changedNs = UnixNs(basic.ChangeTime.QuadPart);
        return id;
    }

    size_t ReadAt(uint64_t offset, void* buffer, size_t size) const override {
        size_t done = 0;
        auto* out = static_cast<char*>(buffer);
        TouchForWrite(out, size);
        while (done < size) {
            OVERLAPPED at = At(offset + done);
            DWORD n = 0;
            const DWORD want = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
            if (!::ReadFile(file_, out + done, want, &n, &at)) {
                if (::GetLastError() == ERROR_HANDLE_EOF) break;
                Fail("read error");
            }
            if (n == 0) break;
            done += n;
        }
        return done;
    }

    void WriteAt(uint64_t offset, const void* buffer, size_t size) override {
        size_t done = 0;
        const auto* in = static_cast<const char*>(buffer);
        while (done < size) {
            OVERLAPPED at = At(offset + done);
            DWORD n = 0;
            const DWORD want = static_cast<DWORD>(std::min<size_t>(size - done, 1u << 30));
            if (!::WriteFile(file_, in + done, want, &n, &at)) Fail("write error");
            done += n;
        }
    }

    void SetBytes(const uint64_t* offsets, size_t count, char value) override {
        if (count == 0) return;
        const uint64_t end = offsets[count - 1] + 1;
        if (end > Size()) {
            ::SetLastError(ERROR_INVALID_PARAMETER);
            Fail("the file became shorter while it was written");
        }
        // Through a view of the file: a WriteFile per byte costs a system call each, and a write
        // of the bytes around them would undo others' writes there.
        if (char* whole = WholeView(end)) {
            for (size_t i = 0; i < count; ++i) whole[offsets[i]] = value;
            return;
        }
        // No room to map the whole file (a 32-bit process): a view of the stretch of these
        // bytes alone, else one byte at a time (some forty times slower).
        if (PartView part(file_, offsets[0], end); part.bytes) {
            for (size_t i = 0; i < count; ++i) part.bytes[offsets[i] - part.first] = value;
            return;
        }
        for (size_t i = 0; i < count; ++i) WriteAt(offsets[i], &value, 1);
    }

    void Sync() override {
        if (!Unmap() || !::FlushFileBuffers(file_)) Fail("cannot flush the file to disk");
    }

    bool TryLockExclusive() override { return !inUse_; }

    const std::string& DisplayName() const override { return name_; }

  private:
    // The whole file mapped once for the flags of a statement, whose parts set them from several
    // threads. Null when it cannot be mapped whole, or `end` lies past the view.
    char* WholeView(uint64_t end) {
        const std::lock_guard<SlimLock> hold(viewLock_);
        if (view_) return end <= viewLength_ ? view_ : nullptr;
        const uint64_t size = Size();
        if (size < end || size > SIZE_MAX) return nullptr;
        HANDLE mapping = ::CreateFileMappingW(file_, nullptr, PAGE_READWRITE, 0, 0, nullptr);
        if (!mapping) return nullptr;
        void* view = ::MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, static_cast<SIZE_T>(size));
        if (!view) {
            ::CloseHandle(mapping);
            return nullptr;
        }
        mapping_ = mapping;
        view_ = static_cast<char*>(view);
        viewLength_ = static_cast<size_t>(size);
        return view_;
    }
    // False, with the system's error kept, when the view's pages could not be written.
    bool Unmap() {
        const std::lock_guard<SlimLock> hold(viewLock_);
        if (!view_) return true;
        const bool flushed = ::FlushViewOfFile(view_, 0);
        const DWORD error = ::GetLastError();
        ::UnmapViewOfFile(view_);
        ::CloseHandle(mapping_);
        view_ = nullptr;
        mapping_ = nullptr;
        ::SetLastError(error);
        return flushed;
    }

    [[noreturn]] void Fail(const std::string& what) const {
        const DWORD error = ::GetLastError();
        throw Error("HY000", "table " + name_ + ": " + what + ": " + SystemMessage(error));
    }

    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::wstring folder_;  // the folder's path as opened, with its trailing backslash
    bool inUse_ = false;
    std::string name_;
    SlimLock viewLock_;
    HANDLE mapping_ = nullptr;
    char* view_ = nullptr;
    size_t viewLength_ = 0;
};

}  // namespace

std::unique_ptr<File> OpenFile(const std::string& path, const std::string& displayName,
                               File::Mode mode) {
    return std::make_unique<WinFile>(path, displayName, mode);
}

}  // namespace dbf
