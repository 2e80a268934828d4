// setup.exe killed at every point of a run over an earlier installation: the next start takes
// the run back, and the desktop is then byte for byte as it was before, or the whole new
// installation. Each kill point is a place where the journal's hook ends the process (after
// each record written, each file kept aside, each action done); random moments are kills from
// outside. Without TALLOMAT_KILL_SWEEP=full a bounded sample of the points runs.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ceutil_store.h"
#include "desktop_install.h"
#include "install_journal.h"
#include "install_test_support.h"
#include "test_support.h"

namespace {

const char* const kProducts[] = {"Tallomat", "Tallomat Skins"};

// The sample package with a synchronisation object for the program and the extras in a
// sub-folder, so that a run makes, replaces and writes every kind of thing the journal keeps.
const char kInstallIni[] =
    "[Installer]\r\nWindowTitle=Tallomat\r\nProductTitle=Tallomat\r\nInstallDir=Tallomat\r\n"
    "DisplayVersion=1.0\r\nPublisher=Quillon Software\r\n"
    "[Component1]\r\nProductName=Tallomat\r\nFileRoot=Tallomat\r\nSyncObj=Tally Sync\r\n"
    "[Component2]\r\nProductName=Tallomat Skins\r\nFileRoot=TallomatMedia\r\n"
    "InstallSubDir=Media\r\n";

std::string Hex(const void* data, size_t size) {
    std::string text;
    char pair[3];
    for (size_t i = 0; i < size; ++i) {
        snprintf(pair, sizeof(pair), "%02x", static_cast<const unsigned char*>(data)[i]);
        text += pair;
    }
    return text;
}

// Every value under the key and its sub-keys, one line each: path, name, type, data.
void DumpKey(HKEY root, const std::string& path, std::string& out) {
    HKEY key;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    for (DWORD index = 0;; ++index) {
        char name[512];
        BYTE data[4096];
        DWORD nameSize = sizeof(name);
        DWORD dataSize = sizeof(data);
        DWORD type = 0;
        if (RegEnumValueA(key, index, name, &nameSize, nullptr, &type, data, &dataSize) !=
            ERROR_SUCCESS) {
            break;
        }
        out +=
            path + " | " + name + " | " + std::to_string(type) + " | " + Hex(data, dataSize) + "\n";
    }
    std::vector<std::string> children;
    for (DWORD index = 0;; ++index) {
        char name[512];
        DWORD nameSize = sizeof(name);
        if (RegEnumKeyExA(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        children.push_back(name);
    }
    RegCloseKey(key);
    for (const auto& child : children) DumpKey(root, path + "\\" + child, out);
}

class KillTest : public ::testing::Test {
protected:
    KillTest() {
        CreateDirectoryA(ActiveSync().c_str(), nullptr);
        CopyFileA((StandInsFolder() + "\\CEAppMgr.exe").c_str(), AppManager().c_str(), FALSE);
        SetAppManagerPath(AppManager());
        RecordAppManagerTo(folders_.Root() + "\\record.txt");
        // The package: the built sample's files, this Install.ini, and the CEUTIL stand-in
        // beside setup.exe, where it and the next start find it.
        const std::string sample = BuildFolder() + "\\package";
        for (const char* name : {"setup.exe", "Unsetup.exe", "Tallomat.arm.cab", "Tallomat.ini",
                                 "TallomatMedia.arm.cab", "TallomatMedia.ini"}) {
            CopyFileA((sample + "\\" + name).c_str(), (Package() + "\\" + name).c_str(), FALSE);
        }
        CopyFileA((StandInsFolder() + "\\CEUTIL.dll").c_str(), (Package() + "\\CEUTIL.dll").c_str(),
                  FALSE);
        folders_.Write("Install.ini", kInstallIni);
    }
    ~KillTest() override {
        // A child that setup was making when it was killed may never have started properly;
        // it would hold on to this program's output.
        TerminateJobObject(job_, 1);
        CloseHandle(job_);
        Clean();
        RecordAppManagerTo("");
        SetEnvironmentVariableA(kKillPointVariable, nullptr);
    }

    std::string ActiveSync() const { return folders_.Root() + "\\ActiveSync"; }
    std::string AppManager() const { return ActiveSync() + "\\CEAppMgr.exe"; }
    std::string Folder() const { return ActiveSync() + "\\Tallomat"; }
    std::string Package() const { return folders_.Package(); }

    void Clean() {
        for (const auto& entry : ListTree(Folder())) {
            SetFileAttributesA((Folder() + "\\" + entry).c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        DeleteTree(Folder());
        for (const char* product : kProducts) RemoveUninstallKey(product);
        ClearCeUtilStore();
        char journal[MAX_PATH];
        if (JournalFolder(journal)) DeleteTree(journal);
    }

    static void DeleteTree(const std::string& folder) {
        std::vector<std::string> entries = ListTree(folder);
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            const std::string path = folder + "\\" + *entry;
            if (path.back() == '\\') {
                RemoveDirectoryA(path.substr(0, path.size() - 1).c_str());
            } else {
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        }
        RemoveDirectoryA(folder.c_str());
    }

    // An earlier installation of the program (the extras were never installed): older files,
    // one read-only, a file of the user's own, its key with values of its own, and a
    // partnership that had a store for the object.
    void MakeEarlierInstallation() {
        Clean();
        CreateDirectoryA(Folder().c_str(), nullptr);
        folders_.Write("..\\ActiveSync\\Tallomat\\Tallomat.arm.cab", "earlier cabinet");
        folders_.Write("..\\ActiveSync\\Tallomat\\Tallomat.ini", "earlier ini");
        folders_.Write("..\\ActiveSync\\Tallomat\\Unsetup.exe", "earlier uninstaller");
        folders_.Write("..\\ActiveSync\\Tallomat\\notes.txt", "the user's");
        SetFileAttributesA((Folder() + "\\Tallomat.ini").c_str(), FILE_ATTRIBUTE_READONLY);
        HKEY key;
        const std::string path = std::string(kUninstallKey) + "\\Tallomat";
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &key, nullptr));
        const std::string location = Folder();
        const std::string command = "\"" + Folder() + "\\Unsetup.exe\" Tallomat";
        for (const auto& value : std::vector<std::pair<const char*, std::string>>{
                 {"DisplayName", "Tallomat 0.9"},
                 {"UninstallString", command},
                 {"InstallLocation", location},
                 {"FileRoot", "Tallomat"},
                 {"DisplayVersion", "0.9"},
                 {"Comments", "kept by the earlier version"}}) {
            RegSetValueExA(key, value.first, 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(value.second.c_str()),
                           static_cast<DWORD>(value.second.size() + 1));
        }
        const DWORD size = 7;
        RegSetValueExA(key, "EstimatedSize", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&size),
                       sizeof(size));
        RegCloseKey(key);
        SetPartnerships({0xA001, 0xA002});
        SetCeUtilString("Root3\\0000A001", "Name", "Pocket PC");
        SetCeUtilString("Root3\\0000A002\\Services\\Synchronization\\Objects\\Tally Sync", "Store",
                        "Earlier Store");
    }

    // What a user has on the desktop: the files in the install folder with their
    // contents and read-only attribute, both Uninstall keys, the App Paths key, the CEUTIL
    // stand-in's settings (values; the empty keys that opening an object makes are not
    // compared) and whether setup's journal folder is there.
    std::string Snapshot() const {
        std::string out;
        for (const auto& entry : ListTree(Folder())) {
            const std::string path = Folder() + "\\" + entry;
            out += entry;
            if (entry.back() != '\\') {
                const DWORD attributes = GetFileAttributesA(path.c_str());
                out += (attributes & FILE_ATTRIBUTE_READONLY) ? " (read-only) " : " ";
                out += Hex(ReadWholeFile(path).data(), ReadWholeFile(path).size());
            }
            out += "\n";
        }
        for (const char* product : kProducts) {
            DumpKey(HKEY_LOCAL_MACHINE, std::string(kUninstallKey) + "\\" + product, out);
        }
        DumpKey(HKEY_LOCAL_MACHINE,
                "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CEAppMgr.exe", out);
        DumpKey(HKEY_CURRENT_USER, kCeUtilStoreKey, out);
        char journal[MAX_PATH];
        if (JournalFolder(journal) && Exists(journal)) {
            out += "journal folder:";
            for (const auto& entry : ListTree(journal)) out += " " + entry;
            out += "\n";
        }
        return out;
    }

    // setup.exe, in the job that its children join.
    std::unique_ptr<Process> StartSetup() {
        const std::string setup = Package() + "\\setup.exe";
        auto process = std::make_unique<Process>(setup, "\"" + setup + "\"", Package());
        AssignProcessToJobObject(job_, process->Handle());
        return process;
    }

    // Goes through the pages up to Finish; presses it unless told not to.
    bool ThroughThePages(Process& setup, bool finish = true) {
        for (const char* page : {"Welcome to Setup", "Software License Agreement",
                                 "Choose Destination Directory", "Select Components"}) {
            if (!setup.Press(page, IDOK)) return false;
        }
        if (!finish) return WaitForDialogOf(setup.Id(), "Finish Setup") != nullptr;
        return setup.Press("Finish Setup", IDOK);
    }

    // Starts setup again: it takes the killed run back (saying so when there was a journal)
    // before its wizard, which is then cancelled. True when it said so.
    bool StartAgainAndCancel() {
        auto setup = StartSetup();
        EXPECT_TRUE(setup->Started());
        bool said = false;
        const DWORD start = GetTickCount();
        for (;;) {
            if (HWND box = WaitForDialogOf(setup->Id(), "Error", 0)) {
                EXPECT_EQ(kKilledRunTakenBack, MessageBoxText(box));
                said = setup->Press("Error", IDOK);
            }
            if (HWND welcome = WaitForDialogOf(setup->Id(), "Welcome to Setup", 0)) {
                // The page stays behind the confirmation that Cancel opens.
                PostMessageA(welcome, WM_COMMAND, IDCANCEL, 0);
                break;
            }
            if (GetTickCount() - start > 20000) {
                ADD_FAILURE() << "the wizard did not come";
                return said;
            }
            Sleep(20);
        }
        EXPECT_TRUE(setup->Press("Exit Setup", IDCANCEL));
        EXPECT_EQ(0, setup->ExitCode());
        return said;
    }

    // The earlier installation's snapshot; then the whole new installation's, from a run that
    // is not killed.
    void BeforeAndAfter(std::string& before, std::string& after) {
        MakeEarlierInstallation();
        before = Snapshot();
        auto setup = StartSetup();
        ASSERT_TRUE(ThroughThePages(*setup));
        ASSERT_EQ(0, setup->ExitCode());
        after = Snapshot();
        ASSERT_NE(before, after);
        EXPECT_EQ(std::string::npos, after.find("journal folder"));
    }

    // Runs setup with the hook set to point; true when the run reached it (and was killed).
    bool KilledAt(int point) {
        SetEnvironmentVariableA(kKillPointVariable, std::to_string(point).c_str());
        auto setup = StartSetup();
        SetEnvironmentVariableA(kKillPointVariable, nullptr);
        EXPECT_TRUE(ThroughThePages(*setup));
        const long code = setup->ExitCode();
        EXPECT_TRUE(code == 0 || code == static_cast<long>(kKilledExitCode)) << code;
        return code == static_cast<long>(kKilledExitCode);
    }

    PackageFolders folders_;
    HANDLE job_ = CreateJobObjectA(nullptr, nullptr);
};

bool FullSweep() {
    char value[16];
    DWORD length = GetEnvironmentVariableA("TALLOMAT_KILL_SWEEP", value, sizeof(value));
    return length > 0 && length < sizeof(value) && strcmp(value, "full") == 0;
}

TEST_F(KillTest, EveryKillPointLeavesTheEarlierOrTheWholeNewInstallation) {
    const DWORD began = GetTickCount();
    std::string before;
    std::string after;
    BeforeAndAfter(before, after);
    if (HasFatalFailure()) return;

    int last = 0;
    const bool full = FullSweep();
    // A bounded sample: the first point, points spread over the run, and the last ones.
    const std::vector<int> sample = {1, 6, 12, 19, 27};
    int compared = 0;
    for (int point = 1;; ++point) {
        if (!full && std::find(sample.begin(), sample.end(), point) == sample.end()) {
            if (point > sample.back()) break;
            continue;
        }
        SCOPED_TRACE("kill point " + std::to_string(point));
        MakeEarlierInstallation();
        if (!KilledAt(point)) {
            EXPECT_EQ(after, Snapshot()) << "a run that was not killed";
            last = point - 1;
            break;
        }
        const bool said = StartAgainAndCancel();
        const std::string state = Snapshot();
        EXPECT_TRUE(state == before || state == after) << state;
        if (said) {
            EXPECT_EQ(before, state);
        }
        ++compared;
    }
    printf("kill points compared: %d%s, %.1f s\n", compared,
           full ? (" of " + std::to_string(last)).c_str() : " (sample)",
           (GetTickCount() - began) / 1000.0);
    if (full) {
        EXPECT_GT(last, 20);
    }
}

TEST_F(KillTest, KilledFromOutsideAtRandomMomentsTheNextStartTakesItBack) {
    std::mt19937 random(std::random_device{}());
    std::string before;
    std::string after;
    BeforeAndAfter(before, after);
    if (HasFatalFailure()) return;
    const int moments = FullSweep() ? 20 : 3;
    for (int i = 0; i < moments; ++i) {
        const int delay = std::uniform_int_distribution<int>(0, 120)(random);
        SCOPED_TRACE("killed " + std::to_string(delay) + " ms after Finish");
        MakeEarlierInstallation();
        auto setup = StartSetup();
        ASSERT_TRUE(ThroughThePages(*setup, false));
        HWND finish = WaitForDialogOf(setup->Id(), "Finish Setup");
        PostMessageA(finish, WM_COMMAND, IDOK, 0);
        Sleep(delay);
        TerminateProcess(setup->Handle(), 1);
        WaitForSingleObject(setup->Handle(), 10000);
        // What it was starting when it was killed goes with it.
        TerminateJobObject(job_, 1);
        const bool said = StartAgainAndCancel();
        const std::string state = Snapshot();
        EXPECT_TRUE(state == before || state == after) << state;
        if (said) {
            EXPECT_EQ(before, state);
        }
    }
}

}  // namespace
