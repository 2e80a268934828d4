/*
 * Reads the install description from Install.ini in the current folder and builds the folders and
 * file names that installing needs. LoadInstallDescription fills the global values and one
 * ComponentRecord per section that has a ProductName, with the Installer section itself read as
 * the first candidate. ComposeInstallFolder reads appManagerPath, so it must run after that is
 * set; its installFolder then feeds ComposeComponentFolder, whose targetFolder feeds BuildIniPath.
 * Each path is built through AppendToPath, so a result that would not fit is refused rather than
 * cut short.
 */
#include "install_description.h"

#include <cstring>

const char* const PackageSuffixes[kPackageSuffixCount] = {
    ".arm.cab", ".sh3.cab", ".mips.cab", ".cef.cab", ".ini", ".ico",
};

const char kInstallIniPath[] = ".\\Install.ini";
const char kInstallerSection[] = "Installer";
const char kNotEnoughInformation[] = "There is not enough information available to install";

namespace {

// The Installer section comes first, so a package with one component may describe it in the same
// section as its global keys.
const char* const kComponentSections[kMaxComponents] = {
    "Installer",  "Component1", "Component2", "Component3", "Component4",
    "Component5", "Component6", "Component7", "Component8", "Component9",
};

void ReadString(const char* section, const char* key, const char* fallback, char* buffer,
                DWORD size) {
    // A missing key gives the fallback; a value too long for the buffer is cut to size - 1
    // characters.
    GetPrivateProfileStringA(section, key, fallback, buffer, size, kInstallIniPath);
}

}  // namespace

bool AppendToPath(char* buffer, int bufferSize, const char* source) {
    size_t used = strlen(buffer);
    size_t extra = strlen(source);
    // The text fits only when used + extra + 1 <= bufferSize; for example "C:\A" (4) and "\B" (2)
    // need 7 bytes.
    if (used + extra >= static_cast<size_t>(bufferSize)) return false;
    memcpy(buffer + used, source, extra + 1);
    return true;
}

bool LoadInstallDescription(InstallDescription& description, HWND owner) {
    memset(description.components, 0, sizeof(description.components));
    description.componentCount = 0;

    ReadString(kInstallerSection, "MessageFile", "", description.messageFile, kPathSize);
    ReadString(kInstallerSection, "ProductTitle", "", description.productTitle, kValueSize);
    if (description.productTitle[0] == '\0') {
        MessageBoxA(owner, kNotEnoughInformation, nullptr, MB_OK);
        return false;
    }

    // A section without a ProductName leaves its slot to the next section, so the records stay
    // packed; ten sections and ten slots keep the index in range.
    for (const char* section : kComponentSections) {
        ComponentRecord& record = description.components[description.componentCount];
        if (ReadComponentSection(record, section)) ++description.componentCount;
    }
    if (description.componentCount == 0) {
        MessageBoxA(owner, kNotEnoughInformation, nullptr, MB_OK);
        return false;
    }
    return true;
}

bool ReadComponentSection(ComponentRecord& record, const char* section) {
    ReadString(section, "ProductName", "", record.productName, kValueSize);
    if (record.productName[0] == '\0') return false;

    // ProductDesc, DisplayName and FileRoot fall back to the ProductName, so only that key is
    // needed.
    ReadString(section, "ProductDesc", record.productName, record.productDesc, kValueSize);
    ReadString(section, "DisplayName", record.productName, record.displayName, kValueSize);
    ReadString(section, "InstallSubDir", "", record.installSubDir, kValueSize);
    ReadString(section, "FileRoot", record.productName, record.fileRoot, kValueSize);
    ReadString(section, "SyncObj", "", record.syncObj, kValueSize);
    record.numBytes =
        static_cast<LONG>(GetPrivateProfileIntA(section, "NumBytes", 1, kInstallIniPath));
    record.selected = TRUE;
    // A value for the whole package may stand in the Installer section.
    char fallback[kValueSize];
    ReadString(kInstallerSection, "DisplayVersion", "", fallback, kValueSize);
    ReadString(section, "DisplayVersion", fallback, record.displayVersion, kValueSize);
    ReadString(kInstallerSection, "Publisher", "", fallback, kValueSize);
    ReadString(section, "Publisher", fallback, record.publisher, kValueSize);
    return true;
}

bool ComposeInstallFolder(InstallDescription& description) {
    char folder[kPathSize];
    lstrcpynA(folder, description.appManagerPath, kPathSize);
    // Cuts the Application Manager's file name off, leaving its folder; a path without a backslash
    // is kept whole.
    if (char* lastSlash = strrchr(folder, '\\')) *lastSlash = '\0';

    char installDir[kValueSize];
    ReadString(kInstallerSection, "InstallDir", "", installDir, kValueSize);

    description.installFolder[0] = '\0';
    // For "C:\Apps" and InstallDir "Game" the folder is "C:\Apps\Game"; "\Game" adds no second
    // backslash; an empty InstallDir gives "C:\Apps\", with a trailing backslash.
    if (installDir[0] != '\\' && !AppendToPath(folder, kPathSize, "\\")) return false;
    if (!AppendToPath(folder, kPathSize, installDir)) return false;
    lstrcpynA(description.installFolder, folder, kPathSize);
    return true;
}

bool ComposeComponentFolder(ComponentRecord& record, const char* installFolder) {
    char folder[kPathSize];
    record.targetFolder[0] = '\0';
    // Checked first because lstrcpynA would cut a longer folder without saying so.
    if (strlen(installFolder) >= static_cast<size_t>(kPathSize)) return false;
    lstrcpynA(folder, installFolder, kPathSize);
    size_t length = strlen(folder);
    // One trailing backslash is dropped, so "C:\Apps\" and "C:\Apps" both give "C:\Apps\Sub"
    // below.
    if (length > 0 && folder[length - 1] == '\\') folder[length - 1] = '\0';
    // Without an install folder a sub-folder would land at the root of the current drive.
    if (folder[0] == '\0') return false;

    if (record.installSubDir[0] != '\0') {
        if (record.installSubDir[0] != '\\' && !AppendToPath(folder, kPathSize, "\\")) return false;
        if (!AppendToPath(folder, kPathSize, record.installSubDir)) return false;
    }
    lstrcpynA(record.targetFolder, folder, kPathSize);
    return true;
}

bool BuildIniPath(const ComponentRecord& record, char (&path)[kPathSize]) {
    path[0] = '\0';
    if (AppendToPath(path, kPathSize, record.targetFolder) && AppendToPath(path, kPathSize, "\\") &&
        AppendToPath(path, kPathSize, record.fileRoot) && AppendToPath(path, kPathSize, ".ini")) {
        return true;
    }
    // Emptied again because the appends that did fit have left part of the path behind.
    path[0] = '\0';
    return false;
}

namespace {

// The dots of a path part made of dots and blanks only, else 0. Windows drops trailing dots and
// blanks from a part, so ".. " or "..." may mean "..".
int DotsOnly(const char* part, size_t length) {
    // For example ". ." gives 2, "a." gives 0, and blanks alone also give 0.
    int dots = 0;
    for (size_t i = 0; i < length; ++i) {
        if (part[i] == '.') {
            ++dots;
        } else if (part[i] != ' ') {
            return 0;
        }
    }
    return dots;
}

}  // namespace

bool IsPlainFileName(const char* name) {
    // DotsOnly turns away ".", ".." and "..." here; a name of blanks only is not turned away by
    // it.
    return name[0] != '\0' && DotsOnly(name, strlen(name)) == 0 &&
           strpbrk(name, "\\/:*?") == nullptr;
}

bool HasParentPart(const char* path) {
    // Walks the parts one by one; ++part steps over the separator that ended the part before. For
    // "a\..\b" the second part gives 2 dots and true; an empty path gives false at once.
    for (const char* part = path;; ++part) {
        size_t length = strcspn(part, "\\/");
        if (DotsOnly(part, length) >= 2) return true;
        part += length;
        if (*part == '\0') return false;
    }
}
