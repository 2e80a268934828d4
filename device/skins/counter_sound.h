// Playing a counter's sound from the sounds folder.
#pragma once

#include <windows.h>

class Application;

// Sounds folder + sound into path (MAX_PATH characters); false, with an empty path, when the
// sound is empty or the path would not fit.
bool ComposeCounterSoundPath(Application& application, LPCWSTR sound, LPWSTR path);

// Plays the sound to its end; false when it could not be played (nothing is reported).
bool PlayCounterSound(Application& application, LPCWSTR sound);
