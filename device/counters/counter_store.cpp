// The counter database "\Tallomat": one record of eight properties per counter, sorted by
// position. No cache: every call goes to the store.
#include "counters/counter_store.h"

#include <cstring>

#include "counters/counter_history.h"

const WCHAR kCounterDatabaseName[] = L"\\Tallomat";

namespace {

// Shared by every function below; INVALID_HANDLE_VALUE while the store is closed.
HANDLE counterDatabase = INVALID_HANDLE_VALUE;
// Object identifier of the database itself; CountCounters reads the record count through it.
CEOID counterDatabaseId = 0;

// Number of properties CounterProperties writes in one call.
const int kPropertyCount = 8;

// Copies a stored string into a field, cut to the field with its terminator; a cut never
// leaves half of a surrogate pair.
void CopyField(WCHAR* field, size_t fieldLength, LPCWSTR text, size_t length) {
    // Example: a 30-character text in a 24-unit field keeps 23; when the 23rd is a high surrogate
    // only 22 are kept, so the pair goes whole.
    if (length >= fieldLength) {
        length = fieldLength - 1;
        if (length > 0 && IS_HIGH_SURROGATE(text[length - 1])) --length;
    }
    memmove(field, text, length * sizeof(WCHAR));
    field[length] = 0;
}

void CopyField(WCHAR* field, size_t fieldLength, LPCWSTR text) {
    CopyField(field, fieldLength, text, wcslen(text));
}

// Moves to the record at this index in position order and returns its identifier, or 0 at the end
// or on failure; callers take ERROR_SEEK as the end.
CEOID SeekTo(DWORD index) {
    DWORD found;
    return CeSeekDatabase(counterDatabase, CEDB_SEEK_BEGINNING, index, &found);
}

// Reads the position of the current record.
DWORD ReadCurrentPosition(WORD* position) {
    CEPROPID id = kPositionProperty;
    WORD count = 1;
    LPBYTE buffer = nullptr;
    DWORD size = 0;
    DWORD error = 0;
    // Asks for this one property of the current record only.
    if (!CeReadRecordProps(counterDatabase, CEDB_ALLOWREALLOC, &count, &id, &buffer, &size))
        error = GetLastError();
    else
        *position = reinterpret_cast<CEPROPVAL*>(buffer)->val.uiVal;
    // The buffer is allocated by the call and freed whether the read succeeded or not.
    if (buffer) LocalFree(buffer);
    return error;
}

// Writes one property and leaves the rest of the record as it is.
DWORD WriteSingle(CEOID id, CEPROPID property, const CEVALUNION& value) {
    CEPROPVAL prop = {};
    prop.propid = property;
    prop.val = value;
    return CeWriteRecordProps(counterDatabase, id, 1, &prop) ? 0 : GetLastError();
}

DWORD WritePosition(CEOID id, WORD position) {
    CEVALUNION value = {};
    value.uiVal = position;
    return WriteSingle(id, kPositionProperty, value);
}

DWORD ReadCurrentCounter(CounterRecord* record) {
    WORD count = 0;
    LPBYTE buffer = nullptr;
    DWORD size = 0;
    if (!CeReadRecordProps(counterDatabase, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size)) {
        DWORD error = GetLastError();
        if (buffer) LocalFree(buffer);
        return error;
    }
    // Zeroed first, so a property missing from the record reads as 0 or an empty text.
    memset(record, 0, sizeof *record);
    const CEPROPVAL* props = reinterpret_cast<const CEPROPVAL*>(buffer);
    for (WORD i = 0; i < count; ++i) {
        const CEPROPVAL& p = props[i];
        if (p.wFlags & CEDB_PROPNOTFOUND) continue;
        switch (p.propid) {
        case kNameProperty:
            CopyField(record->name, kCounterNameLength, p.val.lpwstr);
            break;
        case kImageProperty:
            CopyField(record->image, kCounterFileLength, p.val.lpwstr);
            break;
        case kSoundProperty:
            CopyField(record->sound, kCounterFileLength, p.val.lpwstr);
            break;
        case kValueProperty:
            record->value = p.val.iVal;
            break;
        case kResetValueProperty:
            record->resetValue = p.val.iVal;
            break;
        case kPositionProperty:
            record->position = p.val.uiVal;
            break;
        case kHardwareKeyProperty:
            // Only the low byte of the stored value is kept.
            record->hardwareKey = LOBYTE(p.val.uiVal);
            break;
        case kFlagsProperty:
            SplitCounterFlags(p.val.ulVal, record);
            break;
        default:
            break;
        }
    }
    LocalFree(buffer);
    return 0;
}

// A deletion leaves a gap in the shown positions; the shown counters get 0 to n-1 again, in
// their order. Run after each deletion and at every open, so that a gap or a tie left by an
// interruption is closed as well. Records are taken first and renumbered by identifier, as
// each write may move a record among its equals.
DWORD CloseShownGaps() {
    CEOID shown[kShownSlots + 1];
    WORD positions[kShownSlots + 1];
    DWORD count = 0;
    DWORD error = 0;
    // Collects the leading shown records: in position order they come before the rest, so the
    // first position at or above kShownSlots ends the walk.
    while (count < kShownSlots + 1) {
        CEOID id = SeekTo(count);
        if (!id) {
            error = GetLastError();
            break;
        }
        error = ReadCurrentPosition(&positions[count]);
        if (error != 0 || positions[count] >= kShownSlots) break;
        shown[count++] = id;
    }
    // ERROR_SEEK only means the records ran out.
    if (error != 0 && error != ERROR_SEEK) return error;
    for (DWORD i = 0; i < count; ++i) {
        // Example: shown positions 0, 1, 3 become 0, 1, 2, and 0, 1, 1, 2 become 0, 1, 2, 3; a
        // record already at its index is not written.
        if (positions[i] == i) continue;
        error = WritePosition(shown[i], static_cast<WORD>(i));
        if (error != 0) return error;
    }
    return 0;
}

// Copies a field of a caller's record as a terminated string, cut to the field.
void FieldText(const WCHAR* field, size_t fieldLength, WCHAR* text) {
    // wcsnlen bounds the read to the field, so an unterminated field is read only to its length
    // and then cut to leave room for the terminator.
    CopyField(text, fieldLength, field, wcsnlen(field, fieldLength));
}

}  // namespace

DWORD BuildCounterFlags(const CounterRecord& record) {
    // The action takes the low byte: -1 becomes 0xFF here, and SplitCounterFlags casts it back to
    // -1.
    DWORD flags = static_cast<BYTE>(record.action);
    if (record.showName) flags |= kShowNameFlag;
    if (record.locked) flags |= kLockedFlag;
    if (record.soundOn) flags |= kSoundOnFlag;
    return flags;
}

void SplitCounterFlags(DWORD flags, CounterRecord* record) {
    record->action = static_cast<signed char>(LOBYTE(flags));
    record->showName = flags & kShowNameFlag;
    record->locked = flags & kLockedFlag;
    record->soundOn = flags & kSoundOnFlag;
}

DWORD OpenCounterStore(HWND notifyWindow) {
    // The history is closed so that it is loaded again alongside this store; its pending changes
    // are flushed first.
    CloseCounterHistory();  // opened again with the counters' store, when first needed
    if (counterDatabase != INVALID_HANDLE_VALUE) CloseHandle(counterDatabase);
    counterDatabase = INVALID_HANDLE_VALUE;
    counterDatabaseId = 0;

    CEGUID volume;
    CREATE_SYSTEMGUID(&volume);
    // Asks for the database's change notifications to be sent to notifyWindow.
    CENOTIFYREQUEST request = {sizeof request, notifyWindow, CEDB_EXNOTIFICATION, nullptr, 0};
    WCHAR name[CEDB_MAXDBASENAMELEN];
    lstrcpynW(name, kCounterDatabaseName, CEDB_MAXDBASENAMELEN);

    CEOID oid = 0;
    counterDatabase = CeOpenDatabaseEx(&volume, &oid, name, 0, 0, &request);
    if (counterDatabase != INVALID_HANDLE_VALUE) {
        counterDatabaseId = oid;
        CloseShownGaps();  // a failure leaves the gap for the next open; the store is usable
        return 0;
    }
    DWORD error = GetLastError();
    // Only a missing database is created; any other error is returned with the handle invalid.
    if (error != ERROR_FILE_NOT_FOUND) return error;

    CEDBASEINFO info = {};
    info.dwFlags = CEDB_VALIDNAME | CEDB_VALIDTYPE | CEDB_VALIDSORTSPEC | CEDB_VALIDDBFLAGS;
    lstrcpynW(info.szDbaseName, kCounterDatabaseName, CEDB_MAXDBASENAMELEN);
    info.dwDbaseType = kCounterDatabaseType;
    // One ascending sort on the position, which every index-based seek in this file relies on.
    info.wNumSortOrder = 1;
    info.rgSortSpecs[0].propid = kPositionProperty;
    info.rgSortSpecs[0].dwFlags = 0;
    if (!CeCreateDatabaseEx(&volume, &info)) return GetLastError();

    oid = 0;
    counterDatabase = CeOpenDatabaseEx(&volume, &oid, name, 0, 0, &request);
    if (counterDatabase == INVALID_HANDLE_VALUE) return GetLastError();
    counterDatabaseId = oid;
    // A newly created database starts with the sample counter.
    return AddSampleCounter();
}

void CloseCounterStore() {
    if (counterDatabase != INVALID_HANDLE_VALUE) CloseHandle(counterDatabase);
    counterDatabase = INVALID_HANDLE_VALUE;
    counterDatabaseId = 0;
}

BOOL DeleteCounter(CEOID id) {
    // The record goes first; its history and the gap in positions are dealt with only once it is
    // gone.
    if (!CeDeleteRecord(counterDatabase, id)) return FALSE;
    ClearCounterHistory(id);  // left behind on a failure, it names no counter
    CloseShownGaps();  // a failure is met again at the next open
    return TRUE;
}

DWORD CountCounters(DWORD* count) {
    CEGUID volume;
    CREATE_SYSTEMGUID(&volume);
    CEOIDINFO info;
    // Counts every record, shown or not, from the database's own information.
    if (!CeOidGetInfoEx(&volume, counterDatabaseId, &info)) return GetLastError();
    *count = info.infDatabase.wNumRecords;
    return 0;
}

DWORD CountShownCounters(DWORD* count) {
    *count = 0;
    // Shown counters come first in position order, so counting stops at the first position at or
    // above kShownSlots or at the end.
    if (!SeekTo(0)) {
        DWORD error = GetLastError();
        return error == ERROR_SEEK ? 0 : error;
    }
    for (;;) {
        WORD position = 0;
        DWORD error = ReadCurrentPosition(&position);
        if (error != 0) return error;
        if (position >= kShownSlots) return 0;
        ++*count;
        if (!SeekTo(*count)) {
            error = GetLastError();
            return error == ERROR_SEEK ? 0 : error;
        }
    }
}

DWORD ReadCounterAt(WORD index, CounterRecord* record, CEOID* id) {
    // index counts records in position order; id is set even when the read fails.
    CEOID found = SeekTo(index);
    if (!found) return GetLastError();
    DWORD error = ReadCurrentCounter(record);
    *id = found;
    return error;
}

DWORD ReadCounterById(CEOID id, CounterRecord* record) {
    DWORD index;
    // Seeks by object identifier; the index it returns is not used.
    if (!CeSeekDatabase(counterDatabase, CEDB_SEEK_CEOID, id, &index)) return GetLastError();
    return ReadCurrentCounter(record);
}

namespace {

// Every property of a counter as CeWriteRecordProps takes them, its texts cut to their fields.
class CounterProperties {
public:
    // The texts are copied into members and the properties point at them, so the object must stay
    // alive until the write is done.
    explicit CounterProperties(const CounterRecord& record) {
        FieldText(record.name, kCounterNameLength, name_);
        FieldText(record.image, kCounterFileLength, image_);
        FieldText(record.sound, kCounterFileLength, sound_);
        props_[0].propid = kPositionProperty;
        props_[0].val.uiVal = record.position;
        props_[1].propid = kNameProperty;
        props_[1].val.lpwstr = name_;
        props_[2].propid = kImageProperty;
        props_[2].val.lpwstr = image_;
        props_[3].propid = kSoundProperty;
        props_[3].val.lpwstr = sound_;
        props_[4].propid = kValueProperty;
        props_[4].val.iVal = record.value;
        props_[5].propid = kResetValueProperty;
        props_[5].val.iVal = record.resetValue;
        props_[6].propid = kFlagsProperty;
        props_[6].val.ulVal = BuildCounterFlags(record);
        props_[7].propid = kHardwareKeyProperty;
        props_[7].val.uiVal = record.hardwareKey;
    }
    CounterProperties(const CounterProperties&) = delete;  // the texts are pointed at
    CounterProperties& operator=(const CounterProperties&) = delete;

    // Identifier 0 creates a record; returns the record's identifier, or 0 on failure.
    CEOID Write(CEOID id) {
        return CeWriteRecordProps(counterDatabase, id, kPropertyCount, props_);
    }

private:
    WCHAR name_[kCounterNameLength];
    WCHAR image_[kCounterFileLength];
    WCHAR sound_[kCounterFileLength];
    CEPROPVAL props_[kPropertyCount] = {};
};

}  // namespace

DWORD WriteCounter(CEOID id, const CounterRecord& record, WORD oldPosition, BOOL renumber) {
    DWORD result = CounterProperties(record).Write(id) ? 0 : GetLastError();
    // Nothing is renumbered around a record that was not written.
    if (result != 0 || !renumber) return result;

    const WORD newPosition = record.position;
    // Example: a move from 3 to 1 gives lo 1 and hi 3; the loop visits indexes 1 to 4 and stops
    // once i passes hi.
    const WORD lo = oldPosition < newPosition ? oldPosition : newPosition;
    const WORD hi = oldPosition < newPosition ? newPosition : oldPosition;
    for (DWORD i = lo;; ++i) {
        CEOID found = SeekTo(i);
        if (!found) {
            if (GetLastError() != ERROR_SEEK) result = GetLastError();
            break;
        }
        WORD position = 0;
        DWORD error = ReadCurrentPosition(&position);
        if (error != 0) {
            result = error;
            break;
        }
        // Each other record met gets a position from its index: one more at the new position's
        // index, so it yields to the written record, the index itself otherwise, and the index
        // plus kNotShownPosition when it is not shown.
        if (found != id) {
            WORD renumbered;
            if (position >= kNotShownPosition)
                renumbered = static_cast<WORD>(i + kNotShownPosition);
            else if (i == newPosition)
                renumbered = static_cast<WORD>(i + 1);
            else
                renumbered = static_cast<WORD>(i);
            error = WritePosition(found, renumbered);
            // A failed write is remembered, but the walk goes on.
            if (error != 0) result = error;
        }
        if (hi < i) break;
    }
    return result;
}

DWORD AddCounterRecord(const CounterRecord& record, CEOID* id) {
    *id = 0;
    DWORD shown = 0;
    DWORD error = CountShownCounters(&shown);
    if (error != 0) return error;
    CounterRecord added = record;
    const bool isShown = record.position < kShownSlots;
    // Shown: first after the shown counters, then moved to its slot.
    if (isShown) added.position = static_cast<WORD>(shown);
    CEOID oid = CounterProperties(added).Write(0);
    if (!oid) return GetLastError();
    *id = oid;
    // Example: with 3 shown counters and slot 1 wanted, the record is written at 3 and then placed
    // at 1, the former 1 and 2 becoming 2 and 3.
    return isShown ? PlaceShownCounter(oid, record.position) : 0;
}

DWORD AddCounter(LPCWSTR name, LPCWSTR image, LPCWSTR sound) {
    DWORD shown = 0;
    DWORD error = CountShownCounters(&shown);
    if (error != 0) return error;
    // Every field not set below stays zero; texts longer than their fields are cut.
    CounterRecord record = {};
    CopyField(record.name, kCounterNameLength, name);
    CopyField(record.image, kCounterFileLength, image);
    CopyField(record.sound, kCounterFileLength, sound);
    // A new counter goes right after the shown counters.
    record.position = static_cast<WORD>(shown);
    SplitCounterFlags(kNewCounterFlags, &record);
    return CounterProperties(record).Write(0) ? 0 : GetLastError();
}

DWORD AddBlankCounter() { return AddCounter(L"", L"", L""); }

DWORD AddSampleCounter() { return AddCounter(L"Sample", L"Grave.gif", L"slide.wav"); }

DWORD PlaceShownCounter(CEOID id, WORD position) {
    // All positions are read before any is written: each write may move a record among its
    // equals.
    CEOID order[kShownSlots + 1];
    WORD positions[kShownSlots + 1];
    DWORD count = 0;
    DWORD error = 0;
    // Stops at kShownSlots other counters, which leaves the arrays' last entry for the placed one.
    for (DWORD index = 0; count < kShownSlots; ++index) {
        CEOID found = SeekTo(index);
        if (!found) {
            error = GetLastError();
            break;
        }
        WORD at = 0;
        error = ReadCurrentPosition(&at);
        if (error != 0 || at >= kShownSlots) break;
        // The counter being placed is left out wherever it stands now and is put back below.
        if (found == id) continue;
        positions[count] = at;
        order[count++] = found;
    }
    if (error != 0 && error != ERROR_SEEK) return error;
    // A position beyond the other shown counters is clamped: 7 with 3 others gives slot 3.
    const DWORD slot = position < count ? position : count;
    // Example: others at 0, 1, 2 and slot 1 give the order a, id, b, c, so b and c are written as
    // 2 and 3.
    for (DWORD i = count; i > slot; --i) {
        order[i] = order[i - 1];
        positions[i] = positions[i - 1];
    }
    order[slot] = id;
    positions[slot] = kNotShownPosition;  // written in any case
    for (DWORD i = 0; i <= count; ++i) {
        if (positions[i] == i) continue;
        error = WritePosition(order[i], static_cast<WORD>(i));
        if (error != 0) return error;
    }
    return 0;
}

bool KeyHeldByShownCounter(BYTE key, CEOID except) {
    // A key of 0 is never reported as held.
    if (key == 0) return false;
    DWORD shown = 0;
    // A failed count or read is reported as not held.
    if (CountShownCounters(&shown) != 0) return false;
    for (DWORD i = 0; i < shown; ++i) {
        CounterRecord other;
        CEOID otherId = 0;
        if (ReadCounterAt(static_cast<WORD>(i), &other, &otherId) != 0) return false;
        if (otherId != except && other.hardwareKey == key) return true;
    }
    return false;
}

DWORD WriteCounterValue(CEOID id, const CounterRecord& record) {
    // Writes only the value, so the record keeps its place in the position order.
    CEVALUNION value = {};
    value.iVal = record.value;
    return WriteSingle(id, kValueProperty, value);
}

DWORD WriteCounterFlags(CEOID id, const CounterRecord& record) {
    CEVALUNION value = {};
    value.ulVal = BuildCounterFlags(record);
    return WriteSingle(id, kFlagsProperty, value);
}

DWORD WriteCounterKey(CEOID id, const CounterRecord& record) {
    CEVALUNION value = {};
    // Only the low byte of the key is kept when it is read back.
    value.uiVal = record.hardwareKey;
    return WriteSingle(id, kHardwareKeyProperty, value);
}
