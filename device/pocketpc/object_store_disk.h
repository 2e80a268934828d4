// The file calls of the object store, behind one replaceable object: the real one calls Win32;
// a test puts in its own to record every call, to make one fail, or to hold files in memory.
#pragma once

#include <windows.h>

#include <string>

class StoreDisk {
public:
    enum Access { kRead, kReadWrite, kCreate };  // kCreate: a new, empty file in place of any

    virtual ~StoreDisk() = default;
    // Each call returns FALSE (Open: INVALID_HANDLE_VALUE) with the last error set on failure.
    virtual HANDLE Open(const std::wstring& path, Access access) = 0;
    virtual BOOL Close(HANDLE file) = 0;
    virtual BOOL Size(HANDLE file, ULONGLONG* size) = 0;
    // Reads or writes exactly `size` bytes at `offset`; a short read or write fails.
    virtual BOOL ReadAt(HANDLE file, DWORD offset, void* bytes, DWORD size) = 0;
    virtual BOOL WriteAt(HANDLE file, DWORD offset, const void* bytes, DWORD size) = 0;
    virtual BOOL Flush(HANDLE file) = 0;
    // Volume and index of the open file, 0 when unknown.
    virtual ULONGLONG Identity(HANDLE file) = 0;
    virtual DWORD Attributes(const std::wstring& path) = 0;
    // Creates the folder; TRUE also when it is there already. `created` tells which.
    virtual BOOL MakeFolder(const std::wstring& folder, bool* created) = 0;
    // Moves `from` over `to` in one step; without `replace` an existing `to` makes it fail.
    virtual BOOL Move(const std::wstring& from, const std::wstring& to, bool replace) = 0;
    virtual BOOL Delete(const std::wstring& path) = 0;
    // Makes the folder's entries (files made, moved or deleted in it) durable.
    virtual BOOL FlushFolder(const std::wstring& folder) = 0;
};

// The real disk, through Win32.
StoreDisk& Win32StoreDisk();
// The disk the store uses now: the real one unless a test put in another.
StoreDisk& CurrentStoreDisk();
// Puts in `disk` (null: the real one) and returns the one it replaces. Files that the store
// keeps open on the disk it replaces are closed first, so a database that is still open goes
// on with the new disk.
StoreDisk* SetStoreDisk(StoreDisk* disk);

// The folder part of a path, with its trailing backslash.
std::wstring FolderOfPath(const std::wstring& path);
