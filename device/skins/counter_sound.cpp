/*
 * Builds a sound's path from the application's sounds folder and plays it synchronously, so
 * PlayCounterSound returns only once the sound has ended or failed.
 */
#include "skins/counter_sound.h"

#include <mmsystem.h>
#include <strsafe.h>

#include "shell/application.h"

bool ComposeCounterSoundPath(Application& application, LPCWSTR sound, LPWSTR path) {
    if (sound == nullptr || sound[0] == L'\0' || !application.GetSoundsFolder(path) ||
        FAILED(StringCchCatW(path, MAX_PATH, sound))) {
        // Every failure leaves an empty path, never a partial one.
        path[0] = L'\0';
        return false;
    }
    return true;
}

bool PlayCounterSound(Application& application, LPCWSTR sound) {
    WCHAR path[MAX_PATH];
    if (!ComposeCounterSoundPath(application, sound, path)) return false;
    // A missing file stays silent rather than playing the system's default sound.
    return PlaySoundW(path, nullptr, SND_FILENAME | SND_SYNC | SND_NODEFAULT) != FALSE;
}
