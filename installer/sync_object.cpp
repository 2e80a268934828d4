/*
 * Disables a component's ActiveSync synchronisation object through functions looked up in CEUTIL
 * at run time. DisableSyncObject builds the object's two key paths, loads the library and marks
 * the common object; unless that object already has a store, it then walks every partnership
 * profile and marks the object there as well. Each mark first hands the old settings to the
 * journal and writes only when that record succeeded, so a rollback can restore them.
 */
#include "sync_object.h"

#include <windows.h>

#include "ceutil_interface.h"
#include "install_description.h"
#include "install_journal.h"

const char kInvalidStore[] = "<*Invalid*>";

namespace {

constexpr int kKeyPathSize = 256;

// Entry points of CEUTIL; every one but getDword must be found before any is called.
struct CeUtil {
    CeSvcOpenFunction open;
    CeSvcOpenExFunction openEx;
    CeSvcCloseFunction close;
    CeSvcSetStringFunction setString;
    CeSvcGetStringFunction getString;
    CeSvcSetDwordFunction setDword;
    CeSvcEnumProfilesFunction enumProfiles;
    // Optional: lets the journal record an old "Disabled".
    CeSvcGetDwordFunction getDword;
};

template <typename Function>
bool Find(HMODULE library, const char* name, Function& function) {
    // The cast through void* turns GetProcAddress's result into the specific function pointer
    // type.
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return function != nullptr;
}

bool FindAll(HMODULE library, CeUtil& ce) {
    return Find(library, "CeSvcOpen", ce.open) && Find(library, "CeSvcOpenEx", ce.openEx) &&
           Find(library, "CeSvcClose", ce.close) && Find(library, "CeSvcSetString", ce.setString) &&
           Find(library, "CeSvcGetString", ce.getString) &&
           Find(library, "CeSvcSetDword", ce.setDword) &&
           Find(library, "CeSvcEnumProfiles", ce.enumProfiles);
}

// Journals the object's settings, then marks it; an object whose settings cannot be journaled
// is left alone.
void MarkDisabled(const CeUtil& ce, CeSvcHandle handle, InstallJournal& journal, UINT root,
                  DWORD profile, const char* path) {
    char store[kKeyPathSize];
    // A CEUTIL call counts as succeeded when it returns 0; a "Store" that cannot be read is
    // journaled as absent.
    const bool hasStore = ce.getString(handle, "Store", store, sizeof(store)) == 0;
    DWORD disabled = 0;
    // Without getDword the old "Disabled" is journaled as absent.
    const bool hasDisabled = ce.getDword && ce.getDword(handle, "Disabled", &disabled) == 0;
    if (!journal.BeforeSyncChange(root, profile, path, hasStore, hasStore ? store : "", hasDisabled,
                                  disabled)) {
        return;
    }
    ce.setString(handle, "Store", kInvalidStore);
    ce.setDword(handle, "Disabled", 1);
    // A kill test may end the process here, with both the record and the writes done.
    InstallJournal::KillPoint();
}

void DisableInPartnerships(const CeUtil& ce, char* partnershipPath, InstallJournal& journal) {
    CeSvcHandle enumeration = nullptr;
    DWORD profile = 0;
    // enumeration carries the walk's state from call to call; the walk ends at the first non-zero
    // result.
    for (DWORD index = 0; ce.enumProfiles(&enumeration, index, &profile) == 0; ++index) {
        if (profile == kNoProfile) continue;
        CeSvcHandle partnership = nullptr;
        // The partnership root takes the profile number in place of a path.
        LPSTR profilePath = reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(profile));
        if (ce.open(kPartnershipRoot, profilePath, FALSE, &partnership) != 0) continue;
        CeSvcHandle object = nullptr;
        if (ce.openEx(partnership, partnershipPath, TRUE, &object) == 0) {
            MarkDisabled(ce, object, journal, kPartnershipRoot, profile, partnershipPath);
            ce.close(object);
        }
        ce.close(partnership);
    }
}

}  // namespace

void DisableSyncObject(const char* syncObj, InstallJournal& journal) {
    char objectPath[kKeyPathSize] = "Objects\\";
    char partnershipPath[kKeyPathSize] = "Services\\Synchronization\\Objects\\";
    // A name that does not fit a key path is not cut into another object's name.
    if (!AppendToPath(objectPath, kKeyPathSize, syncObj) ||
        !AppendToPath(partnershipPath, kKeyPathSize, syncObj)) {
        return;
    }

    HMODULE library = LoadLibraryA("CEUTIL");
    if (!library) return;
    CeUtil ce;
    // Looked up apart from FindAll because it is optional; a null getDword is allowed.
    Find(library, "CeSvcGetDword", ce.getDword);
    if (!FindAll(library, ce)) {
        FreeLibrary(library);
        return;
    }

    CeSvcHandle object = nullptr;
    if (ce.open(kSyncObjectsRoot, objectPath, TRUE, &object) == 0) {
        char store[kKeyPathSize];
        const bool hasStore = ce.getString(object, "Store", store, sizeof(store)) == 0;
        // An object that already has a store is left entirely alone.
        if (!hasStore) MarkDisabled(ce, object, journal, kSyncObjectsRoot, 0, objectPath);
        ce.close(object);
        if (hasStore) {
            FreeLibrary(library);
            return;
        }
    }
    // Also reached when the common object cannot be opened.
    DisableInPartnerships(ce, partnershipPath, journal);
    FreeLibrary(library);
}
