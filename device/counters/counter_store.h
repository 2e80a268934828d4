// The counter record and the counter database: free functions over one process-wide handle.
// Every operation but DeleteCounter returns 0 or the platform's error code.
#pragma once

#include <windows.h>

#include "pocketpc/object_store.h"

const int kCounterNameLength = 24;  // UTF-16 units with the terminator
const int kCounterFileLength = 260;  // picture and sound file names

// One counter in memory. The booleans are tested for non-zero only.
struct CounterRecord {
    WCHAR name[kCounterNameLength];
    WCHAR image[kCounterFileLength];
    WCHAR sound[kCounterFileLength];
    SHORT value;
    SHORT resetValue;
    WORD position;  // 0 to 5: shown slot; 100 and above: not shown
    BYTE hardwareKey;
    signed char action;  // above 0 counts up
    BOOL locked;
    BOOL showName;
    BOOL soundOn;
};

// The database.
extern const WCHAR kCounterDatabaseName[];  // "\Tallomat"
const DWORD kCounterDatabaseType = 0x546C6D74;  // "Tlmt"

// Stored properties of one counter record.
const CEPROPID kPositionProperty = 0x00010012;
const CEPROPID kNameProperty = 0x0001001F;
const CEPROPID kImageProperty = 0x0002001F;
const CEPROPID kSoundProperty = 0x0003001F;
const CEPROPID kValueProperty = 0x00010002;
const CEPROPID kResetValueProperty = 0x00020002;
const CEPROPID kFlagsProperty = 0x00010013;
const CEPROPID kHardwareKeyProperty = 0x00020012;

// The flags word: action byte in bits 0-7, then the booleans.
const DWORD kShowNameFlag = 0x100;
const DWORD kLockedFlag = 0x200;
const DWORD kSoundOnFlag = 0x400;
const DWORD kNewCounterFlags = 0x501;  // counts up, name shown, sound on

// Positions of 6 and above are not shown; the renumbering gives those 100 plus their index.
const WORD kShownSlots = 6;
const WORD kNotShownPosition = 100;

DWORD BuildCounterFlags(const CounterRecord& record);
void SplitCounterFlags(DWORD flags, CounterRecord* record);

// Opens the database, creating it with the sample counter on the first run. `notifyWindow`
// would receive the store's change notifications; no part of the program acts on them.
DWORD OpenCounterStore(HWND notifyWindow);
// Lets go of the database, and with it of the lock that keeps other processes out of it; the
// calls after it fail until the next OpenCounterStore.
void CloseCounterStore();

// Adds a counter after the shown ones, with the new counter's settings; each text is cut to its
// field as a read would cut it.
DWORD AddCounter(LPCWSTR name, LPCWSTR image, LPCWSTR sound);
DWORD AddBlankCounter();
DWORD AddSampleCounter();
// Deletes the counter with its history; whoever may bring it back reads the history first.
BOOL DeleteCounter(CEOID id);

DWORD CountCounters(DWORD* count);
DWORD CountShownCounters(DWORD* count);

DWORD ReadCounterAt(WORD index, CounterRecord* record, CEOID* id);
DWORD ReadCounterById(CEOID id, CounterRecord* record);

DWORD WriteCounter(CEOID id, const CounterRecord& record, WORD oldPosition, BOOL renumber);
DWORD WriteCounterValue(CEOID id, const CounterRecord& record);
DWORD WriteCounterFlags(CEOID id, const CounterRecord& record);
DWORD WriteCounterKey(CEOID id, const CounterRecord& record);

// Adds a counter with every field of `record`; a shown one takes its slot and the shown
// counters from there move down by one. `id` receives the new identifier.
DWORD AddCounterRecord(const CounterRecord& record, CEOID* id);
// Puts the shown counter `id` at slot `position` (or after the last shown one), and numbers the
// shown counters 0 to n - 1 in their order.
DWORD PlaceShownCounter(CEOID id, WORD position);
// Whether a shown counter other than `except` is bound to the hardware button `key`.
bool KeyHeldByShownCounter(BYTE key, CEOID except);
