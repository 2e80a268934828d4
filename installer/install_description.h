// The install description: what "Install.ini" says about one installation run.
#pragma once

#include <windows.h>

// Every path of the installer is held in this many bytes (259 characters and the terminator).
constexpr int kPathSize = MAX_PATH;
// Every value read from "Install.ini" other than a path is held in this many bytes.
constexpr int kValueSize = 256;
constexpr int kMaxComponents = 10;
constexpr int kPackageSuffixCount = 6;

// The package files of a component are its FileRoot followed by each of these, in this order.
extern const char* const PackageSuffixes[kPackageSuffixCount];

extern const char kInstallIniPath[];
extern const char kInstallerSection[];
extern const char kNotEnoughInformation[];

struct ComponentRecord {
    char targetFolder[kPathSize];
    char installSubDir[kPathSize];
    char productName[kValueSize];
    char productDesc[kValueSize];
    char displayName[kValueSize];
    char fileRoot[kPathSize];
    char syncObj[kValueSize];
    LONG numBytes;
    BOOL selected;
    // For the system's list of programs.
    char displayVersion[kValueSize];
    char publisher[kValueSize];
};

struct InstallDescription {
    char messageFile[kPathSize];
    char productTitle[kValueSize];
    char appManagerPath[kPathSize];
    char installFolder[kPathSize];
    ComponentRecord components[kMaxComponents];
    int componentCount;
};

// Reads the global keys and every component section; shows the failure message itself.
bool LoadInstallDescription(InstallDescription& description, HWND owner);

// True when the section names a component (it has a ProductName).
bool ReadComponentSection(ComponentRecord& record, const char* section);

// Composes the default install folder from the Application Manager's folder and "InstallDir".
// A folder that would not fit in a path buffer is refused: the install folder is left empty.
bool ComposeInstallFolder(InstallDescription& description);

// Fills the record's target folder from the install folder and its InstallSubDir.
// A folder that would not fit, or an empty install folder, is refused: the target folder is left
// empty.
bool ComposeComponentFolder(ComponentRecord& record, const char* installFolder);

// The component's Application Manager file: target folder, '\', FileRoot, ".ini".
// Gives false and an empty path when that path would not fit.
bool BuildIniPath(const ComponentRecord& record, char (&path)[kPathSize]);

// Appends source to the path held in buffer; false, with buffer unchanged, when it does not fit.
bool AppendToPath(char* buffer, int bufferSize, const char* source);

// True for a name that stays in the folder it is put in: not empty, no path separator, drive
// colon or wildcard, and not made of dots (and blanks) only.
bool IsPlainFileName(const char* name);

// True when one of the path's parts (between backslashes or slashes) leads to the parent: "..",
// or any part of dots and blanks with more than one dot.
bool HasParentPart(const char* path);
