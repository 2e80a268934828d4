/*
 * Implements StoreDisk in memory with two views of the disk: current_, the names that reads see
 * now, and state_, what a power cut could leave. state_ holds the durable names, the queued
 * per-folder steps and each file's flushed bytes with its dirty sectors. Creating, making, moving
 * or deleting a name updates current_ at once and queues a FolderStep; only FlushFolder applies a
 * folder's steps to the durable names, and only Flush makes a file's bytes durable. Most changing
 * calls first ask Failing whether they are the chosen failure, then end in Changed. CrashImages
 * works from a State snapshot such as Now(). Files are never removed from state_.files, so their
 * indices stay valid.
 */
#include "memory_disk.h"

#include <algorithm>
#include <cstring>

namespace {

// Names are compared only in this form, so paths that differ only in case are one name; the empty
// check keeps &text[0] from being taken on an empty string.
std::wstring Upper(std::wstring text) {
    if (!text.empty()) CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// A folder's key: upper case, with its trailing backslash.
std::wstring FolderKey(const std::wstring& folder) {
    std::wstring key = Upper(folder);
    if (key.empty() || key.back() != L'\\') key += L'\\';
    return key;
}

// The folder that holds the entry of `folder` (a key).
std::wstring ParentKey(const std::wstring& folder) {
    // The key's trailing backslash is dropped so that FolderOfPath sees the folder as a name
    // inside its parent; keys from FolderKey always end in one, so the string is never empty here.
    return FolderOfPath(folder.substr(0, folder.size() - 1));
}

}  // namespace

// Example: with failCall 3 and two changes done, changes + 1 is 3, so this call fails and changes
// becomes 3; every later call sees 4 against 3 and succeeds. A failed call never reaches Changed,
// so afterChange does not run for it.
bool MemoryDisk::Failing(DWORD error) {
    if (failCall == 0 || changes + 1 != failCall) return false;
    ++changes;  // the failed call counts, so that exactly one fails
    SetLastError(error);
    return true;
}

// Runs after the state has been updated, so afterChange can take CrashImages of Now() as the disk
// stands after this call.
void MemoryDisk::Changed(const char* call) {
    ++changes;
    if (afterChange) afterChange(call);
}

// Bindings apply in their listed order, so a later binding of the same name wins; -1 erases the
// name.
void MemoryDisk::FolderStep::Apply(std::map<std::wstring, int>* names) const {
    for (const auto& binding : bindings) {
        if (binding.second == -1)
            names->erase(binding.first);
        else
            (*names)[binding.first] = binding.second;
    }
}

// Bound gives -1 for an unknown name and kFolder for a folder, both negative, so only a name bound
// to a file returns bytes.
const std::vector<BYTE>* MemoryDisk::BytesNow(const std::wstring& path) const {
    const int file = Bound(path);
    return file < 0 ? nullptr : &state_.files[file].bytes;
}

MemoryDisk MemoryDisk::WithoutFolders() {
    MemoryDisk disk;
    disk.state_.foldersFromStart = false;
    return disk;
}

// Steps are queued in call order; CrashImages takes prefixes of this order, one folder at a time.
void MemoryDisk::Pending(const std::wstring& folder,
                         std::vector<std::pair<std::wstring, int>> bindings) {
    state_.pending.push_back({folder, std::move(bindings)});
}

// Looks the name up in current_, what a read sees now, not in the durable names.
int MemoryDisk::Bound(const std::wstring& path) const {
    auto it = current_.find(Upper(path));
    return it == current_.end() ? -1 : it->second;
}

// A create always appends a new File, even when the name is already bound; the old file stays in
// state_.files but loses the name, so it reads as truncated to empty.
HANDLE MemoryDisk::Open(const std::wstring& path, Access access) {
    int file = Bound(path);
    if (access == kCreate) {
        // Failing is asked before anything changes, so a failed create leaves no file, name or
        // step behind.
        if (Failing(ERROR_ACCESS_DENIED)) return INVALID_HANDLE_VALUE;
        state_.files.push_back(File());
        file = static_cast<int>(state_.files.size() - 1);
        current_[Upper(path)] = file;
        // The new name becomes durable only when its folder is flushed; until then CrashImages may
        // show the file as absent.
        Pending(FolderOfPath(Upper(path)), {{Upper(path), file}});
    } else if (file < 0) {
        // A name bound to a folder is negative as well and lands here too.
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Handles are plain numbers from 0x4000 upward, never reused, mapped to file indices.
    HANDLE handle = reinterpret_cast<HANDLE>(nextHandle_++);
    handles_[handle] = file;
    // Only a create counts as a change; opening an existing file changes nothing that a power cut
    // could leave.
    if (access == kCreate) Changed("create");
    return handle;
}

// A second Close of the same handle finds nothing and returns FALSE.
BOOL MemoryDisk::Close(HANDLE file) { return handles_.erase(file) == 1; }

BOOL MemoryDisk::Size(HANDLE file, ULONGLONG* size) {
    *size = state_.files[handles_.at(file)].bytes.size();
    return TRUE;
}

BOOL MemoryDisk::ReadAt(HANDLE file, DWORD offset, void* bytes, DWORD size) {
    const std::vector<BYTE>& data = state_.files[handles_.at(file)].bytes;
    // The sum is taken in size_t so that it cannot wrap; a read reaching past the end fails whole
    // and copies nothing.
    if (static_cast<size_t>(offset) + size > data.size()) {
        SetLastError(ERROR_HANDLE_EOF);
        return FALSE;
    }
    memcpy(bytes, data.data() + offset, size);
    return TRUE;
}

BOOL MemoryDisk::WriteAt(HANDLE file, DWORD offset, const void* bytes, DWORD size) {
    if (Failing(ERROR_WRITE_FAULT)) return FALSE;
    File& f = state_.files[handles_.at(file)];
    // Growth is filled with zeros; flushed is not touched, so a power cut may still leave the
    // older bytes.
    if (f.bytes.size() < offset + size) f.bytes.resize(offset + size, 0);
    memcpy(f.bytes.data() + offset, bytes, size);
    // Example: offset 500 and size 30 touch bytes 500 to 529, marking sectors 0 and 1; size 0
    // marks none, and the size test keeps offset + size - 1 from wrapping at offset 0.
    for (DWORD s = offset / kSector; size > 0 && s <= (offset + size - 1) / kSector; ++s)
        f.dirty.insert(s);
    Changed("write");
    return TRUE;
}

BOOL MemoryDisk::Flush(HANDLE file) {
    if (Failing(ERROR_WRITE_FAULT)) return FALSE;
    File& f = state_.files[handles_.at(file)];
    // The whole file becomes durable at once; the file's name still needs a flush of its folder.
    f.flushed = f.bytes;
    f.dirty.clear();
    Changed("flush");
    return TRUE;
}

// Index plus one, so no file has identity 0; handles of one file share it, and a recreated name
// gets a new index and so a new identity.
ULONGLONG MemoryDisk::Identity(HANDLE file) { return handles_.at(file) + 1; }

DWORD MemoryDisk::Attributes(const std::wstring& path) {
    if (Bound(path) >= 0) return FILE_ATTRIBUTE_NORMAL;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
}

BOOL MemoryDisk::MakeFolder(const std::wstring& folder, bool* created) {
    const std::wstring key = FolderKey(folder);
    *created = !state_.foldersFromStart && current_.count(key) == 0;
    if (!*created) return TRUE;
    // Failing is asked only when a folder is really made, so existing folders do not use up the
    // failCall number.
    if (Failing(ERROR_ACCESS_DENIED)) return FALSE;
    current_[key] = kFolder;
    // Queued in the parent, which holds the folder's entry; CrashImages treats a file whose folder
    // is not durable as absent.
    Pending(ParentKey(key), {{key, kFolder}});
    Changed("make folder");
    return TRUE;
}

BOOL MemoryDisk::Move(const std::wstring& from, const std::wstring& to, bool replace) {
    int file = Bound(from);
    if (file < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Both refusals come before Failing and Changed, so a refused move is not counted as a change.
    if (!replace && Bound(to) >= 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (Failing(ERROR_ACCESS_DENIED)) return FALSE;
    current_.erase(Upper(from));
    current_[Upper(to)] = file;
    // The new binding and the unbinding are one step, so any crash image shows the file under
    // exactly one of the two names, never both or neither.
    Pending(FolderOfPath(Upper(to)), {{Upper(to), file}, {Upper(from), -1}});
    ++moves;
    Changed("move");
    return TRUE;
}

BOOL MemoryDisk::Delete(const std::wstring& path) {
    if (Bound(path) < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Only the name goes; the file's bytes stay in state_.files.
    current_.erase(Upper(path));
    Pending(FolderOfPath(Upper(path)), {{Upper(path), -1}});
    Changed("delete");
    return TRUE;
}

BOOL MemoryDisk::FlushFolder(const std::wstring& folder) {
    if (Failing(ERROR_WRITE_FAULT)) return FALSE;
    const std::wstring key = FolderKey(folder);
    std::vector<FolderStep> others;
    // This folder's steps apply in queue order; the others keep their relative order for later
    // flushes and for CrashImages.
    for (FolderStep& step : state_.pending) {
        if (step.folder != key) {
            others.push_back(std::move(step));
            continue;
        }
        step.Apply(&state_.names);
    }
    state_.pending = std::move(others);
    Changed("flush folder");
    return TRUE;
}

// The file is index 0, its name both durable and current, with no dirty sectors, so CrashImages on
// this disk yields exactly these bytes.
MemoryDisk MemoryDisk::WithFile(const std::wstring& path, const std::vector<BYTE>& bytes) {
    MemoryDisk disk;
    File file;
    file.flushed = file.bytes = bytes;
    disk.state_.files.push_back(file);
    disk.state_.names[Upper(path)] = 0;
    disk.current_ = disk.state_.names;
    return disk;
}

std::vector<MemoryDisk::Image> MemoryDisk::CrashImages(const State& s, const std::wstring& path,
                                                       int allUpTo, int samples,
                                                       std::mt19937* random) {
    // Different step prefixes or sector subsets often give equal results; the set keeps one image
    // of each.
    std::set<std::pair<bool, std::vector<BYTE>>> seen;
    std::vector<Image> images;
    auto add = [&](bool present, std::vector<BYTE> bytes) {
        if (seen.insert({present, bytes}).second) images.push_back({present, std::move(bytes)});
    };
    // The images of the file with these names durable.
    const std::wstring key = Upper(path);
    const std::wstring folder = FolderOfPath(key);
    auto addImages = [&](const std::map<std::wstring, int>& names) {
        auto bound = names.find(key);
        if (bound == names.end() || (!s.foldersFromStart && names.count(folder) == 0)) {
            add(false, {});
            return;
        }
        const File& f = s.files[bound->second];
        std::vector<DWORD> dirty(f.dirty.begin(), f.dirty.end());
        // One image: the flushed bytes with the chosen unflushed sectors written over them.
        auto image = [&](const std::vector<bool>& chosen) {
            // A partial last sector copies only what exists: with 700 bytes now and 300 flushed,
            // choosing only sector 1 copies bytes 512 to 699 and leaves 300 to 511 as zeros.
            std::vector<BYTE> bytes = f.flushed;
            for (size_t i = 0; i < dirty.size(); ++i) {
                if (!chosen[i]) continue;
                size_t from = static_cast<size_t>(dirty[i]) * kSector;
                size_t to = std::min(f.bytes.size(), from + kSector);
                if (bytes.size() < to) bytes.resize(to, 0);
                std::copy(f.bytes.begin() + from, f.bytes.begin() + to, bytes.begin() + from);
            }
            add(true, std::move(bytes));
        };
        const size_t n = dirty.size();
        // Every subset is tried: 3 dirty sectors give 8 masks.
        if (n <= static_cast<size_t>(allUpTo)) {
            for (size_t mask = 0; mask < (size_t(1) << n); ++mask) {
                std::vector<bool> chosen(n);
                for (size_t i = 0; i < n; ++i) chosen[i] = (mask >> i) & 1;
                image(chosen);
            }
        } else {
            // The two extremes, no unflushed sector reaching the disk and every one reaching it,
            // are always included.
            image(std::vector<bool>(n, false));
            image(std::vector<bool>(n, true));
            for (int k = 0; k < samples; ++k) {
                std::vector<bool> chosen(n);
                for (size_t i = 0; i < n; ++i) chosen[i] = (*random)() & 1;
                image(chosen);
            }
        }
    };
    // Each folder's steps reach the disk in order, but the two folders' apart.
    const std::wstring parent = ParentKey(folder);
    auto count = [&](const std::wstring& in) {
        size_t n = 0;
        for (const FolderStep& step : s.pending) n += step.folder == in;
        return n;
    };
    const size_t inFolder = count(folder), inParent = count(parent);
    // Every pair of prefixes is tried: 2 steps in the folder and 1 in the parent give 3 times 2,
    // or 6, name maps.
    for (size_t a = 0; a <= inFolder; ++a) {
        for (size_t b = 0; b <= inParent; ++b) {
            // The first `a` steps of the file's folder and the first `b` of its parent.
            std::map<std::wstring, int> names = s.names;
            size_t takenA = 0, takenB = 0;
            for (const FolderStep& step : s.pending) {
                // A step of the file's folder is skipped once a steps of it have been taken; any
                // other step is skipped unless it belongs to the parent and fewer than b parent
                // steps have been taken.
                if (step.folder == folder ? takenA++ >= a : step.folder != parent || takenB++ >= b)
                    continue;
                step.Apply(&names);
            }
            addImages(names);
        }
    }
    return images;
}
