// The install journal: before each desktop action of a run, a record that is enough to take the
// action back is written to a file and flushed. A run that fails is taken back from it, newest
// record first; so is a run that was killed, at the next start of setup or Unsetup.exe.
//
// The journal lives in the common application data folder, "Pocket PC Setup\Install.jnl", one
// record a line:
//   folder <path>                      a folder made
//   file <path>                        a file copied where none was
//   replace <path>|<kept>              a file replaced; the old file was copied to <kept> first
//   key <path> <0|1> [<name>:<type>:<data> ...]
//                                      an HKEY_LOCAL_MACHINE key made (0) or changed (1); its old
//                                      values (path, names and data in hex)
//   sync <root> <profile> <path> <store> <disabled>
//                                      a synchronisation object's settings written; the old
//                                      "Store" (hex, or "-" when absent) and "Disabled" ("-")
// A line without its line end was being written when the run stopped: its action never began.
// Kept files lie beside the journal. Deleting the journal file is the commit.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

extern const char kJournalNotStarted[];
extern const char kKilledRunTakenBack[];
extern const char kKilledRunNotTakenBack[];
extern const char kOtherRunActive[];

// Set to a number n, a run ends its process at the n-th point where a kill can fall (each
// record written, each action done): the kill test's hook.
extern const char kKillPointVariable[];
constexpr UINT kKilledExitCode = 0x4B1;

class InstallJournal {
public:
    InstallJournal() = default;
    InstallJournal(const InstallJournal&) = delete;
    InstallJournal& operator=(const InstallJournal&) = delete;
    // Closes the journal; an open journal stays on disk for the next start to take back.
    ~InstallJournal();

    // Opens a new, empty journal; false when one exists already or it cannot be written.
    bool Begin();
    bool Active() const { return file_ != INVALID_HANDLE_VALUE; }

    // Makes one folder whose parent exists; true when it exists as a folder afterwards.
    bool MakeFolder(const char* folder);
    // Copies source to destination, replacing a file of that name; the copy gets normal
    // attributes.
    bool CopyFileTo(const char* source, const char* destination);
    // Records the key's present state; the caller then makes or changes it.
    bool BeforeKeyChange(const char* keyPath);
    // Records a synchronisation object's "Store" and "Disabled" settings before they are written.
    // root 3 is opened with the profile number, and path below it.
    bool BeforeSyncChange(UINT root, DWORD profile, const char* path, bool hasStore,
                          const char* store, bool hasDisabled, DWORD disabled);

    // The run is whole: the journal and the kept files go.
    void Commit();
    // Takes back every recorded action, newest first; true when all came back. The journal goes
    // when they did and stays (closed) when not.
    bool RollBack();

    // Takes over a killed run's open journal file and its records.
    void Adopt(HANDLE file, std::vector<std::string> records) {
        file_ = file;
        records_ = std::move(records);
    }

    // A point where the kill test's hook may end the process.
    static void KillPoint();

private:
    bool Append(const std::string& record);

    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::vector<std::string> records_;
};

enum class Recovery {
    kNothing,  // no journal was left
    kTakenBack,  // a killed run's journal was found and everything taken back
    kIncomplete,  // a killed run's journal was found, but not everything came back
    kBusy,  // another run holds its journal
};

// Finds a journal that a killed run left and takes it back.
Recovery RecoverKilledRun();

// Recovers and says what happened in a message box with this caption (none: the system's);
// true when a run may go on.
bool RecoverAndReport(HWND owner, const char* caption);

// The journal's folder and file; false when they cannot be found.
bool JournalFolder(char (&folder)[MAX_PATH]);
bool JournalPath(char (&path)[MAX_PATH]);
