// Pocket PC image decompression (imgdecmp) and transparent drawing, as the handheld offers them.
// On the desktop the decoding goes through the Windows Imaging Component.
#pragma once

#include <windows.h>

struct IImageRender;

// Fills buffer with up to bufferMax bytes of the image; returns the number of bytes given,
// 0 at the end of the data.
typedef DWORD(CALLBACK* GETDATAFUNC)(LPSTR buffer, DWORD bufferMax, LPARAM lParam);
typedef void(CALLBACK* PROGRESSFUNC)(IImageRender* render, BOOL complete, LPARAM lParam);

struct DecompressImageInfo {
    DWORD dwSize;  // sizeof(DecompressImageInfo)
    LPBYTE pbBuffer;  // the caller's buffer for pfnGetData
    DWORD dwBufferMax;  // its size in bytes
    DWORD dwBufferCurrent;  // bytes of the buffer in use
    HBITMAP* phBM;  // receives the decoded bitmap (the caller owns it)
    IImageRender** ppImageRender;  // progressive rendering: not offered, receives null
    int iBitDepth;  // bits per pixel of the output bitmap
    LPARAM lParam;  // handed to both callbacks
    HDC hdc;  // display context for the output bitmap and palettes
    int iScale;  // percent of the image's own size
    int iMaxWidth;  // largest output width in pixels
    int iMaxHeight;  // largest output height in pixels
    GETDATAFUNC pfnGetData;
    PROGRESSFUNC pfnImageProgress;  // may be null
    COLORREF crTransparentOverride;  // colour of transparent pixels; 0xFFFFFFFF keeps the image's
};

// Decodes a Windows bitmap, JPEG or GIF image (and any other format the system's imaging
// component knows) into *phBM; S_OK on success, a failure code otherwise (*phBM then unchanged).
HRESULT DecompressImageIndirect(DecompressImageInfo* info);

// Draws the source (a bitmap or a display context) unscaled or stretched onto hdcDest, leaving
// out the pixels of transparentColor.
BOOL TransparentImage(HDC hdcDest, LONG dstX, LONG dstY, LONG dstCx, LONG dstCy, HANDLE hSrc,
                      LONG srcX, LONG srcY, LONG srcCx, LONG srcCy, COLORREF transparentColor);
