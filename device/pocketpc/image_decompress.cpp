#include "pocketpc/image_decompress.h"

#include <objbase.h>
#include <wincodec.h>

#include <vector>

namespace {

// Image data larger than this is refused rather than gathered.
constexpr size_t MaxImageData = 64u * 1024u * 1024u;
constexpr COLORREF NoTransparentOverride = 0xFFFFFFFF;

template <typename T>
class ComPointer {
public:
    ComPointer() = default;
    ~ComPointer() {
        if (object != nullptr) object->Release();
    }
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;
    T** operator&() { return &object; }
    T* operator->() const { return object; }
    T* get() const { return object; }

private:
    T* object = nullptr;
};

// The imaging factory of the process; COM stays initialised on the thread that first decodes.
IWICImagingFactory* ImagingFactory() {
    static thread_local bool comReady = false;
    if (!comReady) {
        HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        comReady = SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE;
        if (!comReady) return nullptr;
    }
    static IWICImagingFactory* factory = nullptr;
    if (factory == nullptr) {
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
    }
    return factory;
}

bool GatherData(const DecompressImageInfo& info, std::vector<BYTE>* data) {
    for (;;) {
        DWORD got = info.pfnGetData(reinterpret_cast<LPSTR>(info.pbBuffer), info.dwBufferMax,
                                    info.lParam);
        if (got == 0) return true;
        if (got > info.dwBufferMax) got = info.dwBufferMax;
        if (data->size() + got > MaxImageData) return false;
        data->insert(data->end(), info.pbBuffer, info.pbBuffer + got);
    }
}

// Output size: the scale applied, then shrunk (keeping the aspect) to fit the limits.
void OutputSize(const DecompressImageInfo& info, UINT width, UINT height, UINT* outWidth,
                UINT* outHeight) {
    unsigned long long w = width, h = height;
    if (info.iScale > 0 && info.iScale != 100) {
        w = w * static_cast<unsigned>(info.iScale) / 100;
        h = h * static_cast<unsigned>(info.iScale) / 100;
    }
    unsigned long long maxW = info.iMaxWidth > 0 ? static_cast<unsigned>(info.iMaxWidth) : w;
    unsigned long long maxH = info.iMaxHeight > 0 ? static_cast<unsigned>(info.iMaxHeight) : h;
    if (w > maxW) {
        h = h * maxW / w;
        w = maxW;
    }
    if (h > maxH) {
        w = w * maxH / h;
        h = maxH;
    }
    *outWidth = w > 0 ? static_cast<UINT>(w) : 1;
    *outHeight = h > 0 ? static_cast<UINT>(h) : 1;
}

// A bitmap of the requested depth: compatible with hdc when that is the display's depth.
HBITMAP MakeOutputBitmap(HDC dc, int bitDepth, UINT width, UINT height) {
    int displayDepth = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    if (bitDepth == displayDepth || bitDepth <= 0) {
        return CreateCompatibleBitmap(dc, static_cast<int>(width), static_cast<int>(height));
    }
    if (bitDepth != 16 && bitDepth != 24 && bitDepth != 32) bitDepth = 24;
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
    bmi.bmiHeader.biWidth = static_cast<LONG>(width);
    bmi.bmiHeader.biHeight = static_cast<LONG>(height);
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = static_cast<WORD>(bitDepth);
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    return CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
}

HRESULT Decode(const DecompressImageInfo& info, const std::vector<BYTE>& data, HBITMAP* result) {
    IWICImagingFactory* factory = ImagingFactory();
    if (factory == nullptr) return E_FAIL;
    ComPointer<IWICStream> stream;
    HRESULT hr = factory->CreateStream(&stream);
    if (FAILED(hr)) return hr;
    hr = stream->InitializeFromMemory(const_cast<BYTE*>(data.data()),
                                      static_cast<DWORD>(data.size()));
    if (FAILED(hr)) return hr;
    ComPointer<IWICBitmapDecoder> decoder;
    hr = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                          &decoder);
    if (FAILED(hr)) return hr;
    ComPointer<IWICBitmapFrameDecode> frame;
    hr = decoder->GetFrame(0, &frame);
    if (FAILED(hr)) return hr;
    UINT width = 0, height = 0;
    hr = frame->GetSize(&width, &height);
    if (FAILED(hr) || width == 0 || height == 0) return FAILED(hr) ? hr : E_FAIL;

    UINT outWidth, outHeight;
    OutputSize(info, width, height, &outWidth, &outHeight);
    IWICBitmapSource* source = frame.get();
    ComPointer<IWICBitmapScaler> scaler;
    if (outWidth != width || outHeight != height) {
        hr = factory->CreateBitmapScaler(&scaler);
        if (FAILED(hr)) return hr;
        hr = scaler->Initialize(source, outWidth, outHeight, WICBitmapInterpolationModeFant);
        if (FAILED(hr)) return hr;
        source = scaler.get();
    }
    ComPointer<IWICFormatConverter> converter;
    hr = factory->CreateFormatConverter(&converter);
    if (FAILED(hr)) return hr;
    hr = converter->Initialize(source, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                               nullptr, 0.0, WICBitmapPaletteTypeCustom);
    if (FAILED(hr)) return hr;

    size_t stride = static_cast<size_t>(outWidth) * 4;
    size_t bytes = stride * outHeight;
    if (bytes > 0xFFFFFFFFu) return E_OUTOFMEMORY;
    std::vector<BYTE> pixels;
    pixels.resize(bytes);
    hr = converter->CopyPixels(nullptr, static_cast<UINT>(stride), static_cast<UINT>(bytes),
                               pixels.data());
    if (FAILED(hr)) return hr;

    if (info.crTransparentOverride != NoTransparentOverride) {
        for (size_t at = 0; at < bytes; at += 4) {
            if (pixels[at + 3] != 0) continue;
            pixels[at] = GetBValue(info.crTransparentOverride);
            pixels[at + 1] = GetGValue(info.crTransparentOverride);
            pixels[at + 2] = GetRValue(info.crTransparentOverride);
        }
    }

    HDC dc = info.hdc != nullptr ? info.hdc : GetDC(nullptr);
    HBITMAP bitmap = MakeOutputBitmap(dc, info.iBitDepth, outWidth, outHeight);
    if (bitmap != nullptr) {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
        bmi.bmiHeader.biWidth = static_cast<LONG>(outWidth);
        bmi.bmiHeader.biHeight = -static_cast<LONG>(outHeight);
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        if (SetDIBits(dc, bitmap, 0, outHeight, pixels.data(), &bmi, DIB_RGB_COLORS) == 0) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
    }
    if (info.hdc == nullptr) ReleaseDC(nullptr, dc);
    if (bitmap == nullptr) return E_OUTOFMEMORY;
    *result = bitmap;
    return S_OK;
}

}  // namespace

HRESULT DecompressImageIndirect(DecompressImageInfo* info) {
    if (info == nullptr || info->phBM == nullptr || info->pfnGetData == nullptr ||
        info->pbBuffer == nullptr || info->dwBufferMax == 0) {
        return E_INVALIDARG;
    }
    if (info->ppImageRender != nullptr) *info->ppImageRender = nullptr;
    std::vector<BYTE> data;
    if (!GatherData(*info, &data)) return E_OUTOFMEMORY;
    info->dwBufferCurrent = 0;
    if (data.empty()) return E_FAIL;
    HBITMAP bitmap = nullptr;
    HRESULT hr = Decode(*info, data, &bitmap);
    if (FAILED(hr)) return hr;
    *info->phBM = bitmap;
    if (info->pfnImageProgress != nullptr) info->pfnImageProgress(nullptr, TRUE, info->lParam);
    return S_OK;
}

BOOL TransparentImage(HDC hdcDest, LONG dstX, LONG dstY, LONG dstCx, LONG dstCy, HANDLE hSrc,
                      LONG srcX, LONG srcY, LONG srcCx, LONG srcCy, COLORREF transparentColor) {
    if (hdcDest == nullptr || hSrc == nullptr) return FALSE;
    DWORD type = GetObjectType(hSrc);
    if (type == OBJ_DC || type == OBJ_MEMDC) {
        return TransparentBlt(hdcDest, dstX, dstY, dstCx, dstCy, static_cast<HDC>(hSrc), srcX,
                              srcY, srcCx, srcCy, transparentColor);
    }
    if (type != OBJ_BITMAP) return FALSE;
    HDC source = CreateCompatibleDC(hdcDest);
    if (source == nullptr) return FALSE;
    HGDIOBJ old = SelectObject(source, hSrc);
    BOOL drawn = old != nullptr && TransparentBlt(hdcDest, dstX, dstY, dstCx, dstCy, source, srcX,
                                                  srcY, srcCx, srcCy, transparentColor);
    if (old != nullptr) SelectObject(source, old);
    DeleteDC(source);
    return drawn;
}
