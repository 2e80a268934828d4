// Object-store databases on the desktop: each database is one file in the store folder, held
// in memory while open. Each change is made durable by one entry written in place into the
// file's journal and flushed; the change that finds the journal full writes the whole file
// anew beside the old one and moves it over (object_store_file.cpp).
//
// One writer at a time: a process that has a database open holds the database's lock file
// ("<file>.lock"), opened without sharing and deleted when closed. An open in another process
// fails with ERROR_SHARING_VIOLATION and touches nothing.
//
// While it holds the lock, the process keeps the file open for entries: opening it anew for
// each one would cost more than the entry. But no process can move a new file over one that
// another process has open, so the process must let go of both as soon as its caller closes
// the database. Every handle that CeOpenDatabaseEx gives out is therefore the write end of a
// pipe whose read end the store keeps: nothing is written into it, and a read of it ends when
// the caller closes its handle, by CloseHandle or by ending. A thread per handle waits for that
// and lets go of the database; the store's calls and that thread take turns under one lock.
#include "pocketpc/object_store.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "pocketpc/object_store_disk.h"
#include "pocketpc/object_store_file.h"

namespace {

const WCHAR kFileExtension[] = L".cedb";
const WCHAR kLockExtension[] = L".lock";

const DWORD kLockRetryMs = 250;  // how long an open waits for a lock that is being let go

BOOL CloseOnStoreDisk(HANDLE file) { return CurrentStoreDisk().Close(file); }
BOOL CloseKernelHandle(HANDLE handle) { return CloseHandle(handle); }

// A handle that closes itself; null when there is none, also after a failed open.
template <BOOL (*close)(HANDLE)>
class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE handle) { Reset(handle); }
    ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.handle_) {
        other.handle_ = nullptr;
    }
    ScopedHandle& operator=(ScopedHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = other.handle_;
            other.handle_ = nullptr;
        }
        return *this;
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ~ScopedHandle() { Reset(); }
    HANDLE Get() const { return handle_; }
    HANDLE Release() {
        HANDLE handle = handle_;
        handle_ = nullptr;
        return handle;
    }
    void Reset(HANDLE handle = nullptr) {
        if (handle_) close(handle_);
        handle_ = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
    }

private:
    HANDLE handle_ = nullptr;
};

using FileHandle = ScopedHandle<CloseOnStoreDisk>;  // a file of the store's disk
using KernelHandle = ScopedHandle<CloseKernelHandle>;

struct Database {
    std::wstring path;
    DatabaseImage image;
    JournalState journal;
    // False when the next change must rewrite the file: an old format, a dropped torn entry or
    // a failed write have left bytes behind the journal's end that an entry must not meet, or
    // the file is not the one loaded.
    bool appendable = false;
    // False while a database made by CeCreateDatabaseEx has no file yet: its first change
    // writes the file, so that it appears with that change or not at all.
    bool inFile = true;
    // Set when the journal's room was found changed under this process: no change is written
    // until the database is opened again and its file checked anew.
    bool refused = false;
    KernelHandle lock;  // held while this process has a handle of the database open
    // The file, opened for entries at the first one and kept until the database is let go or
    // the file replaced; while it is open, its identity is `journal.fileId`. It is closed
    // before the lock (members go in reverse order).
    FileHandle file;
};

struct OpenDatabase {
    std::shared_ptr<Database> database;
    CEOID current = 0;  // the record at the seek position, 0 for none
    DWORD flags = 0;
    KernelHandle pipe;  // the read end of the handle's pipe
};

SRWLOCK storeLock = SRWLOCK_INIT;  // held by every call of the store and by its threads
std::wstring storeFolder;  // empty: the default folder
DWORD journalSize = kDefaultJournalSize;
StoreDisk* storeDisk = nullptr;  // null: the real disk
// Never destroyed: the thread that lets go of a closed handle may run while the process ends.
auto& databases = *new std::map<std::wstring, std::shared_ptr<Database>>;  // by upper-case path
auto& openDatabases = *new std::map<HANDLE, OpenDatabase>;
// Databases made by CeCreateDatabaseEx that have no file yet, by upper-case path.
std::map<std::wstring, DatabaseImage> createdDatabases;

class StoreGuard {
public:
    StoreGuard() { AcquireSRWLockExclusive(&storeLock); }
    ~StoreGuard() { ReleaseSRWLockExclusive(&storeLock); }
    StoreGuard(const StoreGuard&) = delete;
    StoreGuard& operator=(const StoreGuard&) = delete;
};

template <typename T>
T Fail(DWORD error, T result) {
    SetLastError(error);
    return result;
}

std::wstring StoreFolder() {
    if (!storeFolder.empty()) return storeFolder;
    WCHAR base[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, base)))
        return L"";
    std::wstring folder = base;
    if (folder.empty() || folder.back() != L'\\') folder += L'\\';
    return folder + L"Tallomat\\";
}

bool IsSystemVolume(const CEGUID* guid) { return guid == nullptr || CHECK_SYSTEMGUID(guid); }

// The file of a database name such as "\Tallomat": the name without its leading
// backslashes, which must make a plain file name.
bool FileNameForDatabase(LPCWSTR name, std::wstring* fileName) {
    if (name == nullptr) return false;
    size_t length = wcsnlen(name, CEDB_MAXDBASENAMELEN);
    if (length == 0 || length >= CEDB_MAXDBASENAMELEN) return false;
    std::wstring plain(name, length);
    plain.erase(0, plain.find_first_not_of(L'\\'));
    if (plain.empty() || plain.back() == L'.' || plain.back() == L' ') return false;
    for (WCHAR c : plain)
        if (c < 32 || wcschr(L"\\/:*?\"<>|", c)) return false;
    *fileName = plain + kFileExtension;
    return true;
}

std::wstring UpperCase(std::wstring text) {
    if (!text.empty()) CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

CEOID DatabaseOidForName(const std::wstring& name) {
    DWORD hash = 2166136261u;
    for (WCHAR c : UpperCase(name)) {
        hash = (hash ^ (c & 0xFF)) * 16777619u;
        hash = (hash ^ (c >> 8)) * 16777619u;
    }
    return kFirstDatabaseOid | hash;
}

// The open database with this identifier in the current store folder, if any.
Database* FindLoadedDatabase(CEOID oid) {
    const std::wstring folder = UpperCase(StoreFolder());
    for (const auto& entry : databases) {
        const std::wstring& key = entry.first;
        if (entry.second->image.oid == oid && key.compare(0, folder.size(), folder) == 0 &&
            key.find(L'\\', folder.size()) == std::wstring::npos)
            return entry.second.get();
    }
    return nullptr;
}

// A database of the current store folder that was made but has no file yet, if any.
const DatabaseImage* FindCreatedDatabase(CEOID oid, std::wstring* path) {
    const std::wstring folder = UpperCase(StoreFolder());
    for (const auto& entry : createdDatabases) {
        const std::wstring& key = entry.first;
        if (entry.second.oid == oid && key.compare(0, folder.size(), folder) == 0 &&
            key.find(L'\\', folder.size()) == std::wstring::npos) {
            *path = StoreFolder() + key.substr(folder.size());
            return &entry.second;
        }
    }
    return nullptr;
}

// Finds the file of an open or stored database by its identifier.
bool FindDatabasePath(CEOID oid, std::wstring* path) {
    if (Database* loaded = FindLoadedDatabase(oid)) {
        *path = loaded->path;
        return true;
    }
    if (FindCreatedDatabase(oid, path)) return true;
    std::wstring folder = StoreFolder();
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*" + kFileExtension).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool matched = false;
    do {
        DatabaseImage image;
        JournalState journal;
        std::wstring candidate = folder + found.cFileName;
        if (LoadDatabaseFile(candidate, &image, &journal) == 0 && image.oid == oid) {
            *path = candidate;
            matched = true;
        }
    } while (!matched && FindNextFileW(search, &found));
    FindClose(search);
    return matched;
}

// Forgets handles that the caller has closed, and lets go of databases that no handle uses.
void ForgetClosedHandles() {
    for (auto it = openDatabases.begin(); it != openDatabases.end();) {
        DWORD waiting;
        // The pipe is broken once the caller's end is closed.
        if (PeekNamedPipe(it->second.pipe.Get(), nullptr, 0, nullptr, &waiting, nullptr))
            ++it;
        else
            it = openDatabases.erase(it);
    }
    for (auto it = databases.begin(); it != databases.end();) {
        if (it->second.use_count() == 1)
            it = databases.erase(it);
        else
            ++it;
    }
}

// Waits, beside the caller, until the caller has closed the handle whose pipe this is, then
// lets go of what the handle held.
DWORD WINAPI LetGoWhenClosed(void* pipe) {
    BYTE unused;
    DWORD read;
    while (ReadFile(pipe, &unused, 1, &read, nullptr)) {}
    CloseHandle(pipe);
    StoreGuard guard;
    ForgetClosedHandles();
    return 0;
}

// A new database handle, with the read end of its pipe in `pipe` and a thread that lets go
// of it once the caller has closed it. INVALID_HANDLE_VALUE, with the error, on failure.
HANDLE NewDatabaseHandle(KernelHandle* pipe, DWORD* error) {
    HANDLE readEnd, writeEnd, watched;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) {
        *error = GetLastError();
        return INVALID_HANDLE_VALUE;
    }
    pipe->Reset(readEnd);
    KernelHandle handle(writeEnd);
    if (!DuplicateHandle(GetCurrentProcess(), readEnd, GetCurrentProcess(), &watched, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        *error = GetLastError();
        return INVALID_HANDLE_VALUE;
    }
    HANDLE thread = CreateThread(nullptr, 64 * 1024, LetGoWhenClosed, watched,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) {
        *error = GetLastError();
        CloseHandle(watched);
        return INVALID_HANDLE_VALUE;
    }
    CloseHandle(thread);
    return handle.Release();
}

// Opens the database's lock file; null, with the error, when another process holds it or the
// folder is not there. A process that has just closed the database lets go of the lock from a
// thread of its own, so a held lock is tried again for a moment.
KernelHandle TakeLock(const std::wstring& path, DWORD* error) {
    const DWORD start = GetTickCount();
    for (;;) {
        KernelHandle lock(CreateFileW((path + kLockExtension).c_str(), GENERIC_READ | DELETE, 0,
                                      nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        if (lock.Get()) return lock;
        *error = GetLastError();
        if (*error == ERROR_ACCESS_DENIED) *error = ERROR_SHARING_VIOLATION;  // deleted, not closed
        if (*error == ERROR_PATH_NOT_FOUND) *error = ERROR_FILE_NOT_FOUND;
        if (*error != ERROR_SHARING_VIOLATION || GetTickCount() - start >= kLockRetryMs)
            return lock;
        Sleep(10);
    }
}

OpenDatabase* FindOpenDatabase(HANDLE handle) {
    auto it = openDatabases.find(handle);
    return it == openDatabases.end() ? nullptr : &it->second;
}

const StoredProperty* FindProperty(const StoredRecord& record, CEPROPID id) {
    for (const StoredProperty& p : record.properties)
        if (p.id == id) return &p;
    return nullptr;
}

template <typename T>
T ValueAs(const StoredProperty& p) {
    T value;
    memcpy(&value, p.data.data(), sizeof value);
    return value;
}

template <typename T>
int Order(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareValues(const StoredProperty& a, const StoredProperty& b, DWORD sortFlags) {
    switch (TypeFromPropID(a.id)) {
    case CEVT_I2:
        return Order(ValueAs<short>(a), ValueAs<short>(b));
    case CEVT_UI2:
        return Order(ValueAs<USHORT>(a), ValueAs<USHORT>(b));
    case CEVT_I4:
    case CEVT_BOOL:
        return Order(ValueAs<LONG>(a), ValueAs<LONG>(b));
    case CEVT_UI4:
        return Order(ValueAs<ULONG>(a), ValueAs<ULONG>(b));
    case CEVT_R8:
        return Order(ValueAs<double>(a), ValueAs<double>(b));
    case CEVT_FILETIME:
        return Order(ValueAs<ULONGLONG>(a), ValueAs<ULONGLONG>(b));
    case CEVT_LPWSTR: {
        int result = CompareStringW(
            LOCALE_INVARIANT, (sortFlags & CEDB_SORT_CASEINSENSITIVE) ? NORM_IGNORECASE : 0,
            reinterpret_cast<LPCWSTR>(a.data.data()), static_cast<int>(a.data.size() / 2),
            reinterpret_cast<LPCWSTR>(b.data.data()), static_cast<int>(b.data.size() / 2));
        return result == 0 ? 0 : result - CSTR_EQUAL;
    }
    default:
        return 0;
    }
}

// Order of two records by the sort key; records without the key come last (or first).
int CompareRecords(const StoredRecord& a, const StoredRecord& b, const SORTORDERSPEC& sort) {
    const StoredProperty* ka = FindProperty(a, sort.propid);
    const StoredProperty* kb = FindProperty(b, sort.propid);
    int unknown = (sort.dwFlags & CEDB_SORT_UNKNOWNFIRST) ? -1 : 1;
    if (!ka || !kb) return (!ka && !kb) ? 0 : (!ka ? unknown : -unknown);
    int order = CompareValues(*ka, *kb, sort.dwFlags);
    return (sort.dwFlags & CEDB_SORT_DESCENDING) ? -order : order;
}

bool SameKey(const StoredProperty* a, const StoredProperty* b) {
    if (!a || !b) return a == b;
    return a->data == b->data;
}

// Puts a record whose key is new among the others: before the records of an equal key when
// `firstAmongEquals`, else after them.
void PlaceRecord(DatabaseImage* image, StoredRecord record, bool firstAmongEquals) {
    std::vector<StoredRecord>& records = image->records;
    if (image->sortOrders.empty()) {
        records.push_back(std::move(record));
        return;
    }
    const SORTORDERSPEC& sort = image->sortOrders[0];
    auto at = records.begin();
    while (at != records.end()) {
        int order = CompareRecords(*at, record, sort);
        if (order > 0 || (order == 0 && firstAmongEquals)) break;
        ++at;
    }
    records.insert(at, std::move(record));
}

bool ToStoredProperty(const CEPROPVAL& value, StoredProperty* property) {
    property->id = value.propid;
    WORD type = TypeFromPropID(value.propid);
    int fixed = FixedValueSize(type);
    if (fixed < 0) return false;
    if (fixed > 0) {
        property->data.resize(fixed);
        memcpy(property->data.data(), &value.val, fixed);
        return true;
    }
    if (type == CEVT_LPWSTR) {
        if (value.val.lpwstr == nullptr) return false;
        size_t length = wcsnlen(value.val.lpwstr, CEDB_MAXPROPDATASIZE / sizeof(WCHAR));
        if (length * sizeof(WCHAR) >= CEDB_MAXPROPDATASIZE) return false;
        const BYTE* text = reinterpret_cast<const BYTE*>(value.val.lpwstr);
        property->data.assign(text, text + length * sizeof(WCHAR));
        return true;
    }
    if (value.val.blob.dwCount > CEDB_MAXPROPDATASIZE) return false;
    if (value.val.blob.dwCount > 0 && value.val.blob.lpb == nullptr) return false;
    property->data.assign(value.val.blob.lpb, value.val.blob.lpb + value.val.blob.dwCount);
    return true;
}

// Takes in a loaded or written file's state; its file is opened for entries when needed.
void TakeJournal(Database* database, const JournalState& journal) {
    database->journal = journal;
    database->appendable = journal.capacity > 0 && !journal.torn && journal.fileId != 0;
}

// Opens the file for entries, if it is still the one whose journal is in memory.
FileHandle OpenForEntry(const Database& database) {
    StoreDisk& disk = CurrentStoreDisk();
    FileHandle file(disk.Open(database.path, StoreDisk::kReadWrite));
    if (file.Get() && disk.Identity(file.Get()) != database.journal.fileId) file.Reset();
    return file;
}

// Writes `next` as the new base image with an empty journal, beside the file, and moves it
// over the file.
DWORD Fold(Database* database, DatabaseImage next) {
    JournalState journal;
    std::vector<BYTE> bytes =
        SerializeDatabase(next, database->journal.sequence + 1, journalSize, &journal);
    StoreDisk& disk = CurrentStoreDisk();
    database->appendable = false;
    DWORD error = SaveDatabaseFile(database->path, bytes, database->inFile);
    if (error != 0) {
        // A failure after the move leaves the new file in place; the next change replaces it.
        if (!database->inFile && disk.Attributes(database->path) != INVALID_FILE_ATTRIBUTES)
            database->inFile = true;
        return error;
    }
    if (!database->inFile) {
        database->inFile = true;
        createdDatabases.erase(UpperCase(database->path));
    }
    database->image = std::move(next);
    // The new file is kept open for the entries that follow. Its identity tells a later open
    // for entries that the file is still the one written.
    database->file.Reset(disk.Open(database->path, StoreDisk::kReadWrite));
    journal.fileId = database->file.Get() ? disk.Identity(database->file.Get()) : 0;
    TakeJournal(database, journal);
    return 0;
}

// Makes the change durable, then takes `next`, the image with the change applied, into memory.
DWORD Commit(Database* database, JournalEntry entry, DatabaseImage next) {
    GetSystemTimeAsFileTime(&entry.lastModified);
    next.lastModified = entry.lastModified;
    JournalState& journal = database->journal;
    if (database->refused) return ERROR_FILE_CORRUPT;
    FileHandle& file = database->file;
    if (database->appendable && !file.Get()) file = OpenForEntry(*database);
    if (database->appendable && file.Get()) {
        std::vector<BYTE> bytes = EncodeJournalEntry(entry, journal);
        // An entry that would leave a sector of nothing but zeros could not be told from a
        // torn one; such a change rewrites the file.
        if (bytes.size() <= kMaxJournalEntry && bytes.size() <= journal.capacity - journal.used &&
            EntryMarksEverySector(bytes, journal.start + journal.used)) {
            DWORD error = AppendJournalEntry(file.Get(), journal, bytes);
            if (error == ERROR_FILE_CORRUPT) {
                database->refused = true;
                return error;
            }
            if (error != 0) {
                database->appendable = false;  // what the failed write left is unknown
                return error;
            }
            journal.used += static_cast<DWORD>(bytes.size());
            ++journal.sequence;
            database->image = std::move(next);
            return 0;
        }
    }
    file.Reset();  // a file that is open cannot be replaced
    return Fold(database, std::move(next));
}

int IndexOfRecord(const DatabaseImage& image, CEOID oid) {
    for (size_t i = 0; i < image.records.size(); ++i)
        if (image.records[i].oid == oid) return static_cast<int>(i);
    return -1;
}

}  // namespace

StoreDisk& CurrentStoreDisk() { return storeDisk ? *storeDisk : Win32StoreDisk(); }

StoreDisk* SetStoreDisk(StoreDisk* disk) {
    StoreGuard guard;
    ForgetClosedHandles();
    for (auto& entry : databases) entry.second->file.Reset();
    StoreDisk* before = &CurrentStoreDisk();
    storeDisk = disk;
    return before;
}

void SetObjectStoreFolder(LPCWSTR folder) {
    StoreGuard guard;
    storeFolder = folder ? folder : L"";
    if (!storeFolder.empty() && storeFolder.back() != L'\\') storeFolder += L'\\';
}

void SetObjectStoreJournalSize(DWORD bytes) {
    StoreGuard guard;
    journalSize = std::min(kMaxJournalSize, (bytes + 7) & ~7u);
}

BOOL GetObjectStoreFolder(LPWSTR folder, DWORD length) {
    StoreGuard guard;
    std::wstring current = StoreFolder();
    if (current.empty() || folder == nullptr || current.size() >= length) return FALSE;
    memcpy(folder, current.c_str(), (current.size() + 1) * sizeof(WCHAR));
    return TRUE;
}

HANDLE CeOpenDatabaseEx(PCEGUID pguid, PCEOID poid, LPWSTR lpszName, CEPROPID propid, DWORD dwFlags,
                        CENOTIFYREQUEST* /*pRequest: no notifications here*/) {
    StoreGuard guard;
    if (!IsSystemVolume(pguid)) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    std::wstring path;
    if (lpszName != nullptr) {
        std::wstring fileName;
        if (!FileNameForDatabase(lpszName, &fileName))
            return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
        std::wstring folder = StoreFolder();
        if (folder.empty()) return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
        path = folder + fileName;
    } else if (poid != nullptr && *poid != 0) {
        if (!FindDatabasePath(*poid, &path))
            return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    } else {
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    }

    ForgetClosedHandles();
    const std::wstring key = UpperCase(path);
    KernelHandle lock;
    DWORD error = 0;
    if (databases.count(key) == 0) {
        lock = TakeLock(path, &error);
        if (!lock.Get()) return Fail(error, INVALID_HANDLE_VALUE);
    }

    DatabaseImage image;
    JournalState journal;
    bool inFile = true;
    error = LoadDatabaseFile(path, &image, &journal);
    auto created = createdDatabases.find(key);
    if (error == ERROR_FILE_NOT_FOUND && created != createdDatabases.end()) {
        image = created->second;
        inFile = false;
        error = 0;
    } else if (error == 0 && created != createdDatabases.end()) {
        createdDatabases.erase(created);  // another process wrote it first
    }
    if (error == 0 && propid != 0 &&
        (image.sortOrders.empty() || image.sortOrders[0].propid != propid))
        error = ERROR_INVALID_PARAMETER;
    KernelHandle pipe;
    HANDLE handle = error == 0 ? NewDatabaseHandle(&pipe, &error) : INVALID_HANDLE_VALUE;
    if (handle == INVALID_HANDLE_VALUE) return Fail(error, INVALID_HANDLE_VALUE);

    // Handles of one database share its state; a new open takes the file as it is now.
    std::shared_ptr<Database>& database = databases[key];
    if (!database) {
        database = std::make_shared<Database>();
        database->path = path;
        database->lock = std::move(lock);
    }
    // The file kept open for entries stays only if it is still the one just read.
    if (database->journal.fileId != journal.fileId) database->file.Reset();
    database->image = std::move(image);
    database->inFile = inFile;
    database->refused = false;
    TakeJournal(database.get(), journal);
    OpenDatabase open;
    open.database = database;
    open.flags = dwFlags;
    open.pipe = std::move(pipe);
    open.current = database->image.records.empty() ? 0 : database->image.records[0].oid;
    openDatabases[handle] = std::move(open);
    if (poid) *poid = database->image.oid;
    return handle;
}

CEOID CeCreateDatabaseEx(PCEGUID pguid, CEDBASEINFO* pInfo) {
    StoreGuard guard;
    if (!IsSystemVolume(pguid) || pInfo == nullptr || !(pInfo->dwFlags & CEDB_VALIDNAME))
        return Fail(ERROR_INVALID_PARAMETER, CEOID(0));
    std::wstring fileName;
    if (!FileNameForDatabase(pInfo->szDbaseName, &fileName))
        return Fail(ERROR_INVALID_PARAMETER, CEOID(0));

    DatabaseImage image;
    image.name.assign(pInfo->szDbaseName, wcsnlen(pInfo->szDbaseName, CEDB_MAXDBASENAMELEN));
    image.oid = DatabaseOidForName(image.name);
    if (pInfo->dwFlags & CEDB_VALIDTYPE) image.type = pInfo->dwDbaseType;
    if (pInfo->dwFlags & CEDB_VALIDDBFLAGS) image.flags = pInfo->dwFlags & ~0xFFFFu;
    if (pInfo->dwFlags & CEDB_VALIDSORTSPEC) {
        // One sort order is kept; CeOpenDatabaseEx sorts by it.
        if (pInfo->wNumSortOrder > 1) return Fail(ERROR_INVALID_PARAMETER, CEOID(0));
        for (WORD i = 0; i < pInfo->wNumSortOrder; ++i) {
            WORD type = TypeFromPropID(pInfo->rgSortSpecs[i].propid);
            if (FixedValueSize(type) < 0 || type == CEVT_BLOB)
                return Fail(ERROR_INVALID_PARAMETER, CEOID(0));
            image.sortOrders.push_back(pInfo->rgSortSpecs[i]);
        }
    }
    GetSystemTimeAsFileTime(&image.lastModified);

    StoreDisk& disk = CurrentStoreDisk();
    std::wstring folder = StoreFolder();
    if (folder.empty()) return Fail(ERROR_PATH_NOT_FOUND, CEOID(0));
    bool madeFolder = false;
    if (!disk.MakeFolder(folder, &madeFolder)) return 0;
    if (madeFolder && !disk.FlushFolder(FolderOfPath(folder.substr(0, folder.size() - 1))))
        return 0;
    std::wstring path = folder + fileName;
    // Any file in the database's place, readable or not, is kept.
    if (disk.Attributes(path) != INVALID_FILE_ATTRIBUTES ||
        createdDatabases.count(UpperCase(path)) != 0)
        return Fail(ERROR_DUP_NAME, CEOID(0));
    // The file is written with the first change, so that a database and its first records
    // reach the disk together.
    createdDatabases[UpperCase(path)] = image;
    return image.oid;
}

CEOID CeSeekDatabase(HANDLE hDatabase, DWORD dwSeekType, DWORD dwValue, LPDWORD lpdwIndex) {
    StoreGuard guard;
    OpenDatabase* open = FindOpenDatabase(hDatabase);
    if (!open) return Fail(ERROR_INVALID_HANDLE, CEOID(0));
    const DatabaseImage& image = open->database->image;
    int index;
    switch (dwSeekType) {
    case CEDB_SEEK_CEOID:
        index = IndexOfRecord(image, dwValue);
        break;
    case CEDB_SEEK_BEGINNING:
        index = dwValue < image.records.size() ? static_cast<int>(dwValue) : -1;
        break;
    case CEDB_SEEK_CURRENT: {
        int from = IndexOfRecord(image, open->current);
        LONGLONG to = static_cast<LONGLONG>(from) + static_cast<LONG>(dwValue);
        index = (from < 0 || to < 0 || to >= static_cast<LONGLONG>(image.records.size()))
                    ? -1
                    : static_cast<int>(to);
        break;
    }
    default:
        return Fail(ERROR_INVALID_PARAMETER, CEOID(0));
    }
    if (index < 0) return Fail(ERROR_SEEK, CEOID(0));
    open->current = image.records[index].oid;
    if (lpdwIndex) *lpdwIndex = static_cast<DWORD>(index);
    return open->current;
}

CEOID CeReadRecordProps(HANDLE hDbase, DWORD dwFlags, LPWORD lpcPropID, CEPROPID* rgPropID,
                        LPBYTE* lplpBuffer, LPDWORD lpcbBuffer) {
    StoreGuard guard;
    OpenDatabase* open = FindOpenDatabase(hDbase);
    if (!open) return Fail(ERROR_INVALID_HANDLE, CEOID(0));
    if (lpcPropID == nullptr || lplpBuffer == nullptr || lpcbBuffer == nullptr)
        return Fail(ERROR_INVALID_PARAMETER, CEOID(0));
    const DatabaseImage& image = open->database->image;
    if (open->current == 0) return Fail(ERROR_NO_MORE_ITEMS, CEOID(0));
    int index = IndexOfRecord(image, open->current);
    if (index < 0) return Fail(ERROR_KEY_DELETED, CEOID(0));
    const StoredRecord& record = image.records[index];

    // The properties to hand out, in the order asked for; a missing one is marked.
    std::vector<std::pair<CEPROPID, const StoredProperty*>> wanted;
    if (rgPropID == nullptr) {
        for (const StoredProperty& p : record.properties) wanted.emplace_back(p.id, &p);
    } else {
        for (WORD i = 0; i < *lpcPropID; ++i)
            wanted.emplace_back(rgPropID[i], FindProperty(record, rgPropID[i]));
    }

    // Layout: the CEPROPVAL array, then the texts with terminators, then the blobs.
    size_t size = wanted.size() * sizeof(CEPROPVAL);
    for (const auto& w : wanted)
        if (w.second && TypeFromPropID(w.first) == CEVT_LPWSTR) size += w.second->data.size() + 2;
    for (const auto& w : wanted)
        if (w.second && TypeFromPropID(w.first) == CEVT_BLOB) size += w.second->data.size();
    if (size > 0xFFFFFFFFu) return Fail(ERROR_NOT_ENOUGH_MEMORY, CEOID(0));

    if (*lplpBuffer == nullptr || *lpcbBuffer < size) {
        if (!(dwFlags & CEDB_ALLOWREALLOC)) {
            *lpcbBuffer = static_cast<DWORD>(size);
            return Fail(ERROR_INSUFFICIENT_BUFFER, CEOID(0));
        }
        HLOCAL buffer = *lplpBuffer == nullptr
                            ? LocalAlloc(LMEM_FIXED, size ? size : 1)
                            : LocalReAlloc(*lplpBuffer, size ? size : 1, LMEM_MOVEABLE);
        if (buffer == nullptr) return Fail(ERROR_NOT_ENOUGH_MEMORY, CEOID(0));
        *lplpBuffer = static_cast<LPBYTE>(buffer);
        *lpcbBuffer = static_cast<DWORD>(size);
    }

    BYTE* base = *lplpBuffer;
    CEPROPVAL* values = reinterpret_cast<CEPROPVAL*>(base);
    BYTE* text = base + wanted.size() * sizeof(CEPROPVAL);
    BYTE* blobs = text;
    for (const auto& w : wanted)
        if (w.second && TypeFromPropID(w.first) == CEVT_LPWSTR) blobs += w.second->data.size() + 2;
    bool anyFound = false;
    for (size_t i = 0; i < wanted.size(); ++i) {
        CEPROPVAL& v = values[i];
        memset(&v, 0, sizeof v);
        v.propid = wanted[i].first;
        const StoredProperty* p = wanted[i].second;
        if (!p) {
            v.wFlags = CEDB_PROPNOTFOUND;
            continue;
        }
        anyFound = true;
        WORD type = TypeFromPropID(p->id);
        if (type == CEVT_LPWSTR) {
            memcpy(text, p->data.data(), p->data.size());
            text[p->data.size()] = 0;
            text[p->data.size() + 1] = 0;
            v.val.lpwstr = reinterpret_cast<LPWSTR>(text);
            text += p->data.size() + 2;
        } else if (type == CEVT_BLOB) {
            if (!p->data.empty()) memcpy(blobs, p->data.data(), p->data.size());
            v.val.blob.dwCount = static_cast<DWORD>(p->data.size());
            v.val.blob.lpb = blobs;
            blobs += p->data.size();
        } else {
            memcpy(&v.val, p->data.data(), p->data.size());
        }
    }
    *lpcPropID = static_cast<WORD>(wanted.size());
    if (!anyFound && !wanted.empty()) return Fail(ERROR_NO_DATA, CEOID(0));

    CEOID oid = record.oid;
    if (open->flags & CEDB_AUTOINCREMENT)
        open->current = static_cast<size_t>(index) + 1 < image.records.size()
                            ? image.records[index + 1].oid
                            : 0;
    return oid;
}

CEOID CeWriteRecordProps(HANDLE hDbase, CEOID oidRecord, WORD cPropID, CEPROPVAL* rgPropVal) {
    StoreGuard guard;
    OpenDatabase* open = FindOpenDatabase(hDbase);
    if (!open) return Fail(ERROR_INVALID_HANDLE, CEOID(0));
    if (cPropID == 0 || rgPropVal == nullptr) return Fail(ERROR_INVALID_PARAMETER, CEOID(0));
    Database* database = open->database.get();
    DatabaseImage next = database->image;

    StoredRecord record;
    if (oidRecord == 0) {
        if (next.records.size() >= 0xFFFF || next.nextRecordOid >= kFirstDatabaseOid)
            return Fail(ERROR_DISK_FULL, CEOID(0));
        record.oid = next.nextRecordOid++;
    } else {
        int index = IndexOfRecord(next, oidRecord);
        if (index < 0) return Fail(ERROR_INVALID_PARAMETER, CEOID(0));
        record = std::move(next.records[index]);
        next.records.erase(next.records.begin() + index);
    }
    const CEPROPID sortProperty = next.sortOrders.empty() ? 0 : next.sortOrders[0].propid;
    const StoredProperty* oldKey = FindProperty(record, sortProperty);
    StoredProperty keyBefore;
    if (oldKey) keyBefore = *oldKey;

    JournalEntry entry;
    entry.oid = record.oid;
    entry.changes.resize(cPropID);
    for (WORD i = 0; i < cPropID; ++i) {
        PropertyChange& change = entry.changes[i];
        change.property.id = rgPropVal[i].propid;
        change.remove = (rgPropVal[i].wFlags & CEDB_PROPDELETE) != 0;
        if (!change.remove && !ToStoredProperty(rgPropVal[i], &change.property))
            return Fail(ERROR_INVALID_PARAMETER, CEOID(0));
    }
    if (!ApplyPropertyChanges(entry.changes, &record))
        return Fail(ERROR_INVALID_PARAMETER, CEOID(0));

    // Records of an equal key: one that gets its key by a write of that key alone (a
    // renumbering) goes before the others; a new record, or one written with several
    // properties at once (an edit), goes after them. A record whose key stays keeps its place.
    const StoredProperty* newKey = FindProperty(record, sortProperty);
    if (oidRecord != 0 && SameKey(oldKey ? &keyBefore : nullptr, newKey)) {
        int index = 0;
        for (const StoredRecord& r : database->image.records) {
            if (r.oid == oidRecord) break;
            ++index;
        }
        next.records.insert(next.records.begin() + index, std::move(record));
    } else {
        bool keyAlone = oidRecord != 0 && cPropID == 1 && rgPropVal[0].propid == sortProperty;
        PlaceRecord(&next, std::move(record), keyAlone);
    }

    const CEOID oid = entry.oid;
    entry.index = static_cast<DWORD>(IndexOfRecord(next, oid));
    DWORD error = Commit(database, std::move(entry), std::move(next));
    if (error != 0) return Fail(error, CEOID(0));
    return oid;
}

BOOL CeDeleteRecord(HANDLE hDatabase, CEOID oidRecord) {
    StoreGuard guard;
    OpenDatabase* open = FindOpenDatabase(hDatabase);
    if (!open) return Fail(ERROR_INVALID_HANDLE, FALSE);
    Database* database = open->database.get();
    int index = IndexOfRecord(database->image, oidRecord);
    if (index < 0) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    DatabaseImage next = database->image;
    next.records.erase(next.records.begin() + index);
    JournalEntry entry;
    entry.kind = JournalEntry::kDelete;
    entry.oid = oidRecord;
    DWORD error = Commit(database, std::move(entry), std::move(next));
    if (error != 0) return Fail(error, FALSE);
    return TRUE;
}

BOOL CeOidGetInfoEx(PCEGUID pguid, CEOID oid, CEOIDINFO* oidInfo) {
    StoreGuard guard;
    if (!IsSystemVolume(pguid) || oidInfo == nullptr || oid == 0)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    DatabaseImage loaded;
    JournalState loadedJournal;
    const DatabaseImage* image = nullptr;
    DWORD fileSize = 0;
    if (Database* database = FindLoadedDatabase(oid)) {
        image = &database->image;
        fileSize = database->journal.fileSize;
    }
    std::wstring path;
    if (!image) image = FindCreatedDatabase(oid, &path);
    if (!image && FindDatabasePath(oid, &path) &&
        LoadDatabaseFile(path, &loaded, &loadedJournal) == 0) {
        image = &loaded;
        fileSize = loadedJournal.fileSize;
    }
    if (!image) return Fail(ERROR_INVALID_PARAMETER, FALSE);

    memset(oidInfo, 0, sizeof *oidInfo);
    oidInfo->wObjType = OBJTYPE_DATABASE;
    CEDBASEINFO& info = oidInfo->infDatabase;
    info.dwFlags = CEDB_VALIDNAME | CEDB_VALIDTYPE | CEDB_VALIDSORTSPEC | CEDB_VALIDMODTIME |
                   CEDB_VALIDDBFLAGS | image->flags;
    memcpy(info.szDbaseName, image->name.c_str(), (image->name.size() + 1) * sizeof(WCHAR));
    info.dwDbaseType = image->type;
    info.wNumRecords = static_cast<WORD>(image->records.size());
    info.wNumSortOrder = static_cast<WORD>(image->sortOrders.size());
    info.dwSize = fileSize;
    info.ftLastModified = image->lastModified;
    for (size_t i = 0; i < image->sortOrders.size(); ++i)
        info.rgSortSpecs[i] = image->sortOrders[i];
    return TRUE;
}
