// Registration of a component's ActiveSync synchronisation object as disabled, through CEUTIL.
#pragma once

extern const char kInvalidStore[];

// Marks the object as disabled under the common objects and under every partnership, unless it
// already has a store. Silent: CEUTIL absent or failing leaves everything as it is.
void DisableSyncObject(const char* syncObj);
