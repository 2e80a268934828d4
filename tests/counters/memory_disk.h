// A disk in memory for the object store (object_store_disk.h) that records what a power cut
// could leave at every step: for each file, the bytes flushed and the 512-byte sectors written
// since; for each folder, the names made, moved and deleted in it since its last flush, in
// order. It can also make one chosen call fail.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "pocketpc/object_store_disk.h"

class MemoryDisk : public StoreDisk {
public:
    static const DWORD kSector = 512;

    struct File {
        std::vector<BYTE> flushed;  // what survives a power cut for sure
        std::vector<BYTE> bytes;  // what a read sees
        std::set<DWORD> dirty;  // sectors written since the last flush
    };
    static const int kFolder = -2;  // a name bound to a folder, not a file
    // Names of one folder bound (file index or kFolder) or unbound (-1) in one step; a move is
    // one step of two.
    struct FolderStep {
        std::wstring folder;  // upper case, with its trailing backslash
        std::vector<std::pair<std::wstring, int>> bindings;
        void Apply(std::map<std::wstring, int>* names) const;
    };

    // What a power cut at one moment could leave.
    struct State {
        std::map<std::wstring, int> names;  // upper-case path to file or folder, as flushed
        std::vector<FolderStep> pending;  // steps not yet flushed with their folder, in order
        std::vector<File> files;
        bool foldersFromStart = true;  // false: a folder is there only once made
    };

    MemoryDisk() = default;
    // A disk on which no folder is there until the store makes it.
    static MemoryDisk WithoutFolders();

    HANDLE Open(const std::wstring& path, Access access) override;
    BOOL Close(HANDLE file) override;
    BOOL Size(HANDLE file, ULONGLONG* size) override;
    BOOL ReadAt(HANDLE file, DWORD offset, void* bytes, DWORD size) override;
    BOOL WriteAt(HANDLE file, DWORD offset, const void* bytes, DWORD size) override;
    BOOL Flush(HANDLE file) override;
    ULONGLONG Identity(HANDLE file) override;
    DWORD Attributes(const std::wstring& path) override;
    BOOL MakeFolder(const std::wstring& folder, bool* created) override;
    BOOL Move(const std::wstring& from, const std::wstring& to, bool replace) override;
    BOOL Delete(const std::wstring& path) override;
    BOOL FlushFolder(const std::wstring& folder) override;

    // A disk holding one flushed file.
    static MemoryDisk WithFile(const std::wstring& path, const std::vector<BYTE>& bytes);

    // Called after every call that changes what a power cut could leave.
    std::function<void(const char* call)> afterChange;
    // The call of this number among those that change something (from 1) fails; 0: none.
    int failCall = 0;
    int changes = 0;  // calls that changed something so far
    int moves = 0;

    const State& Now() const { return state_; }
    // The bytes of the file at `path` as a read sees them, or null when there is none.
    const std::vector<BYTE>* BytesNow(const std::wstring& path) const;

    // Every image of `path` that a power cut in state `s` could leave, each one at most once:
    // with each prefix of the pending steps of the file's folder and, apart, of its parent
    // (which holds the folder's entry), every subset of the file's unflushed sectors when
    // there are at most `allUpTo` of them, else `samples` random subsets and the two extremes.
    // An absent file, or one whose folder is not there, is an empty image (`present` false).
    struct Image {
        bool present;
        std::vector<BYTE> bytes;
    };
    static std::vector<Image> CrashImages(const State& s, const std::wstring& path, int allUpTo,
                                          int samples, std::mt19937* random);

private:
    bool Failing(DWORD error);
    void Changed(const char* call);
    int Bound(const std::wstring& path) const;
    void Pending(const std::wstring& folder, std::vector<std::pair<std::wstring, int>> bindings);

    State state_;
    std::map<std::wstring, int> current_;  // names as a read sees them
    std::map<HANDLE, int> handles_;
    UINT_PTR nextHandle_ = 0x4000;
};
