// Registration of a component's ActiveSync synchronisation object as disabled, through CEUTIL.
#pragma once

class InstallJournal;

extern const char kInvalidStore[];

// Marks the object as disabled under the common objects and under every partnership, unless it
// already has a store; each object's old settings go into the journal first. Silent: CEUTIL
// absent or failing leaves everything as it is.
void DisableSyncObject(const char* syncObj, InstallJournal& journal);
