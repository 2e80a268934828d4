// Helpers for the tests of the desktop installation: a package folder beside a desktop folder,
// the Uninstall key, the stand-ins of the Application Manager and CEUTIL.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "test_support.h"

// A temporary folder holding "pkg" (made current: the package folder) and "desktop" (where
// components are installed); both go at the end.
class PackageFolders {
public:
    PackageFolders();
    std::string Package() const { return temp_.Path() + "\\pkg"; }
    std::string Desktop() const { return temp_.Path() + "\\desktop"; }
    std::string Root() const { return temp_.Path(); }
    // Writes a file of the package (name relative to the package folder).
    void Write(const std::string& name, const std::string& contents) const;

private:
    TempFolder temp_;
};

// The names in a folder, sorted, without "." and ".."; sub-folders end with a backslash.
std::vector<std::string> ListFolder(const std::string& folder);
// Every file and folder under folder, relative to it, sorted; empty when it does not exist.
std::vector<std::string> ListTree(const std::string& folder);
std::string ReadWholeFile(const std::string& path);
bool Exists(const std::string& path);

// The string values of a component's Uninstall key by name ("dword:<n>" for a number); empty
// when the key does not exist.
std::map<std::string, std::string> UninstallValues(const std::string& productName);
bool UninstallKeyExists(const std::string& productName);
void RemoveUninstallKey(const std::string& productName);

// build/stand-ins, where the stand-ins of CEAppMgr.exe and CEUTIL.dll are built.
std::string StandInsFolder();
enum class CeUtil { kStandIn, kWithoutEnumProfiles, kAbsent };
// Which CEUTIL LoadLibrary finds: the stand-in, the stand-in lacking one function, or none.
void UseCeUtil(CeUtil which);
// The stand-in's settings: cleared, a partnership list, and a value read back.
void ClearCeUtilStore();
void SetPartnerships(const std::vector<DWORD>& profiles);
// A value under the stand-in's key path (below its root key); "" / -1 when absent.
std::string CeUtilString(const std::string& keyPath, const std::string& name);
long long CeUtilDword(const std::string& keyPath, const std::string& name);
bool CeUtilKeyExists(const std::string& keyPath);
void SetCeUtilString(const std::string& keyPath, const std::string& name, const std::string& value);

// Sets the variable that makes the Application Manager stand-in write its command line to file.
void RecordAppManagerTo(const std::string& file);
// Waits (bounded) for the stand-in's record; empty when none came.
std::string WaitForRecord(const std::string& file, DWORD timeoutMs = 10000);

// The build folder (the parent of the test programs' folder).
std::string BuildFolder();

// The visible, enabled dialog of the process with this caption; waits for it (bounded; a
// timeout of 0 looks once).
HWND WaitForDialogOf(DWORD processId, const char* caption, DWORD timeoutMs = 20000);
// Waits (bounded) until nothing is at path any more.
bool WaitUntilGone(const std::string& path, DWORD timeoutMs = 20000);

// A program started on its own; ended when the object goes, if it still runs.
class Process {
public:
    Process(const std::string& program, std::string commandLine, const std::string& folder);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Started() const { return started_; }
    DWORD Id() const { return info_.dwProcessId; }
    HANDLE Handle() const { return info_.hProcess; }
    // Presses button on the process's dialog with this caption and waits until the dialog has
    // gone; false when none came.
    bool Press(const char* caption, int button, std::string* text = nullptr);
    // The exit code, after waiting (bounded) for the end; -1 when it did not end.
    long ExitCode();

private:
    PROCESS_INFORMATION info_ = {};
    bool started_ = false;
};
