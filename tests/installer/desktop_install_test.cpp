// The steps of the desktop installation, its removal and the hand-off to the device, each on
// its own: folders, package files, the Uninstall key, the Application Manager's command line
// and start, and the synchronisation object through CEUTIL.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "app_manager.h"
#include "desktop_install.h"
#include "install_description.h"
#include "install_journal.h"
#include "install_test_support.h"
#include "removal.h"
#include "sync_object.h"
#include "test_support.h"

namespace {

using Values = std::map<std::string, std::string>;
using Names = std::vector<std::string>;

// Zero-fills the record first, so every char field that is not set stays empty. productDesc is the
// name plus " for Pocket PC"; the registry test shows it stored as DisplayName. The record is
// selected by default.
ComponentRecord Component(const std::string& productName, const std::string& fileRoot,
                          const std::string& targetFolder) {
    ComponentRecord record = {};
    strcpy(record.productName, productName.c_str());
    strcpy(record.productDesc, (productName + " for Pocket PC").c_str());
    strcpy(record.displayName, productName.c_str());
    strcpy(record.fileRoot, fileRoot.c_str());
    strcpy(record.targetFolder, targetFolder.c_str());
    record.numBytes = 1;
    record.selected = TRUE;
    return record;
}

// AllStepsDone checks that every expected message was shown. Each failure the driver recorded
// becomes a test failure.
void ExpectNoFailures(const DialogDriver& driver) {
    EXPECT_TRUE(driver.AllStepsDone());
    for (const auto& failure : driver.Failures()) ADD_FAILURE() << failure;
}

// Runs step with a driver that expects exactly these messages (none when empty).
template <typename Step>
auto WithMessages(const std::vector<std::string>& messages, Step step) {
    // The driver exists for the whole of step and is checked only after step returns, so any
    // message shown during the step is matched against the list in order.
    std::vector<DriverStep> steps;
    for (const auto& message : messages) steps.push_back(ExpectMessage(message));
    DialogDriver driver(steps);
    auto result = step();
    ExpectNoFailures(driver);
    return result;
}

// A journal for one test: what the steps did stays unless the test rolls it back.
class TestJournal : public InstallJournal {
public:
    // Begins on construction and commits on destruction, so what a test did stays. Tests that need
    // rollback use InstallJournal directly.
    TestJournal() { EXPECT_TRUE(Begin()); }
    ~TestJournal() { Commit(); }
};

TEST(InstallJournal, OneRunAtATimeAndAKilledRunTakenBackUpToItsLastWholeRecord) {
    PackageFolders folders;
    {
        // While this journal runs, recovery reports kBusy and a second Begin fails: only one run
        // at a time.
        TestJournal running;
        EXPECT_EQ(Recovery::kBusy, RecoverKilledRun());
        InstallJournal second;
        EXPECT_FALSE(second.Begin());
    }
    // A journal as a killed run leaves it: a folder made, a file copied into it, and a record
    // cut off while it was written, whose action therefore never began.
    const std::string made = folders.Desktop() + "\\Made";
    CreateDirectoryA(made.c_str(), nullptr);
    // Relative names are written under the package folder, so "..\desktop\..." lands in the
    // sibling desktop folder.
    folders.Write("..\\desktop\\Made\\new.ini", "new");
    folders.Write("..\\desktop\\old.ini", "the user's");
    char folder[MAX_PATH];
    char path[MAX_PATH];
    // The ASSERT stops the test if either path cannot be had.
    ASSERT_TRUE(JournalFolder(folder) && JournalPath(path));
    CreateDirectoryA(folder, nullptr);
    // Three records. The last has no closing newline, so it counts as cut off: its old.ini must be
    // left as the user had it, while the folder and new.ini are taken back.
    const std::string journal = "folder " + made + "\n" + "file " + made + "\\new.ini\n" + "file " +
                                folders.Desktop() + "\\old.ini";
    // CREATE_NEW fails if a journal file still exists, so the committed run above must have left
    // none.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, journal.data(), static_cast<DWORD>(journal.size()), &written, nullptr);
    CloseHandle(file);

    // The folder and its copied file are removed, old.ini keeps its text, and the journal folder
    // goes too. A second recovery then finds nothing.
    EXPECT_EQ(Recovery::kTakenBack, RecoverKilledRun());
    EXPECT_FALSE(Exists(made));
    EXPECT_EQ("the user's", ReadWholeFile(folders.Desktop() + "\\old.ini"));
    EXPECT_FALSE(Exists(folder));
    EXPECT_EQ(Recovery::kNothing, RecoverKilledRun());
}

// Write("file.txt") and Package() + "\\file.txt" name the same file, so the current folder is the
// package folder.
TEST(CreateFolderTree, MakesMissingLevelsAndRefusesFiles) {
    PackageFolders folders;
    TestJournal journal;
    const std::string desktop = folders.Desktop();
    folders.Write("file.txt", "x");
    const struct {
        const char* name;
        std::string path;
        bool result;
    } cases[] = {
        {"existing", desktop, true},
        {"three levels", desktop + "\\One\\Two\\Three", true},
        {"trailing backslash", desktop + "\\Four\\", true},
        {"names a file", folders.Package() + "\\file.txt", false},
        {"below a file", folders.Package() + "\\file.txt\\Sub", false},
        {"relative without backslash", "NotThere", false},
        {"empty", "", false},
    };
    // A trailing backslash is accepted. A path that is a file, or lies below one, is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, CreateFolderTree(c.path.c_str(), journal));
        if (c.result) {
            // Success must leave a real directory at the path.
            EXPECT_TRUE(GetFileAttributesA(c.path.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
        }
    }
    // The refused relative name must not have been made in the current folder either.
    EXPECT_FALSE(Exists(folders.Package() + "\\NotThere"));
}

// The package holds the component's .cab, .ini and .ico files, the uninstaller, and Other.ini,
// which belongs to no component here.
TEST(CopyPackageFiles, CopiesTheUninstallerAndThePresentFilesReplacingOlderOnes) {
    PackageFolders folders;
    folders.Write("Unsetup.exe", "uninstaller");
    folders.Write("Tally.arm.cab", "arm");
    folders.Write("Tally.cef.cab", "cef");
    folders.Write("Tally.ini", "ini");
    folders.Write("Tally.ico", "ico");
    folders.Write("Other.ini", "not this component's");
    const std::string target = folders.Desktop() + "\\Tally";
    // An earlier installation, with a file of the user's own.
    CreateDirectoryA(target.c_str(), nullptr);
    // Files of an earlier installation: the two old ones must be replaced, and the user's
    // notes.txt must stay.
    folders.Write("..\\desktop\\Tally\\Tally.ini", "old ini");
    folders.Write("..\\desktop\\Tally\\Unsetup.exe", "old uninstaller");
    folders.Write("..\\desktop\\Tally\\notes.txt", "mine");

    ComponentRecord record = Component("Tally", "Tally", target);
    TestJournal journal;
    // An empty message list means any message shown is a failure; the window is null.
    EXPECT_TRUE(WithMessages({}, [&] { return CopyPackageFiles(record, nullptr, journal); }));
    // ListFolder gives sorted names: Other.ini was not copied and notes.txt was kept.
    EXPECT_EQ((Names{"Tally.arm.cab", "Tally.cef.cab", "Tally.ico", "Tally.ini", "Unsetup.exe",
                     "notes.txt"}),
              ListFolder(target));
    EXPECT_EQ("uninstaller", ReadWholeFile(target + "\\Unsetup.exe"));
    EXPECT_EQ("ini", ReadWholeFile(target + "\\Tally.ini"));
    EXPECT_EQ("cef", ReadWholeFile(target + "\\Tally.cef.cab"));
    EXPECT_EQ("mine", ReadWholeFile(target + "\\notes.txt"));
}

TEST(CopyPackageFiles, FailuresShowTheirMessage) {
    PackageFolders folders;
    TestJournal journal;
    // A plain file in the package folder, used below as a target that cannot be a folder.
    folders.Write("blocker", "a file where a folder should be");
    const std::string desktop = folders.Desktop();
    const std::string package = folders.Package();
    const struct {
        const char* name;
        bool uninstaller;
        std::string target;
        const char* message;  // nullptr: succeeds
        Names left;  // in the target folder afterwards
    } cases[] = {
        {"only the uninstaller", true, desktop + "\\A\\B\\C", nullptr, {"Unsetup.exe"}},
        {"no uninstaller", false, desktop + "\\D", kCannotCopyFiles, {}},
        {"empty target", true, "", kNoInstallDirectory, {}},
        {"target names a file", true, folders.Package() + "\\blocker", kCannotCopyFiles, {}},
        {"the package's own folder", true, package, kCannotCopyFiles, {"Unsetup.exe", "blocker"}},
        {"the package's own folder, spelt otherwise",
         true,
         desktop + "\\..\\PKG\\.",
         kCannotCopyFiles,
         {"Unsetup.exe", "blocker"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A relative name in the package folder: each case starts without the uninstaller unless
        // it writes one.
        DeleteFileA("Unsetup.exe");
        if (c.uninstaller) folders.Write("Unsetup.exe", "uninstaller");
        ComponentRecord record = Component("Tally", "Tally", c.target);
        std::vector<std::string> messages;
        if (c.message) messages.push_back(c.message);
        EXPECT_EQ(c.message == nullptr, WithMessages(messages, [&] {
                      return CopyPackageFiles(record, nullptr, journal);
                  }));
        // An empty target is skipped, since there is no folder to list.
        if (!c.target.empty()) {
            EXPECT_EQ(c.left, ListFolder(c.target));
        }
    }
    // No refused copy may touch the package's own files.
    EXPECT_EQ("a file where a folder should be", ReadWholeFile("blocker"));
    EXPECT_EQ("uninstaller", ReadWholeFile("Unsetup.exe"));
}

TEST(CopyPackageFiles, ARelativeFolderWithParentPartsIsMadeAbsoluteAndCanonical) {
    PackageFolders folders;
    TestJournal journal;
    folders.Write("Unsetup.exe", "uninstaller");
    // A target with "..", a forward slash, "." and a trailing backslash is resolved from the
    // package folder. Its canonical form, Desktop() + "\Apps\Tally", is written back into the
    // record.
    ComponentRecord record = Component("Tally", "Tally", "..\\desktop/Apps\\.\\Tally\\");
    EXPECT_TRUE(WithMessages({}, [&] { return CopyPackageFiles(record, nullptr, journal); }));
    const std::string target = folders.Desktop() + "\\Apps\\Tally";
    EXPECT_STREQ(target.c_str(), record.targetFolder);
    EXPECT_EQ((Names{"Unsetup.exe"}), ListFolder(target));
}

TEST(CopyPackageFiles, CopiesFromReadOnlyMediaAreNormalFiles) {
    PackageFolders folders;
    TestJournal journal;
    folders.Write("Unsetup.exe", "uninstaller");
    folders.Write("Tally.ini", "ini");
    SetFileAttributesA("Unsetup.exe", FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA("Tally.ini", FILE_ATTRIBUTE_READONLY);
    const std::string target = folders.Desktop() + "\\Tally";
    // An earlier read-only copy is replaced all the same.
    CreateDirectoryA(target.c_str(), nullptr);
    folders.Write("..\\desktop\\Tally\\Tally.ini", "old");
    SetFileAttributesA((target + "\\Tally.ini").c_str(), FILE_ATTRIBUTE_READONLY);
    ComponentRecord record = Component("Tally", "Tally", target);
    EXPECT_TRUE(WithMessages({}, [&] { return CopyPackageFiles(record, nullptr, journal); }));
    for (const char* name : {"Unsetup.exe", "Tally.ini"}) {
        const std::string path = target + "\\" + name;
        // The read-only flag is cleared on each copy, and DeleteFileA, which fails on read-only
        // files, confirms it.
        EXPECT_EQ(0u, GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY) << name;
        EXPECT_TRUE(DeleteFileA(path.c_str())) << name;
    }
    for (const char* name : {"Unsetup.exe", "Tally.ini"}) {
        // Clears the flag on the package's files so they can be deleted afterwards.
        SetFileAttributesA(name, FILE_ATTRIBUTE_NORMAL);
    }
}

TEST(RegisterUninstall, WritesTheFourValuesAndKeepsOthers) {
    const std::string name = "Tally Counter Deluxe";
    // Removes any key left over from an earlier run.
    RemoveUninstallKey(name);
    {
        // An earlier installation: its values are rewritten, a value of its own stays.
        HKEY key;
        std::string path = std::string(kUninstallKey) + "\\" + name;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &key, nullptr));
        // The size 2 counts the "Q" and its terminator. "Old" below takes 4 bytes for the same
        // reason.
        RegSetValueExA(key, "Publisher", 0, REG_SZ, reinterpret_cast<const BYTE*>("Q"), 2);
        RegSetValueExA(key, "FileRoot", 0, REG_SZ, reinterpret_cast<const BYTE*>("Old"), 4);
        RegCloseKey(key);
    }
    ComponentRecord record = Component(name, "Tally", "C:\\Program Files\\AS\\Tally");
    TestJournal journal;
    // Publisher keeps "Q" because the record's publisher is empty. FileRoot is rewritten, and
    // UninstallString is the quoted uninstaller path followed by the unquoted product name.
    EXPECT_TRUE(WithMessages({}, [&] { return RegisterUninstall(record, nullptr, journal); }));
    // The stored sizes count the terminators (UninstallValues checks them).
    EXPECT_EQ((Values{
                  {"Publisher", "Q"},
                  {"FileRoot", "Tally"},
                  {"DisplayName", "Tally Counter Deluxe for Pocket PC"},
                  {"UninstallString",
                   "\"C:\\Program Files\\AS\\Tally\\Unsetup.exe\" Tally Counter Deluxe"},
                  {"InstallLocation", "C:\\Program Files\\AS\\Tally"},
                  {"EstimatedSize", "dword:0"},
              }),
              UninstallValues(name));
    RemoveUninstallKey(name);
}

TEST(RegisterUninstall, GivesTheListOfProgramsVersionPublisherIconAndSize) {
    PackageFolders folders;
    const std::string target = folders.Desktop();
    folders.Write("..\\desktop\\Tally.ico", "icon");
    folders.Write("..\\desktop\\Tally.arm.cab", std::string(2000, 'c'));
    folders.Write("..\\desktop\\Unsetup.exe", std::string(100, 'u'));
    folders.Write("..\\desktop\\notes.txt", std::string(5000, 'n'));
    // The icon (4 bytes), the .cab (2000) and the uninstaller (100) make 2104 bytes. Divided by
    // 1024 and rounded up, that gives 3. notes.txt, with 5000 bytes, is left out.
    const std::string name = "Tally Listed";
    RemoveUninstallKey(name);
    ComponentRecord record = Component(name, "Tally", target);
    strcpy(record.displayVersion, "2.1");
    strcpy(record.publisher, "Quillon Software");
    TestJournal journal;
    EXPECT_TRUE(WithMessages({}, [&] { return RegisterUninstall(record, nullptr, journal); }));
    Values values = UninstallValues(name);
    EXPECT_EQ("2.1", values["DisplayVersion"]);
    EXPECT_EQ("Quillon Software", values["Publisher"]);
    EXPECT_EQ(target + "\\Tally.ico", values["DisplayIcon"]);
    // 2104 bytes of the component's own files, rounded up; the user's file is not counted.
    EXPECT_EQ("dword:3", values["EstimatedSize"]);
    RemoveUninstallKey(name);
}

TEST(RegisterUninstall, RefusesWhatWouldNotFitOrBreakTheQuotingWithoutWritingAKey) {
    // Wine takes no registry path of more than 255 characters at once, so the longest name
    // that the 260-byte key path holds is tried on BuildUninstallKeyPath alone.
    const std::string longestName(259 - 52, 'n');
    char keyPath[kPathSize];
    EXPECT_TRUE(BuildUninstallKeyPath(longestName.c_str(), keyPath));
    EXPECT_EQ(259u, strlen(keyPath));
    EXPECT_FALSE(BuildUninstallKeyPath((longestName + "n").c_str(), keyPath));
    EXPECT_STREQ("", keyPath);
    const std::string target = "C:\\T";
    // '"', the folder, "\Unsetup.exe", '"', a blank and "Tally" make 259 characters.
    const std::string longestFolder = "C:\\" + std::string(259 - 20 - 3, 't');
    const struct {
        const char* name;
        std::string productName;
        std::string targetFolder;
        bool written;
    } cases[] = {
        {"long name", std::string(200, 'n'), target, true},
        {"name one too long", longestName + "n", target, false},
        {"longest command", "Tally", longestFolder, true},
        {"command one too long", "Tally", longestFolder + "t", false},
        {"quote in the name", "Tally \"Pro\"", target, false},
        {"quote in the folder", "Tally", "C:\\T\"x", false},
        {"backslash in the name", "Tally\\Sub", target, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveUninstallKey(c.productName);
        ComponentRecord record = Component(c.productName, "Tally", c.targetFolder);
        std::vector<std::string> messages;
        // Every refusal shows the registry message and writes no key.
        if (!c.written) messages.push_back(kCannotSetRegistry);
        TestJournal journal;
        EXPECT_EQ(c.written, WithMessages(messages, [&] {
                      return RegisterUninstall(record, nullptr, journal);
                  }));
        EXPECT_EQ(c.written, UninstallKeyExists(c.productName));
        if (c.written) {
            char command[kPathSize];
            // The stored command equals what BuildUninstallString gives and stays within 259
            // characters.
            ASSERT_TRUE(BuildUninstallString(record, command));
            EXPECT_EQ(UninstallValues(c.productName)["UninstallString"], command);
            EXPECT_LE(strlen(command), 259u);
        }
        RemoveUninstallKey(c.productName);
    }
    // None of the command cases may leave a key under the name "Tally".
    EXPECT_FALSE(UninstallKeyExists("Tally"));
}

TEST(InstallComponent, UnselectedDoesNothingAndTwoComponentsShareAFolder) {
    PackageFolders folders;
    folders.Write("Unsetup.exe", "uninstaller");
    folders.Write("One.ini", "1");
    folders.Write("Two.ini", "2");
    // The trailing backslash of the install folder is dropped from the targetFolder written into
    // each record.
    const std::string installFolder = folders.Desktop() + "\\Apps\\";
    ComponentRecord one = Component("One", "One", "");
    ComponentRecord two = Component("Two", "Two", "");
    // Unselected, this record must return true yet change nothing: targetFolder stays empty and no
    // key is made.
    ComponentRecord skipped = Component("Skipped", "Two", "");
    strcpy(skipped.installSubDir, "Skipped");
    skipped.selected = FALSE;
    for (const char* name : {"One", "Two", "Skipped"}) RemoveUninstallKey(name);

    // A plain journal, not a TestJournal, so the test can roll it back itself.
    InstallJournal journal;
    ASSERT_TRUE(journal.Begin());
    // The lambda returns true only because WithMessages needs a result.
    WithMessages({}, [&] {
        EXPECT_TRUE(InstallComponent(skipped, nullptr, installFolder.c_str(), journal));
        EXPECT_TRUE(InstallComponent(one, nullptr, installFolder.c_str(), journal));
        EXPECT_TRUE(InstallComponent(two, nullptr, installFolder.c_str(), journal));
        return true;
    });
    const std::string target = folders.Desktop() + "\\Apps";
    EXPECT_STREQ(target.c_str(), one.targetFolder);
    EXPECT_STREQ(target.c_str(), two.targetFolder);
    EXPECT_STREQ("", skipped.targetFolder);
    // Both components share one folder and one copy of the uninstaller, and each key's command
    // passes that component's own name.
    EXPECT_EQ((Names{"One.ini", "Two.ini", "Unsetup.exe"}), ListFolder(target));
    EXPECT_EQ("\"" + target + "\\Unsetup.exe\" One", UninstallValues("One")["UninstallString"]);
    EXPECT_EQ("\"" + target + "\\Unsetup.exe\" Two", UninstallValues("Two")["UninstallString"]);
    EXPECT_FALSE(UninstallKeyExists("Skipped"));

    // The journal takes both back, and the folders made for them.
    EXPECT_TRUE(journal.RollBack());
    EXPECT_FALSE(Exists(folders.Desktop() + "\\Apps"));
    EXPECT_FALSE(UninstallKeyExists("One"));
    EXPECT_FALSE(UninstallKeyExists("Two"));
}

TEST(InstallComponent, AnEmptyInstallFolderIsRefusedForEveryComponent) {
    PackageFolders folders;
    folders.Write("Unsetup.exe", "uninstaller");
    // With an empty install folder, neither an empty, a relative nor a rooted subfolder may give a
    // target.
    for (const char* subDir : {"", "Data", "\\Data"}) {
        SCOPED_TRACE(subDir);
        ComponentRecord record = Component("Tally", "Tally", "");
        strcpy(record.installSubDir, subDir);
        TestJournal journal;
        EXPECT_FALSE(WithMessages({kNoInstallDirectory},
                                  [&] { return InstallComponent(record, nullptr, "", journal); }));
        EXPECT_FALSE(UninstallKeyExists("Tally"));
    }
    // The rooted "\Data" must not have been made at the root of drive C.
    EXPECT_FALSE(Exists("C:\\Data"));
}

TEST(InstallComponent, AFolderTooLongForAPathIsACopyFailure) {
    PackageFolders folders;
    folders.Write("Unsetup.exe", "uninstaller");
    // 200 plus 80 characters below the desktop path exceed any path, so the copy fails before any
    // key is written.
    const std::string installFolder = folders.Desktop() + "\\" + std::string(200, 'l');
    ComponentRecord record = Component("Tally", "Tally", "");
    strcpy(record.installSubDir, std::string(80, 's').c_str());
    TestJournal journal;
    EXPECT_FALSE(WithMessages({kCannotCopyFiles}, [&] {
        return InstallComponent(record, nullptr, installFolder.c_str(), journal);
    }));
    EXPECT_FALSE(UninstallKeyExists("Tally"));
}

TEST(DeletePackageFiles, DeletesOnlyThePackageFilesAndTheUninstaller) {
    PackageFolders folders;
    const std::string target = folders.Desktop() + "\\Parent\\Tally";
    TestJournal journal;
    ASSERT_TRUE(CreateFolderTree(target.c_str(), journal));
    // Tally.txt and Other.ini are not package files and must survive; the others, including the
    // uninstaller, go.
    for (const char* name : {"Tally.arm.cab", "Tally.mips.cab", "Tally.ini", "Unsetup.exe",
                             "Tally.txt", "Other.ini"}) {
        folders.Write("..\\desktop\\Parent\\Tally\\" + std::string(name), "x");
    }
    EXPECT_TRUE(DeletePackageFiles("Tally", target.c_str()));
    EXPECT_EQ((Names{"Other.ini", "Tally.txt"}), ListFolder(target));

    // Once empty the folder goes; the parent that installing made stays.
    for (const char* name : {"Other.ini", "Tally.txt"}) DeleteFileA((target + "\\" + name).c_str());
    // With only Tally.ico left, it is deleted, the folder becomes empty and is removed, but Parent
    // stays.
    folders.Write("..\\desktop\\Parent\\Tally\\Tally.ico", "x");
    EXPECT_TRUE(DeletePackageFiles("Tally", target.c_str()));
    EXPECT_FALSE(Exists(target));
    EXPECT_TRUE(Exists(folders.Desktop() + "\\Parent"));

    // An empty folder is refused.
    EXPECT_FALSE(DeletePackageFiles("Tally", ""));
}

TEST(DeletePackageFiles, NeverLeavesTheComponentFolder) {
    PackageFolders folders;
    const std::string target = folders.Desktop() + "\\Tally";
    TestJournal journal;
    ASSERT_TRUE(CreateFolderTree(target.c_str(), journal));
    folders.Write("..\\desktop\\x.ini", "outside");
    folders.Write("..\\desktop\\Unsetup.exe", "outside");
    folders.Write("..\\desktop\\Tally\\Unsetup.exe", "inside");
    const struct {
        const char* fileRoot;
        std::string folder;
    } cases[] = {
        {"..\\x", target}, {"a\\..\\..\\x", target},   {"C:x", target},
        {"..", target},    {"Tally", target + "\\.."}, {"Tally", target + "\\. .\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fileRoot) + " in " + c.folder);
        EXPECT_FALSE(DeletePackageFiles(c.fileRoot, c.folder.c_str()));
    }
    // ListFolder marks subfolders with a trailing backslash; every file outside and inside the
    // component folder is untouched.
    EXPECT_EQ((Names{"Tally\\", "Unsetup.exe", "x.ini"}), ListFolder(folders.Desktop()));
    EXPECT_EQ((Names{"Unsetup.exe"}), ListFolder(target));
}

TEST(PathRules, PlainFileNamesAndParentParts) {
    // Dots inside or at one end of a longer name are allowed, as is a single blank.
    for (const char* name : {"Tally", "Tally Counter", "a.b", "..x", "x..", " "}) {
        EXPECT_TRUE(IsPlainFileName(name)) << name;
    }
    // Names made only of dots, ".. ", separators, a drive prefix and wildcards are all refused.
    for (const char* name :
         {"", ".", "..", "...", ".. ", "a\\b", "a/b", "C:x", "..\\x", "*", "a?"}) {
        EXPECT_FALSE(IsPlainFileName(name)) << name;
    }
    // A part made of two or more dots, blanks after them allowed, is a parent part. Dots inside a
    // longer part, or a single ".", are not.
    for (const char* path : {"..", "..\\..", "a\\..", "a/../b", "\\.. \\x", "a\\...\\b"}) {
        EXPECT_TRUE(HasParentPart(path)) << path;
    }
    for (const char* path : {"", "Data", "\\Data", "a\\.\\b", "a..\\b", "C:\\x..y\\z"}) {
        EXPECT_FALSE(HasParentPart(path)) << path;
    }
}

TEST(AppManagerCommandLine, QuotedPathsOfTheSelectedComponents) {
    const std::string appManager = "C:\\Program Files\\AS\\CEAppMgr.exe";
    std::vector<ComponentRecord> three = {Component("A", "Alpha", "C:\\T\\A"),
                                          Component("B", "Beta", "C:\\T\\B"),
                                          Component("C", "Gamma", "C:\\T\\C")};
    three[1].selected = FALSE;
    std::vector<ComponentRecord> none = {Component("A", "Alpha", "C:\\T\\A")};
    none[0].selected = FALSE;
    std::vector<ComponentRecord> quoted = {Component("A", "Al\"pha", "C:\\T\\A")};
    std::vector<ComponentRecord> unfit = {
        Component("A", std::string(200, 'f'), "C:\\" + std::string(60, 't'))};
    // Ten .ini paths of 259 characters and a program path of 259 fit the buffer.
    std::vector<ComponentRecord> ten;
    // "C:\" plus 250 'l's plus "\X.ini" gives a 259-character .ini path; the program path is also
    // 259 characters.
    const std::string longFolder = "C:\\" + std::string(259 - 3 - 6, 'l');
    for (int i = 0; i < 10; ++i) ten.push_back(Component("X", "X", longFolder));
    const std::string longProgram = "C:\\" + std::string(256, 'p');

    const struct {
        const char* name;
        std::string program;
        const std::vector<ComponentRecord>& records;
        const char* expected;  // nullptr: refused
    } cases[] = {
        {"second unselected", appManager, three,
         "\"C:\\Program Files\\AS\\CEAppMgr.exe\"  \"C:\\T\\A\\Alpha.ini\" "
         "\"C:\\T\\C\\Gamma.ini\""},
        {"none selected", appManager, none, "\"C:\\Program Files\\AS\\CEAppMgr.exe\" "},
        {"quote in a FileRoot", appManager, quoted, nullptr},
        {"quote in the program", "C:\\A\"S\\CEAppMgr.exe", three, nullptr},
        {".ini path too long", appManager, unfit, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char commandLine[kAppManagerCommandLineSize];
        EXPECT_EQ(c.expected != nullptr,
                  BuildAppManagerCommandLine(c.program.c_str(), c.records.data(),
                                             static_cast<int>(c.records.size()), commandLine,
                                             sizeof(commandLine)));
        // A refused line leaves the buffer empty.
        EXPECT_STREQ(c.expected ? c.expected : "", commandLine);
    }

    char commandLine[kAppManagerCommandLineSize];
    ASSERT_TRUE(BuildAppManagerCommandLine(longProgram.c_str(), ten.data(), 10, commandLine,
                                           sizeof(commandLine)));
    // The program part (a quote, 259 characters, a quote and a blank) and each .ini part (a blank,
    // a quote, 259 characters and a quote) are 262 characters each; 11 of them make 2882.
    EXPECT_EQ(11u * 262, strlen(commandLine));
    // One byte short, the whole is refused rather than cut.
    EXPECT_FALSE(
        BuildAppManagerCommandLine(longProgram.c_str(), ten.data(), 10, commandLine, 11 * 262));
    EXPECT_STREQ("", commandLine);
}

TEST(StartAppManager, StartsTheProgramWithTheCommandLineOrShowsTheMessage) {
    PackageFolders folders;
    const std::string record = folders.Root() + "\\record.txt";
    // The program started records its command line in this file; WaitForRecord reads it back.
    RecordAppManagerTo(record);
    const std::string standIn = StandInsFolder() + "\\CEAppMgr.exe";
    // The second component's package had no .ini file: its path is handed over all the same.
    std::vector<ComponentRecord> components = {Component("A", "Alpha", "C:\\T\\A"),
                                               Component("B", "Beta", "C:\\T\\No Such")};
    // A missing .ini file does not stop the start.
    EXPECT_TRUE(WithMessages(
        {}, [&] { return StartAppManager(nullptr, standIn.c_str(), components.data(), 2); }));
    EXPECT_EQ("\"" + standIn + "\"  \"C:\\T\\A\\Alpha.ini\" \"C:\\T\\No Such\\Beta.ini\"",
              WaitForRecord(record));

    DeleteFileA(record.c_str());
    const std::string missing = folders.Root() + "\\CEAppMgr.exe";
    EXPECT_FALSE(WithMessages({kAppManagerNotStarted}, [&] {
        return StartAppManager(nullptr, missing.c_str(), components.data(), 2);
    }));
    // A quote in a FileRoot makes the command line refused, so nothing is started and no record
    // appears within the shorter wait.
    components[0].fileRoot[2] = '"';
    EXPECT_FALSE(WithMessages({kAppManagerNotStarted}, [&] {
        return StartAppManager(nullptr, standIn.c_str(), components.data(), 2);
    }));
    EXPECT_EQ("", WaitForRecord(record, 500));
    // Stops the recording for later tests.
    RecordAppManagerTo("");
}

const char kObject[] = "Objects\\Tally Sync";
const char kPartnershipObject[] = "Services\\Synchronization\\Objects\\Tally Sync";

// For example, "0000A001" gives "Root3\0000A001\Services\Synchronization\Objects\Tally Sync".
std::string Partnership(const char* profile) {
    return std::string("Root3\\") + profile + "\\" + kPartnershipObject;
}

// A disabled object has the store "<*Invalid*>" and Disabled set to 1.
void ExpectDisabled(const std::string& keyPath) {
    EXPECT_EQ("<*Invalid*>", CeUtilString(keyPath, "Store")) << keyPath;
    EXPECT_EQ(1, CeUtilDword(keyPath, "Disabled")) << keyPath;
}

// Makes the partnership's root key, so that it can be opened.
void MakePartnership(const char* profile) {
    // Writing a Name value makes the key Root3\<profile>.
    SetCeUtilString(std::string("Root3\\") + profile, "Name", profile);
}

TEST(DisableSyncObject, ANewObjectIsDisabledEverywhereAndUnopenablePartnershipsSkipped) {
    UseCeUtil(CeUtil::kStandIn);
    ClearCeUtilStore();
    MakePartnership("0000A001");
    MakePartnership("0000A002");
    // 0000A003 is listed but cannot be opened; 0xFFFFFFFF names no partnership.
    SetPartnerships({0xA001, 0xFFFFFFFF, 0xA003, 0xA002});
    // One partnership had a store for the object before.
    SetCeUtilString(Partnership("0000A002"), "Store", "Old Store");
    InstallJournal journal;
    ASSERT_TRUE(journal.Begin());
    // The lambda returns true only because WithMessages needs a result.
    WithMessages({}, [&] {
        DisableSyncObject("Tally Sync", journal);
        return true;
    });
    ExpectDisabled(std::string("Root9\\") + kObject);
    ExpectDisabled(Partnership("0000A001"));
    ExpectDisabled(Partnership("0000A002"));
    EXPECT_FALSE(CeUtilKeyExists("Root3\\0000A003"));
    EXPECT_FALSE(CeUtilKeyExists("Root3\\FFFFFFFF"));

    // Taken back, every setting is as it was.
    EXPECT_TRUE(journal.RollBack());
    for (const std::string& object :
         {std::string("Root9\\") + kObject, Partnership("0000A001"), Partnership("0000A002")}) {
        SCOPED_TRACE(object);
        // Rollback restores "Old Store" where there was one, empties the store elsewhere, and
        // leaves no Disabled value, which reads -1 as for an object never written.
        EXPECT_EQ(object == Partnership("0000A002") ? "Old Store" : "",
                  CeUtilString(object, "Store"));
        EXPECT_EQ(-1, CeUtilDword(object, "Disabled"));
    }
    ClearCeUtilStore();
}

TEST(DisableSyncObject, AnObjectWithAStoreIsLeftAlone) {
    UseCeUtil(CeUtil::kStandIn);
    ClearCeUtilStore();
    MakePartnership("0000A001");
    SetPartnerships({0xA001});
    // An object that already has a store under Root9 gets no Disabled value, and no partnership
    // key is made.
    SetCeUtilString(std::string("Root9\\") + kObject, "Store", "Tally Store");
    TestJournal journal;
    DisableSyncObject("Tally Sync", journal);
    EXPECT_EQ("Tally Store", CeUtilString(std::string("Root9\\") + kObject, "Store"));
    EXPECT_EQ(-1, CeUtilDword(std::string("Root9\\") + kObject, "Disabled"));
    EXPECT_FALSE(CeUtilKeyExists(Partnership("0000A001")));
    ClearCeUtilStore();
}

TEST(DisableSyncObject, SilentWithoutCeUtilOrOneOfItsFunctionsAndForNamesThatDoNotFit) {
    ClearCeUtilStore();
    MakePartnership("0000A001");
    SetPartnerships({0xA001});
    TestJournal journal;
    WithMessages({}, [&] {
        UseCeUtil(CeUtil::kAbsent);
        DisableSyncObject("Tally Sync", journal);
        // All seven functions or none is used.
        UseCeUtil(CeUtil::kWithoutEnumProfiles);
        DisableSyncObject("Tally Sync", journal);
        UseCeUtil(CeUtil::kStandIn);
        // 222 characters fit behind the partnership path in 256 bytes; 223 do not.
        DisableSyncObject(std::string(222, 'f').c_str(), journal);
        DisableSyncObject(std::string(223, 'g').c_str(), journal);
        return true;
    });
    EXPECT_FALSE(CeUtilKeyExists(std::string("Root9\\") + kObject));
    EXPECT_FALSE(CeUtilKeyExists(Partnership("0000A001")));
    ExpectDisabled(std::string("Root9\\Objects\\") + std::string(222, 'f'));
    ExpectDisabled(std::string("Root3\\0000A001\\Services\\Synchronization\\Objects\\") +
                   std::string(222, 'f'));
    EXPECT_FALSE(CeUtilKeyExists(std::string("Root9\\Objects\\") + std::string(223, 'g')));
    ClearCeUtilStore();
}

}  // namespace
