// Desktop only: the file that holds a database of the object store, and setting a damaged one
// aside so that a new database can be made in its place.
#pragma once

#include <windows.h>

// The path of the file of the database `name` ("\Tallomat") in the store folder.
BOOL GetDatabaseFilePath(LPCWSTR name, LPWSTR path, DWORD length);

// Moves the database's file to a name beside it that no file has ("Tallomat.cedb.damaged",
// then "...damaged2" and on), never over another file. `keptAs` receives the new path. 0 or
// the error.
DWORD SetDatabaseFileAside(LPCWSTR name, LPWSTR keptAs, DWORD length);
