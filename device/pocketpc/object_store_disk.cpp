#include "pocketpc/object_store_disk.h"

namespace {

// Files are shared for reading, writing and deleting: one writer at a time is the store
// lock's work (object_store.cpp), and a file in place can be replaced while it is read.
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class Win32Disk : public StoreDisk {
public:
    HANDLE Open(const std::wstring& path, Access access) override {
        DWORD rights = access == kRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
        DWORD share = access == kCreate ? 0 : kShareAll;
        DWORD disposition = access == kCreate ? CREATE_ALWAYS : OPEN_EXISTING;
        return CreateFileW(path.c_str(), rights, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    }
    BOOL Close(HANDLE file) override { return CloseHandle(file); }
    BOOL Size(HANDLE file, ULONGLONG* size) override {
        LARGE_INTEGER s;
        if (!GetFileSizeEx(file, &s)) return FALSE;
        *size = static_cast<ULONGLONG>(s.QuadPart);
        return TRUE;
    }
    BOOL ReadAt(HANDLE file, DWORD offset, void* bytes, DWORD size) override {
        BYTE* to = static_cast<BYTE*>(bytes);
        while (size > 0) {
            OVERLAPPED at = {};
            at.Offset = offset;
            DWORD got = 0;
            if (!ReadFile(file, to, size, &got, &at)) return FALSE;
            if (got == 0) {
                SetLastError(ERROR_HANDLE_EOF);
                return FALSE;
            }
            to += got;
            offset += got;
            size -= got;
        }
        return TRUE;
    }
    BOOL WriteAt(HANDLE file, DWORD offset, const void* bytes, DWORD size) override {
        OVERLAPPED at = {};
        at.Offset = offset;
        DWORD written = 0;
        if (!WriteFile(file, bytes, size, &written, &at)) return FALSE;
        if (written == size) return TRUE;
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    BOOL Flush(HANDLE file) override { return FlushFileBuffers(file); }
    ULONGLONG Identity(HANDLE file) override {
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(file, &info)) return 0;
        ULONGLONG index = (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        return index ^ (static_cast<ULONGLONG>(info.dwVolumeSerialNumber) << 40);
    }
    DWORD Attributes(const std::wstring& path) override { return GetFileAttributesW(path.c_str()); }
    BOOL MakeFolder(const std::wstring& folder, bool* created) override {
        *created = CreateDirectoryW(folder.c_str(), nullptr) != FALSE;
        return *created || GetLastError() == ERROR_ALREADY_EXISTS;
    }
    BOOL Move(const std::wstring& from, const std::wstring& to, bool replace) override {
        DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
        return MoveFileExW(from.c_str(), to.c_str(), flags);
    }
    BOOL Delete(const std::wstring& path) override { return DeleteFileW(path.c_str()); }
    // A folder opened for writing can be flushed like a file; under Wine this is an fsync of
    // the directory, which a rename needs to survive a power cut.
    BOOL FlushFolder(const std::wstring& folder) override {
        std::wstring name = folder;
        if (name.size() > 3 && name.back() == L'\\') name.pop_back();
        HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return FALSE;
        BOOL flushed = FlushFileBuffers(handle);
        DWORD error = GetLastError();
        CloseHandle(handle);
        SetLastError(error);
        return flushed;
    }
};

}  // namespace

StoreDisk& Win32StoreDisk() {
    // Never destroyed: a thread of the store may close a file while the process ends.
    static StoreDisk& disk = *new Win32Disk;
    return disk;
}

std::wstring FolderOfPath(const std::wstring& path) {
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}
