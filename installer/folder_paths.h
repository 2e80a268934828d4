// Folder rules of the installer: one canonical form for every folder it installs into, folders
// compared by what they are rather than how they are spelled, and folders that can be made.
#pragma once

#include "install_description.h"

// Makes folder absolute and canonical ("." and ".." parts resolved, slashes turned into
// backslashes, no trailing backslash but a root's); false, with folder unchanged, when that
// fails or does not fit.
bool MakeCanonicalFolder(char (&folder)[kPathSize]);

// True when both name one existing folder, however each is spelled.
bool SameFolder(const char* a, const char* b);

// True when the folder exists, or could be made: an absolute path on a drive (or share) that
// exists, holding no character that a path may not hold, whose deepest existing part is a
// folder.
bool FolderCanBeMade(const char* folder);
