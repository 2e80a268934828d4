/*
 * Records each change of an installation before it is made, so that a run that stops part way can
 * be taken back. Begin creates the journal file, which may not exist yet and is held without
 * sharing; MakeFolder, CopyFileTo, BeforeKeyChange and BeforeSyncChange each Append a flushed
 * record line, and then, where they make the change themselves, make it. Commit deletes the
 * journal and its kept copies; RollBack undoes the records newest first. RecoverKilledRun opens a
 * journal left by an earlier run and rolls it back before a new run begins. KillPoint can end the
 * process after a chosen number of steps.
 */
#include "install_journal.h"

#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ceutil_interface.h"

const char kJournalNotStarted[] =
    "Setup could not keep its record of the installation, so nothing was installed.";
const char kKilledRunTakenBack[] =
    "Setup was stopped before an earlier installation had finished. What that installation had "
    "changed on this computer has been taken back.";
const char kKilledRunNotTakenBack[] =
    "Setup was stopped before an earlier installation had finished, and not all that it had "
    "changed on this computer could be taken back. Close the programs that may be using its "
    "files, then start again.";
const char kOtherRunActive[] = "Another Setup is running. Start again when it has finished.";
// The environment variable that holds the number of KillPoint calls after which the process is
// ended.
const char kKillPointVariable[] = "TALLOMAT_SETUP_KILL_AT";

namespace {

const char kJournalFolderName[] = "Pocket PC Setup";
const char kJournalFileName[] = "Install.jnl";
// Kept copies are named this prefix and a record index, so a single "kept*" search finds them and
// their ".tmp" copies.
const char kKeptPrefix[] = "kept";
const char kTemporarySuffix[] = ".tmp";

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

bool InFolder(const char* folder, const char* name, char (&path)[MAX_PATH]) {
    // snprintf gives the length it needed, so a joined path of MAX_PATH characters or more is
    // refused, not cut.
    return snprintf(path, MAX_PATH, "%s\\%s", folder, name) < MAX_PATH;
}

// Two lowercase digits per byte, high half first: "A" becomes "41". Hex words hold no blanks, so
// they stay one word of a record.
std::string Hex(const void* data, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

bool Unhex(const std::string& text, std::string& bytes) {
    // An odd length cannot be whole bytes; a pair that is not hex, such as "zz", leaves end short
    // of the terminator and fails.
    if (text.size() % 2 != 0) return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        char pair[3] = {text[i], text[i + 1], '\0'};
        char* end = nullptr;
        unsigned long value = strtoul(pair, &end, 16);
        if (*end != '\0') return false;
        bytes += static_cast<char>(value);
    }
    return true;
}

// The record's blank-separated words.
std::vector<std::string> Words(const std::string& record) {
    std::vector<std::string> words;
    size_t start = 0;
    while (start <= record.size()) {
        size_t end = record.find(' ', start);
        if (end == std::string::npos) end = record.size();
        words.push_back(record.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// The HKEY_LOCAL_MACHINE key's values as record words "<name>:<type>:<data>".
bool KeyValues(HKEY key, std::string& words) {
    DWORD count = 0;
    DWORD nameLength = 0;
    DWORD dataSize = 0;
    // The sizes it reports leave out a terminator, hence the + 1 below.
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                         &nameLength, &dataSize, nullptr, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    std::string name(nameLength + 1, '\0');
    std::string data(dataSize + 1, '\0');
    for (DWORD index = 0; index < count; ++index) {
        DWORD nameSize = static_cast<DWORD>(name.size());
        DWORD size = static_cast<DWORD>(data.size());
        DWORD type = 0;
        if (RegEnumValueA(key, index, &name[0], &nameSize, nullptr, &type,
                          reinterpret_cast<BYTE*>(&data[0]), &size) != ERROR_SUCCESS) {
            return false;
        }
        // Each value is one word with a blank before it, name and data in hex and the type in
        // decimal, which UndoKey splits at its two colons.
        words += " " + Hex(name.data(), nameSize) + ":" + std::to_string(type) + ":" +
                 Hex(data.data(), size);
    }
    return true;
}

bool UndoFolder(const std::vector<std::string>& words, const std::string& record) {
    const std::string folder = record.substr(words[0].size() + 1);
    // A folder that holds what the run did not bring stays.
    RemoveDirectoryA(folder.c_str());
    return true;
}

bool UndoFile(const std::string& path) {
    // A read-only file would not be deleted; success is judged by the file being gone, so an
    // already missing file counts as undone.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
    return !Exists(path.c_str());
}

// The old file comes back from its kept copy; without a kept copy the file was never touched.
bool UndoReplace(const std::string& fields, const char* journalFolder) {
    // The kept name holds no '|', so the last bar ends the path.
    const size_t bar = fields.rfind('|');
    if (bar == std::string::npos) return false;
    const std::string path = fields.substr(0, bar);
    char kept[MAX_PATH];
    if (!InFolder(journalFolder, fields.substr(bar + 1).c_str(), kept)) return false;
    // The kept copy is made under a ".tmp" name and renamed only when whole, so a missing kept
    // copy means the file itself was not yet overwritten.
    if (!Exists(kept)) return true;
    const DWORD attributes = GetFileAttributesA(kept);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    // The kept copy carries the old file's attributes, which are given back here; the kept copy is
    // deleted only after that succeeds.
    if (!CopyFileA(kept, path.c_str(), FALSE) || !SetFileAttributesA(path.c_str(), attributes)) {
        return false;
    }
    SetFileAttributesA(kept, FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(kept);
    return true;
}

bool UndoKey(const std::vector<std::string>& words) {
    std::string path;
    if (words.size() < 3 || !Unhex(words[1], path)) return false;
    // "0" says the key did not exist before, so it is deleted; a key already gone counts as done.
    if (words[2] == "0") {
        LONG result = RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
        return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
    }
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    bool restored = true;
    char name[256 + 1];
    // Enumerating index 0 over and over removes every value; the loop ends at the first one that
    // cannot be read or deleted.
    for (;;) {
        DWORD nameSize = sizeof(name);
        if (RegEnumValueA(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS ||
            RegDeleteValueA(key, name) != ERROR_SUCCESS) {
            break;
        }
    }
    for (size_t i = 3; i < words.size(); ++i) {
        const size_t first = words[i].find(':');
        const size_t second = words[i].find(':', first + 1);
        std::string valueName;
        std::string data;
        if (first == std::string::npos || second == std::string::npos ||
            !Unhex(words[i].substr(0, first), valueName) ||
            !Unhex(words[i].substr(second + 1), data)) {
            // A malformed word marks the undo incomplete, but the other values are still written.
            restored = false;
            continue;
        }
        const DWORD type =
            strtoul(words[i].substr(first + 1, second - first - 1).c_str(), nullptr, 10);
        // The call comes before && restored, so each value is written even after an earlier
        // failure.
        restored = RegSetValueExA(key, valueName.c_str(), 0, type,
                                  reinterpret_cast<const BYTE*>(data.data()),
                                  static_cast<DWORD>(data.size())) == ERROR_SUCCESS &&
                   restored;
    }
    RegCloseKey(key);
    return restored;
}

// CEUTIL's functions for putting settings back; the two beyond the installer's seven are
// looked up only here.
struct CeUtilUndo {
    CeSvcOpenFunction open = nullptr;
    CeSvcOpenExFunction openEx = nullptr;
    CeSvcCloseFunction close = nullptr;
    CeSvcSetStringFunction setString = nullptr;
    CeSvcSetDwordFunction setDword = nullptr;
    CeSvcGetStringFunction getString = nullptr;
    CeSvcGetDwordFunction getDword = nullptr;
    CeSvcDeleteValueFunction deleteValue = nullptr;
};

template <typename Function>
bool Find(HMODULE library, const char* name, Function& function) {
    // Converts through void* to the function type; the result says whether the name was found.
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return function != nullptr;
}

bool UndoSync(const std::vector<std::string>& words) {
    std::string path;
    std::string store;
    // A sync record has exactly six words: kind, root in decimal, profile in hex, path in hex,
    // store in hex or "-", and disabled in decimal or "-".
    if (words.size() != 6 || !Unhex(words[3], path) ||
        (words[4] != "-" && !Unhex(words[4], store))) {
        return false;
    }
    const UINT root = strtoul(words[1].c_str(), nullptr, 10);
    const DWORD profile = strtoul(words[2].c_str(), nullptr, 16);
    // Without ActiveSync's library its settings are gone with it.
    HMODULE library = LoadLibraryA("CEUTIL");
    if (!library) return true;
    CeUtilUndo ce;
    // Looked up apart from the others, so it may be null; the Disabled check below allows for
    // that.
    Find(library, "CeSvcGetDword", ce.getDword);
    // A library that cannot put values back is passed over, as a missing one is.
    if (!Find(library, "CeSvcOpen", ce.open) || !Find(library, "CeSvcOpenEx", ce.openEx) ||
        !Find(library, "CeSvcClose", ce.close) || !Find(library, "CeSvcSetString", ce.setString) ||
        !Find(library, "CeSvcSetDword", ce.setDword) ||
        !Find(library, "CeSvcGetString", ce.getString) ||
        !Find(library, "CeSvcDeleteVal", ce.deleteValue)) {
        FreeLibrary(library);
        return true;
    }
    bool restored = true;
    CeSvcHandle object = nullptr;
    if (root == kPartnershipRoot) {
        CeSvcHandle partnership = nullptr;
        // Under the partnership root the profile number, not text, is passed as the path, and the
        // recorded path is then opened beneath that partnership.
        LPSTR profilePath = reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(profile));
        if (ce.open(kPartnershipRoot, profilePath, FALSE, &partnership) == 0) {
            if (ce.openEx(partnership, &path[0], FALSE, &object) != 0) object = nullptr;
            ce.close(partnership);
        }
    } else {
        if (ce.open(root, &path[0], FALSE, &object) != 0) object = nullptr;
    }
    // An object that cannot be opened was never written.
    if (object) {
        // A value that was absent is deleted; it may never have been written.
        char value[256];
        DWORD number = 0;
        if (words[4] == "-") {
            ce.deleteValue(object, "Store");
            // The delete's own result is not checked; the value counts as restored when reading it
            // back fails, so a value that was never written also counts.
            restored = ce.getString(object, "Store", value, sizeof(value)) != 0;
        } else {
            restored = ce.setString(object, "Store", store.c_str()) == 0;
        }
        if (words[5] == "-") {
            ce.deleteValue(object, "Disabled");
            // Without CeSvcGetDword the absence cannot be checked, and the delete is taken as
            // done.
            restored = (!ce.getDword || ce.getDword(object, "Disabled", &number) != 0) && restored;
        } else {
            restored =
                ce.setDword(object, "Disabled", strtoul(words[5].c_str(), nullptr, 10)) == 0 &&
                restored;
        }
        ce.close(object);
    }
    FreeLibrary(library);
    return restored;
}

bool Undo(const std::string& record, const char* journalFolder) {
    // A record with fewer than two words or of an unknown kind makes the rollback incomplete.
    const std::vector<std::string> words = Words(record);
    if (words.size() < 2) return false;
    const std::string& kind = words[0];
    if (kind == "folder") return UndoFolder(words, record);
    if (kind == "file") return UndoFile(record.substr(kind.size() + 1));
    if (kind == "replace") return UndoReplace(record.substr(kind.size() + 1), journalFolder);
    if (kind == "key") return UndoKey(words);
    if (kind == "sync") return UndoSync(words);
    return false;
}

// Deletes the kept files (and their unfinished copies) in the journal folder.
void DeleteKeptFiles(const char* folder) {
    char pattern[MAX_PATH];
    // The pattern matches both "keptN" and "keptN.tmp"; files that cannot be deleted are passed
    // over.
    if (snprintf(pattern, MAX_PATH, "%s\\%s*", folder, kKeptPrefix) >= MAX_PATH) return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        char path[MAX_PATH];
        if (InFolder(folder, found.cFileName, path)) {
            SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// The journal's records, each whole line; a last line without its end is dropped.
bool ReadRecords(HANDLE file, std::vector<std::string>& records) {
    LARGE_INTEGER size;
    // A journal over 64 MiB is not read; the recovery then reports it as not taken back.
    if (!GetFileSizeEx(file, &size) || size.QuadPart > 64 * 1024 * 1024) return false;
    std::string text(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!text.empty() &&
        (!ReadFile(file, &text[0], static_cast<DWORD>(text.size()), &read, nullptr) ||
         read != text.size())) {
        return false;
    }
    size_t start = 0;
    // Append reports success only after the whole line is written and flushed, and changes follow
    // that success, so a line without its end stands for a change that was never begun.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        records.push_back(text.substr(start, end - start));
    }
    return true;
}

}  // namespace

bool JournalFolder(char (&folder)[MAX_PATH]) {
    char common[MAX_PATH];
    if (SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, common) !=
        S_OK) {
        return false;
    }
    // The folder is "Pocket PC Setup" in the common application data folder; false when the shell
    // cannot give that folder or the joined path would not fit.
    return InFolder(common, kJournalFolderName, folder);
}

bool JournalPath(char (&path)[MAX_PATH]) {
    char folder[MAX_PATH];
    return JournalFolder(folder) && InFolder(folder, kJournalFileName, path);
}

void InstallJournal::KillPoint() {
    // Read once, at the first call: "3" ends the process at the third call, while an unset, too
    // long or unreadable value gives 0 and never ends it.
    static long remaining = [] {
        char value[32];
        DWORD length = GetEnvironmentVariableA(kKillPointVariable, value, sizeof(value));
        return length > 0 && length < sizeof(value) ? strtol(value, nullptr, 10) : 0L;
    }();
    if (remaining > 0 && --remaining == 0) TerminateProcess(GetCurrentProcess(), kKilledExitCode);
}

InstallJournal::~InstallJournal() {
    // Closes without deleting, so a journal neither committed nor rolled back stays on disk for
    // RecoverKilledRun.
    if (Active()) CloseHandle(file_);
}

bool InstallJournal::Begin() {
    char folder[MAX_PATH];
    char path[MAX_PATH];
    if (Active() || !JournalFolder(folder) || !JournalPath(path)) return false;
    CreateDirectoryA(folder, nullptr);
    // CREATE_NEW fails while an earlier journal still exists, so that journal must be recovered
    // first; share mode 0 keeps other runs out, which RecoverKilledRun reports as busy.
    file_ = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!Active()) return false;
    // Kept files of a run that was stopped while it committed.
    DeleteKeptFiles(folder);
    records_.clear();
    return true;
}

bool InstallJournal::Append(const std::string& record) {
    if (!Active()) return false;
    const std::string line = record + "\n";
    DWORD written = 0;
    if (!WriteFile(file_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
        written != line.size() || !FlushFileBuffers(file_)) {
        return false;
    }
    // records_ follows the file only after the write succeeds, so RollBack undoes exactly what is
    // on disk.
    records_.push_back(record);
    KillPoint();
    return true;
}

bool InstallJournal::MakeFolder(const char* folder) {
    const DWORD attributes = GetFileAttributesA(folder);
    // A path that already exists is not recorded, so a rollback never removes a folder this run
    // did not make; a file there makes this fail.
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Recorded before it is made; if making it fails, the undo's RemoveDirectoryA simply fails
    // too.
    if (!Append(std::string("folder ") + folder)) return false;
    const bool made = CreateDirectoryA(folder, nullptr) != 0;
    KillPoint();
    return made;
}

bool InstallJournal::CopyFileTo(const char* source, const char* destination) {
    const DWORD attributes = GetFileAttributesA(destination);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return false;
    }
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (!Append(std::string("file ") + destination)) return false;
    } else {
        // The old file is kept aside whole (copied, then renamed) before it is touched.
        char folder[MAX_PATH];
        char kept[MAX_PATH];
        char temporary[MAX_PATH];
        // The index before this record is appended gives a name no other record of this journal
        // uses: with two records so far it is "kept2".
        const std::string keptName = kKeptPrefix + std::to_string(records_.size());
        if (!JournalFolder(folder) || !InFolder(folder, keptName.c_str(), kept) ||
            snprintf(temporary, MAX_PATH, "%s%s", kept, kTemporarySuffix) >= MAX_PATH ||
            !Append(std::string("replace ") + destination + "|" + keptName) ||
            !CopyFileA(destination, temporary, FALSE) ||
            !SetFileAttributesA(temporary, attributes) ||
            !MoveFileExA(temporary, kept, MOVEFILE_REPLACE_EXISTING)) {
            return false;
        }
        KillPoint();
        // Cleared so that a read-only destination can be overwritten; the new copy is then given
        // normal attributes.
        SetFileAttributesA(destination, FILE_ATTRIBUTE_NORMAL);
    }
    const bool copied = CopyFileA(source, destination, FALSE) &&
                        SetFileAttributesA(destination, FILE_ATTRIBUTE_NORMAL);
    KillPoint();
    return copied;
}

bool InstallJournal::BeforeKeyChange(const char* keyPath) {
    // The record is "key", the path in hex, then "1" and the values, or "0" when the key under
    // HKEY_LOCAL_MACHINE does not exist; any other failure to open refuses, so the caller is told
    // not to go on.
    std::string record = "key " + Hex(keyPath, strlen(keyPath));
    HKEY key;
    const LONG opened = RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key);
    if (opened == ERROR_SUCCESS) {
        record += " 1";
        const bool read = KeyValues(key, record);
        RegCloseKey(key);
        if (!read) return false;
    } else if (opened == ERROR_FILE_NOT_FOUND) {
        record += " 0";
    } else {
        return false;
    }
    return Append(record);
}

bool InstallJournal::BeforeSyncChange(UINT root, DWORD profile, const char* path, bool hasStore,
                                      const char* store, bool hasDisabled, DWORD disabled) {
    char profileText[16];
    // The profile goes in hex and disabled in decimal, as UndoSync reads them; a value that was
    // absent is written as "-" so that the rollback deletes it.
    snprintf(profileText, sizeof(profileText), "%lx", static_cast<unsigned long>(profile));
    return Append("sync " + std::to_string(root) + " " + profileText + " " +
                  Hex(path, strlen(path)) + " " + (hasStore ? Hex(store, strlen(store)) : "-") +
                  " " + (hasDisabled ? std::to_string(disabled) : "-"));
}

void InstallJournal::Commit() {
    if (!Active()) return;
    // The handle is closed first so the journal file can be deleted.
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    char folder[MAX_PATH];
    char path[MAX_PATH];
    if (!JournalFolder(folder) || !JournalPath(path)) return;
    // The journal goes before the kept files, so a stop in between leaves only kept files, which
    // RecoverKilledRun and Begin clear.
    DeleteFileA(path);
    KillPoint();
    DeleteKeptFiles(folder);
    RemoveDirectoryA(folder);
    records_.clear();
}

bool InstallJournal::RollBack() {
    if (!Active()) return false;
    char folder[MAX_PATH];
    if (!JournalFolder(folder)) return false;
    bool whole = true;
    // Newest first, so a file is deleted before the folder that holds it is removed; every record
    // is tried even after one fails.
    for (auto record = records_.rbegin(); record != records_.rend(); ++record) {
        whole = Undo(*record, folder) && whole;
    }
    if (!whole) {
        // The journal file stays on disk, so the next run tries the rollback again.
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
        return false;
    }
    // A whole rollback ends like a commit: journal, kept copies and, when empty, the folder are
    // removed.
    Commit();
    return true;
}

Recovery RecoverKilledRun() {
    char path[MAX_PATH];
    if (!JournalPath(path)) return Recovery::kNothing;
    InstallJournal journal;
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Another process holds the journal open.
        if (error == ERROR_SHARING_VIOLATION) return Recovery::kBusy;
        if (Exists(path)) return Recovery::kIncomplete;
        // A run stopped while it began or committed leaves only the folder and kept files.
        char folder[MAX_PATH];
        if (JournalFolder(folder)) {
            DeleteKeptFiles(folder);
            RemoveDirectoryA(folder);
        }
        return Recovery::kNothing;
    }
    std::vector<std::string> records;
    if (!ReadRecords(file, records)) {
        CloseHandle(file);
        return Recovery::kIncomplete;
    }
    // The journal takes the handle and its records, so RollBack works as if this run had written
    // them.
    journal.Adopt(file, std::move(records));
    return journal.RollBack() ? Recovery::kTakenBack : Recovery::kIncomplete;
}

bool RecoverAndReport(HWND owner, const char* caption) {
    // True when setup may go on; each outcome but nothing to do shows its message first.
    switch (RecoverKilledRun()) {
    case Recovery::kNothing:
        return true;
    case Recovery::kTakenBack:
        MessageBoxA(owner, kKilledRunTakenBack, caption, MB_OK | MB_ICONINFORMATION);
        return true;
    case Recovery::kIncomplete:
        MessageBoxA(owner, kKilledRunNotTakenBack, caption, MB_OK | MB_ICONERROR);
        return false;
    case Recovery::kBusy:
        MessageBoxA(owner, kOtherRunActive, caption, MB_OK | MB_ICONERROR);
        return false;
    }
    return false;
}
