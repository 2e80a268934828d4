// Decoding of picture files (.bmp, .jpg, .gif) into bitmaps of the display's depth.
#pragma once

#include <windows.h>

// Decodes the file at path into *slot, at the colour depth of window's display. Returns false
// when the file cannot be opened; true otherwise, with *slot null when the file could not be
// decoded. The caller owns the bitmap.
bool DecodeImageFile(HWND window, LPCWSTR path, HBITMAP* slot);
