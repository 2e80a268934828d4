// Object-store property databases of the handheld: the records and calls that the desktop
// headers lack. Each database lives in one file of this layer's own format in a per-user folder.
#pragma once

#include <windows.h>

typedef DWORD CEOID;
typedef CEOID* PCEOID;
typedef DWORD CEPROPID;
typedef CEPROPID* PCEPROPID;

// Volume identifier; all zeros names the object store itself.
struct CEGUID {
    DWORD Data1;
    DWORD Data2;
    DWORD Data3;
    DWORD Data4;
};
typedef CEGUID* PCEGUID;

#define CREATE_SYSTEMGUID(pguid) (memset((pguid), 0, sizeof(CEGUID)))
#define CHECK_SYSTEMGUID(pguid) \
    (!((pguid)->Data1 | (pguid)->Data2 | (pguid)->Data3 | (pguid)->Data4))

// Value types: the low word of a property identifier.
#define CEVT_I2 2
#define CEVT_I4 3
#define CEVT_R8 5
#define CEVT_BOOL 11
#define CEVT_UI2 18
#define CEVT_UI4 19
#define CEVT_LPWSTR 31
#define CEVT_FILETIME 64
#define CEVT_BLOB 65

#define TypeFromPropID(propid) LOWORD(propid)

struct CEBLOB {
    DWORD dwCount;
    LPBYTE lpb;
};

union CEVALUNION {
    short iVal;
    USHORT uiVal;
    long lVal;
    ULONG ulVal;
    FILETIME filetime;
    LPWSTR lpwstr;
    CEBLOB blob;
    BOOL boolVal;
    double dblVal;
};

struct CEPROPVAL {
    CEPROPID propid;
    WORD wLenData;
    WORD wFlags;
    CEVALUNION val;
};
typedef CEPROPVAL* PCEPROPVAL;

// CEPROPVAL.wFlags
#define CEDB_PROPNOTFOUND 0x0100
#define CEDB_PROPDELETE 0x0200

// Largest data of one property in bytes.
#define CEDB_MAXDATABLOCKSIZE 4092
#define CEDB_MAXDATABLOCKS 16
#define CEDB_MAXPROPDATASIZE (CEDB_MAXDATABLOCKSIZE * CEDB_MAXDATABLOCKS)

#define CEDB_MAXDBASENAMELEN 32
#define CEDB_MAXSORTORDER 4

struct SORTORDERSPEC {
    CEPROPID propid;
    DWORD dwFlags;
};

// SORTORDERSPEC.dwFlags
#define CEDB_SORT_DESCENDING 0x00000001
#define CEDB_SORT_CASEINSENSITIVE 0x00000002
#define CEDB_SORT_UNKNOWNFIRST 0x00000004
#define CEDB_SORT_GENERICORDER 0x00000008

struct CEDBASEINFO {
    DWORD dwFlags;
    WCHAR szDbaseName[CEDB_MAXDBASENAMELEN];
    DWORD dwDbaseType;
    WORD wNumRecords;
    WORD wNumSortOrder;
    DWORD dwSize;
    FILETIME ftLastModified;
    SORTORDERSPEC rgSortSpecs[CEDB_MAXSORTORDER];
};

// CEDBASEINFO.dwFlags: which members are valid, and the database flags.
#define CEDB_VALIDNAME 0x0001
#define CEDB_VALIDTYPE 0x0002
#define CEDB_VALIDSORTSPEC 0x0004
#define CEDB_VALIDMODTIME 0x0008
#define CEDB_VALIDDBFLAGS 0x0010
#define CEDB_VALIDCREATE (CEDB_VALIDNAME | CEDB_VALIDTYPE | CEDB_VALIDSORTSPEC | CEDB_VALIDDBFLAGS)
#define CEDB_NOCOMPRESS 0x00010000

struct CEFILEINFO {
    DWORD dwAttributes;
    CEOID oidParent;
    WCHAR szFileName[MAX_PATH];
    FILETIME ftLastChanged;
    DWORD dwLength;
};

struct CEDIRINFO {
    DWORD dwAttributes;
    CEOID oidParent;
    WCHAR szDirName[MAX_PATH];
};

struct CERECORDINFO {
    CEOID oidParent;
};

#define OBJTYPE_INVALID 0
#define OBJTYPE_FILE 1
#define OBJTYPE_DIRECTORY 2
#define OBJTYPE_DATABASE 3
#define OBJTYPE_RECORD 4

struct CEOIDINFO {
    WORD wObjType;
    WORD wPad;
    union {
        CEFILEINFO infFile;
        CEDIRINFO infDirectory;
        CEDBASEINFO infDatabase;
        CERECORDINFO infRecord;
    };
};

struct CENOTIFYREQUEST {
    DWORD dwSize;
    HWND hwnd;
    DWORD dwFlags;
    HANDLE hHeap;
    DWORD dwParam;
};

#define CEDB_EXNOTIFICATION 0x00000001

// CeOpenDatabaseEx flags: each CeReadRecordProps moves on to the next record.
#define CEDB_AUTOINCREMENT 0x00000001

// CeReadRecordProps flags: the buffer was made with LocalAlloc and may be replaced.
#define CEDB_ALLOWREALLOC 0x00000001

// CeSeekDatabase seek types.
#define CEDB_SEEK_CEOID 0x00000001
#define CEDB_SEEK_BEGINNING 0x00000002
#define CEDB_SEEK_END 0x00000004
#define CEDB_SEEK_CURRENT 0x00000008

// Each call sets the last error on failure. The database handle is closed with CloseHandle.
// Change notifications are not sent on the desktop: the request's window is ignored.
HANDLE CeOpenDatabaseEx(PCEGUID pguid, PCEOID poid, LPWSTR lpszName, CEPROPID propid, DWORD dwFlags,
                        CENOTIFYREQUEST* pRequest);
CEOID CeCreateDatabaseEx(PCEGUID pguid, CEDBASEINFO* pInfo);
CEOID CeSeekDatabase(HANDLE hDatabase, DWORD dwSeekType, DWORD dwValue, LPDWORD lpdwIndex);
CEOID CeReadRecordProps(HANDLE hDbase, DWORD dwFlags, LPWORD lpcPropID, CEPROPID* rgPropID,
                        LPBYTE* lplpBuffer, LPDWORD lpcbBuffer);
CEOID CeWriteRecordProps(HANDLE hDbase, CEOID oidRecord, WORD cPropID, CEPROPVAL* rgPropVal);
BOOL CeDeleteRecord(HANDLE hDatabase, CEOID oidRecord);
BOOL CeOidGetInfoEx(PCEGUID pguid, CEOID oid, CEOIDINFO* oidInfo);

// Desktop only: the folder that holds the database files. The default is the user's local
// application data folder followed by "\Tallomat\"; a null or empty folder restores it.
// Handles opened before a change keep their database.
void SetObjectStoreFolder(LPCWSTR folder);
// Copies the folder, with a trailing backslash, into `folder`; false if it does not fit.
BOOL GetObjectStoreFolder(LPWSTR folder, DWORD length);

// Desktop only: the room kept ahead for changes in each database file written from now on, in
// bytes, rounded up to a multiple of 8 and at most 1 MiB. Each change goes into that room in
// place; the change that finds it full rewrites the file. 0: every change rewrites the file.
const DWORD kDefaultJournalSize = 32 * 1024;
void SetObjectStoreJournalSize(DWORD bytes);
