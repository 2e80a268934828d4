#include "sync_object.h"

#include <windows.h>

#include "ceutil_interface.h"
#include "install_description.h"

const char kInvalidStore[] = "<*Invalid*>";

namespace {

constexpr int kKeyPathSize = 256;

struct CeUtil {
    CeSvcOpenFunction open;
    CeSvcOpenExFunction openEx;
    CeSvcCloseFunction close;
    CeSvcSetStringFunction setString;
    CeSvcGetStringFunction getString;
    CeSvcSetDwordFunction setDword;
    CeSvcEnumProfilesFunction enumProfiles;
};

template <typename Function>
bool Find(HMODULE library, const char* name, Function& function) {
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

void MarkDisabled(const CeUtil& ce, CeSvcHandle handle) {
    ce.setString(handle, "Store", kInvalidStore);
    ce.setDword(handle, "Disabled", 1);
}

void DisableInPartnerships(const CeUtil& ce, char* partnershipPath) {
    CeSvcHandle enumeration = nullptr;
    DWORD profile = 0;
    for (DWORD index = 0; ce.enumProfiles(&enumeration, index, &profile) == 0; ++index) {
        if (profile == kNoProfile) continue;
        CeSvcHandle partnership = nullptr;
        // The partnership root takes the profile number in place of a path.
        LPSTR profilePath = reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(profile));
        if (ce.open(kPartnershipRoot, profilePath, FALSE, &partnership) != 0) continue;
        CeSvcHandle object = nullptr;
        if (ce.openEx(partnership, partnershipPath, TRUE, &object) == 0) {
            MarkDisabled(ce, object);
            ce.close(object);
        }
        ce.close(partnership);
    }
}

}  // namespace

void DisableSyncObject(const char* syncObj) {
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
    if (!FindAll(library, ce)) {
        FreeLibrary(library);
        return;
    }

    CeSvcHandle object = nullptr;
    if (ce.open(kSyncObjectsRoot, objectPath, TRUE, &object) == 0) {
        char store[kKeyPathSize];
        const bool hasStore = ce.getString(object, "Store", store, sizeof(store)) == 0;
        // An object that already has a store is left entirely alone.
        if (!hasStore) MarkDisabled(ce, object);
        ce.close(object);
        if (hasStore) {
            FreeLibrary(library);
            return;
        }
    }
    DisableInPartnerships(ce, partnershipPath);
    FreeLibrary(library);
}
