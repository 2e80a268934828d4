// Reading "Install.ini" and composing the installer's folders and paths.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "install_description.h"
#include "test_support.h"
#include "text_format.h"

namespace {

// Tests that loading "Install.ini" fills an InstallDescription and composes the installer's
// folders and paths. A loaded description gets one record per component that has a ProductName.
// Missing names and folders fall back to defaults, and overlong values are cut to their buffers. A
// missing title or component refuses the run with kNotEnoughInformation. Folder composition joins
// the app manager folder, InstallDir, InstallSubDir and FileRoot with single backslashes, and
// refuses rather than cuts any path past 259 characters. The tests also check the package suffix
// table and the two text formatters. File tests write "Install.ini" into a TempFolder before
// calling the function under test, and a DialogDriver scripts which messages may appear.
std::unique_ptr<InstallDescription> NewDescription() {
    return std::make_unique<InstallDescription>();
}

// Loads the description from an "Install.ini" holding text; failures must not show a message.
std::unique_ptr<InstallDescription> Load(const TempFolder& folder, const std::string& text) {
    // The file must exist before LoadInstallDescription runs, because loading reads it.
    folder.WriteFile("Install.ini", text);
    auto description = NewDescription();
    // An empty step list means no message is expected, so any message shown during loading ends up
    // in Failures().
    DialogDriver driver({});
    EXPECT_TRUE(LoadInstallDescription(*description, nullptr));
    // The streamed message is evaluated only when the expectation fails, that is when the list is
    // not empty, so index 0 is then valid.
    EXPECT_TRUE(driver.Failures().empty()) << driver.Failures()[0];
    return description;
}

// Checks that a record past the last loaded component was left untouched: every text empty, size
// zero and not selected. This shows that loading writes no further records.
void ExpectCleared(const ComponentRecord& record) {
    EXPECT_STREQ("", record.productName);
    EXPECT_STREQ("", record.productDesc);
    EXPECT_STREQ("", record.displayName);
    EXPECT_STREQ("", record.fileRoot);
    EXPECT_STREQ("", record.installSubDir);
    EXPECT_STREQ("", record.syncObj);
    EXPECT_STREQ("", record.targetFolder);
    EXPECT_EQ(0, record.numBytes);
    EXPECT_FALSE(record.selected);
}

// An [Installer] section with a ProductName is itself the first component. ProductDesc,
// DisplayName and FileRoot copy ProductName, NumBytes defaults to 1, and the record starts
// selected.
TEST(InstallDescription, OneComponentInTheInstallerSectionTakesItsDefaults) {
    TempFolder folder;
    auto description =
        Load(folder, "[Installer]\r\nProductTitle=Tallomat\r\nProductName=Tally\r\n");
    ASSERT_EQ(1, description->componentCount);
    EXPECT_STREQ("Tallomat", description->productTitle);
    EXPECT_STREQ("", description->messageFile);
    const ComponentRecord& record = description->components[0];
    EXPECT_STREQ("Tally", record.productName);
    EXPECT_STREQ("Tally", record.productDesc);
    EXPECT_STREQ("Tally", record.displayName);
    EXPECT_STREQ("Tally", record.fileRoot);
    EXPECT_STREQ("", record.installSubDir);
    EXPECT_STREQ("", record.syncObj);
    EXPECT_EQ(1, record.numBytes);
    EXPECT_TRUE(record.selected);
    ExpectCleared(description->components[1]);
}

// Sections appear out of order in the file, but records are filled by component number. Component2
// has no ProductName, so it is skipped and Component3 lands in record 1, not record 2. [Installer]
// has no ProductName here, so Component1 takes record 0.
TEST(InstallDescription, ComponentsFillRecordsInSectionOrderWithoutGaps) {
    TempFolder folder;
    auto description = Load(folder,
                            "[Component3]\r\nProductName=Third\r\nProductDesc=Third one\r\n"
                            "DisplayName=Show third\r\nInstallSubDir=Sub\r\nFileRoot=third_root\r\n"
                            "SyncObj=Tallies\r\nNumBytes=4096\r\n"
                            "[Installer]\r\nProductTitle=Tallomat\r\nMessageFile=readme.txt\r\n"
                            "[Component1]\r\nProductName=First\r\n"
                            "[Component2]\r\nProductDesc=No name here\r\nFileRoot=nothing\r\n"
                            "NumBytes=77\r\n");
    ASSERT_EQ(2, description->componentCount);
    EXPECT_STREQ("readme.txt", description->messageFile);
    EXPECT_STREQ("First", description->components[0].productName);
    EXPECT_STREQ("First", description->components[0].fileRoot);
    const ComponentRecord& third = description->components[1];
    EXPECT_STREQ("Third", third.productName);
    EXPECT_STREQ("Third one", third.productDesc);
    EXPECT_STREQ("Show third", third.displayName);
    EXPECT_STREQ("Sub", third.installSubDir);
    EXPECT_STREQ("third_root", third.fileRoot);
    EXPECT_STREQ("Tallies", third.syncObj);
    EXPECT_EQ(4096, third.numBytes);
    ExpectCleared(description->components[2]);
}

// [Installer] plus Component1 to Component9 already give ten records, so Component10 is not read
// and the count stays 10.
TEST(InstallDescription, TenSectionsGiveTenComponents) {
    TempFolder folder;
    std::string text = "[Installer]\r\nProductTitle=T\r\nProductName=C0\r\n";
    for (int i = 1; i <= 9; ++i) {
        text +=
            "[Component" + std::to_string(i) + "]\r\nProductName=C" + std::to_string(i) + "\r\n";
    }
    text += "[Component10]\r\nProductName=Never\r\n";
    auto description = Load(folder, text);
    ASSERT_EQ(10, description->componentCount);
    EXPECT_STREQ("C9", description->components[9].productName);
}

// A non-numeric "abc" reads as 0 and "-2048" keeps its sign. NumBytes in [Installer] belongs to
// the first component.
TEST(InstallDescription, NumBytesIsReadAsTheProfileFunctionReadsIt) {
    TempFolder folder;
    auto description = Load(folder,
                            "[Installer]\r\nProductTitle=T\r\nProductName=A\r\nNumBytes=abc\r\n"
                            "[Component1]\r\nProductName=B\r\nNumBytes=-2048\r\n");
    EXPECT_EQ(0, description->components[0].numBytes);
    EXPECT_EQ(-2048, description->components[1].numBytes);
}

// Each case must show exactly the kNotEnoughInformation message and return false. A component
// without ProductName does not count, and an empty title counts as no title.
TEST(InstallDescription, WithoutTitleOrComponentTheRunIsRefusedWithTheMessage) {
    const struct {
        const char* name;
        const char* ini;  // nullptr: no "Install.ini" at all
    } cases[] = {
        {"no file", nullptr},
        {"title but no component",
         "[Installer]\r\nProductTitle=Tallomat\r\n"
         "[Component1]\r\nDisplayName=Unnamed\r\n"},
        {"component but no title", "[Installer]\r\nProductName=Tally\r\n"},
        {"empty title", "[Installer]\r\nProductTitle=\r\nProductName=Tally\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (c.ini) folder.WriteFile("Install.ini", c.ini);
        auto description = NewDescription();
        // The script holds one expected message. AllStepsDone confirms it appeared, and Failures()
        // reports anything shown out of script.
        DialogDriver driver({ExpectMessage(kNotEnoughInformation)});
        EXPECT_FALSE(LoadInstallDescription(*description, nullptr));
        EXPECT_TRUE(driver.AllStepsDone());
        for (const auto& failure : driver.Failures()) ADD_FAILURE() << failure;
    }
}

// Names and the title are cut to 255 characters, and MessageFile to 259. InstallSubDir is also cut
// to 255. The defaults copied from the cut ProductName are 255 characters long too.
TEST(InstallDescription, OverlongValuesAreCutToTheirBuffers) {
    TempFolder folder;
    const std::string longName(300, 'N');
    const std::string longPath(300, 'p');
    auto description =
        Load(folder, "[Installer]\r\nProductTitle=" + std::string(300, 'T') +
                         "\r\nMessageFile=" + longPath + "\r\nProductName=" + longName +
                         "\r\nInstallSubDir=" + longPath + "\r\n");
    EXPECT_EQ(std::string(255, 'T'), description->productTitle);
    EXPECT_EQ(std::string(259, 'p'), description->messageFile);
    const ComponentRecord& record = description->components[0];
    EXPECT_EQ(std::string(255, 'N'), record.productName);
    EXPECT_EQ(std::string(255, 'N'), record.productDesc);
    EXPECT_EQ(std::string(255, 'N'), record.displayName);
    EXPECT_EQ(std::string(255, 'N'), record.fileRoot);
    EXPECT_EQ(std::string(255, 'p'), record.installSubDir);
    EXPECT_EQ(1, record.numBytes);
}

// The install folder is the app manager path up to and including its last backslash, plus
// InstallDir with one leading backslash dropped. An empty or absent InstallDir leaves the trailing
// backslash. In the last case the path has no backslash, so the whole path is kept and a backslash
// is inserted before "Apps".
TEST(InstallFolder, ComposedFromTheAppManagerFolderAndInstallDir) {
    const struct {
        const char* appManager;
        const char* installDirLine;
        const char* expected;
    } cases[] = {
        {"C:\\ActiveSync\\CEAppMgr.exe", "InstallDir=\\Apps\\Tool", "C:\\ActiveSync\\Apps\\Tool"},
        {"C:\\ActiveSync\\CEAppMgr.exe", "InstallDir=Apps\\Tool", "C:\\ActiveSync\\Apps\\Tool"},
        {"C:\\ActiveSync\\CEAppMgr.exe", "InstallDir=", "C:\\ActiveSync\\"},
        {"C:\\ActiveSync\\CEAppMgr.exe", "", "C:\\ActiveSync\\"},
        {"CEAppMgr.exe", "InstallDir=Apps", "CEAppMgr.exe\\Apps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installDirLine);
        TempFolder folder;
        folder.WriteFile("Install.ini", std::string("[Installer]\r\n") + c.installDirLine + "\r\n");
        auto description = NewDescription();
        // The app manager path is set directly; only InstallDir comes from the file.
        strcpy(description->appManagerPath, c.appManager);
        EXPECT_TRUE(ComposeInstallFolder(*description));
        EXPECT_STREQ(c.expected, description->installFolder);
    }
}

// A 233-character folder plus '\' plus 25 characters is exactly 259 and fits. With 26 characters
// it would be 260, so the call returns false and leaves installFolder empty.
TEST(InstallFolder, AFolderPastAPathIsRefusedNotCut) {
    TempFolder folder;
    // "C:\" + 230 characters + "\CEAppMgr.exe": the folder is 233 characters long.
    const std::string appFolder = "C:\\" + std::string(230, 'a');
    const struct {
        size_t installDirLength;
        bool fits;
    } cases[] = {{25, true}, {26, false}, {255, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installDirLength);
        folder.WriteFile("Install.ini", "[Installer]\r\nInstallDir=" +
                                            std::string(c.installDirLength, 'd') + "\r\n");
        auto description = NewDescription();
        strcpy(description->appManagerPath, (appFolder + "\\CEAppMgr.exe").c_str());
        EXPECT_EQ(c.fits, ComposeInstallFolder(*description));
        std::string expected =
            c.fits ? appFolder + "\\" + std::string(c.installDirLength, 'd') : std::string();
        EXPECT_EQ(expected, description->installFolder);
        if (c.fits) {
            EXPECT_EQ(259u, strlen(description->installFolder));
        }
    }
}

// Exactly one backslash joins folder and subfolder, whether the folder ends with one or the
// subfolder starts with one. An empty subfolder drops the folder's trailing backslash. An empty
// folder, or a bare "\", is refused.
TEST(ComponentFolder, ComposedFromTheInstallFolderAndInstallSubDir) {
    const struct {
        const char* installFolder;
        const char* subDir;
        const char* expected;  // empty: refused
    } cases[] = {
        {"C:\\X\\", "Data", "C:\\X\\Data"},
        {"C:\\X\\", "\\Data", "C:\\X\\Data"},
        {"C:\\X", "Data", "C:\\X\\Data"},
        {"C:\\ActiveSync\\", "", "C:\\ActiveSync"},
        {"C:\\X", "", "C:\\X"},
        // Without an install folder nothing lands at the root of the current drive.
        {"", "Data", ""},
        {"", "\\Data", ""},
        {"\\", "Data", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.installFolder) + " + " + c.subDir);
        ComponentRecord record = {};
        // Presetting "old" shows that a refusal empties targetFolder instead of leaving the
        // earlier value.
        strcpy(record.targetFolder, "old");
        strcpy(record.installSubDir, c.subDir);
        // The call must return true exactly when a non-empty result is expected.
        EXPECT_EQ(c.expected[0] != '\0', ComposeComponentFolder(record, c.installFolder));
        EXPECT_STREQ(c.expected, record.targetFolder);
    }
}

// An empty InstallDir gives "...\ActiveSync\", and an empty InstallSubDir then trims the trailing
// backslash. BuildIniPath appends '\', FileRoot (defaulted to "P") and ".ini".
TEST(ComponentFolder, EmptyInstallDirAndSubDirGiveTheAppManagerFolder) {
    TempFolder folder;
    auto description = Load(folder, "[Installer]\r\nProductTitle=T\r\nProductName=P\r\n");
    strcpy(description->appManagerPath, "C:\\Program Files\\ActiveSync\\CEAppMgr.exe");
    ASSERT_TRUE(ComposeInstallFolder(*description));
    ComponentRecord& record = description->components[0];
    ASSERT_TRUE(ComposeComponentFolder(record, description->installFolder));
    EXPECT_STREQ("C:\\Program Files\\ActiveSync", record.targetFolder);
    char iniPath[kPathSize];
    ASSERT_TRUE(BuildIniPath(record, iniPath));
    EXPECT_STREQ("C:\\Program Files\\ActiveSync\\P.ini", iniPath);
}

// The folder's trailing backslash is dropped before joining, which is why 244 characters count as
// 243.
TEST(ComponentFolder, PathsPastTheBufferAreRefusedNotCut) {
    const std::string installFolder = "C:\\" + std::string(240, 'i') + "\\";  // 244 characters
    ComponentRecord record = {};
    strcpy(record.installSubDir, std::string(15, 's').c_str());  // 243 + 1 + 15 = 259
    ASSERT_TRUE(ComposeComponentFolder(record, installFolder.c_str()));
    EXPECT_EQ(259u, strlen(record.targetFolder));

    // One more character makes 260, so the result is refused and emptied, not cut.
    strcpy(record.installSubDir, std::string(16, 's').c_str());
    EXPECT_FALSE(ComposeComponentFolder(record, installFolder.c_str()));
    EXPECT_STREQ("", record.targetFolder);

    strcpy(record.installSubDir, std::string(255, 's').c_str());
    EXPECT_FALSE(ComposeComponentFolder(record, installFolder.c_str()));
    EXPECT_STREQ("", record.targetFolder);

    // The .ini path: folder, '\', FileRoot and ".ini" must fit as well.
    strcpy(record.targetFolder, ("C:\\" + std::string(240, 't')).c_str());  // 243
    strcpy(record.fileRoot, std::string(11, 'f').c_str());  // 243 + 1 + 11 + 4
    char iniPath[kPathSize];
    ASSERT_TRUE(BuildIniPath(record, iniPath));
    EXPECT_EQ(259u, strlen(iniPath));
    // At 243 + 1 + 12 + 4 = 260 the .ini path no longer fits and is emptied.
    strcpy(record.fileRoot, std::string(12, 'f').c_str());
    EXPECT_FALSE(BuildIniPath(record, iniPath));
    EXPECT_STREQ("", iniPath);
}

// Order matters: four cabinet suffixes, then ".ini", then ".ico".
TEST(PackageSuffixes, AreTheSixInTheirOrder) {
    const char* expected[] = {".arm.cab", ".sh3.cab", ".mips.cab", ".cef.cab", ".ini", ".ico"};
    for (int i = 0; i < kPackageSuffixCount; ++i) EXPECT_STREQ(expected[i], PackageSuffixes[i]);
}

}  // namespace

namespace {

// Every %s receives the argument as literal text, so a % inside the argument is not expanded,
// while %% in the template becomes %. The result is cut to size - 1 characters plus a terminator,
// so size 1 gives "". For example, "Install %s now" with size 10 keeps 9 characters: "Install T".
TEST(TextFormat, TheArgumentGoesInAsItIsAndTheResultIsCutToItsBuffer) {
    const struct {
        const char* templateText;
        const char* argument;
        size_t size;
        const char* expected;
    } cases[] = {
        {"Install %s now", "Tally", 64, "Install Tally now"},
        {"%s and %s", "A%sB", 64, "A%sB and A%sB"},
        {"100%% of %s", "%d", 64, "100% of %d"},
        {"Install %s now", "Tallomat", 10, "Install T"},
        {"%s", "abc", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templateText);
        char out[65];
        memset(out, 'X', sizeof(out));
        FormatWithTitle(out, c.size, c.templateText, c.argument);
        EXPECT_STREQ(c.expected, out);
        EXPECT_EQ('X', out[c.size]) << "written past the buffer";
    }
    // Kilobytes are bytes / 1024 truncated toward zero: 1536 gives 1 and -1536 gives -1.
    // 4000000000 is beyond 32 bits and divides exactly to 3906250.
    char size[16];
    const struct {
        long long bytes;
        const char* expected;
    } sizes[] = {{1, "0K"}, {1536, "1K"}, {3072, "3K"}, {-1536, "-1K"}, {4000000000LL, "3906250K"}};
    for (const auto& s : sizes) {
        FormatKilobytes(size, sizeof(size), s.bytes);
        EXPECT_STREQ(s.expected, size);
    }
}

}  // namespace
