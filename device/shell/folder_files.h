// Names of the files in a folder that match a pattern.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The files (not folders) in folder (a path ending in a backslash) that match pattern, such as
// "*.wav", in the order the directory listing gives them. Empty when the folder is empty, missing
// or the composed search path would not fit.
std::vector<std::wstring> FilesInFolder(LPCWSTR folder, LPCWSTR pattern);
