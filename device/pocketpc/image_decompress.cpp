/*
 * Implements the handheld's image decompression and transparent drawing on the desktop through the
 * Windows Imaging Component. DecompressImageIndirect gathers the whole image from the caller's
 * callback into per-thread buffers. Decode then opens a decoder, picked by signature where
 * possible, scales the first frame, and copies it out as 32-bit BGRA. It recolours transparent
 * pixels when asked and packs the result into a GDI bitmap of the wanted depth. TransparentImage
 * stands apart and wraps TransparentBlt.
 */
#include "pocketpc/image_decompress.h"

#include <objbase.h>
#include <wincodec.h>

#include <cstring>
#include <vector>

namespace {

// Image data larger than this is refused rather than gathered.
constexpr size_t kMaxImageData = 64u * 1024u * 1024u;
// Sentinel for crTransparentOverride: with it the image's colours stay; any other value recolours
// pixels whose alpha is 0.
constexpr COLORREF kNoTransparentOverride = 0xFFFFFFFF;

// Holds one COM reference and releases it on destruction; copying is deleted so it is released
// once. operator& hands out the slot for an out-parameter on a still-null pointer.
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
    // COM is set up once per thread; RPC_E_CHANGED_MODE means the thread already has another
    // apartment, and that is accepted as ready.
    static thread_local bool comReady = false;
    if (!comReady) {
        HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        comReady = SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE;
        if (!comReady) return nullptr;
    }
    // Shared by all later calls once made; a failed creation leaves it null, so the next call
    // tries again.
    static IWICImagingFactory* factory = nullptr;
    if (factory == nullptr) {
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
    }
    return factory;
}

// Working memory of the decoder, kept between calls on a thread so that decoding a skin's
// pictures one after the other does not map and unmap large blocks each time.
struct WorkBuffers {
    std::vector<BYTE> data;
    std::vector<BYTE> rows;
    std::vector<BYTE> pixels;
};

// Buffers whose capacity grows past 4 MiB are freed after a call; smaller ones keep their
// capacity.
constexpr size_t kKeptBufferBytes = 4u * 1024u * 1024u;

WorkBuffers& Buffers() {
    static thread_local WorkBuffers buffers;
    return buffers;
}

// Gives back what a large picture took, keeping what a skin's pictures need.
void TrimBuffers(WorkBuffers& buffers) {
    for (std::vector<BYTE>* buffer : {&buffers.data, &buffers.rows, &buffers.pixels}) {
        buffer->clear();
        // clear() keeps the capacity; only swapping with an empty vector releases the memory.
        if (buffer->capacity() > kKeptBufferBytes) std::vector<BYTE>().swap(*buffer);
    }
}

// Appends chunks until the callback returns 0. It returns false only when the total would pass
// kMaxImageData; no data at all still gives true with an empty buffer, which the caller turns into
// E_FAIL.
bool GatherData(const DecompressImageInfo& info, std::vector<BYTE>* data) {
    for (;;) {
        DWORD got =
            info.pfnGetData(reinterpret_cast<LPSTR>(info.pbBuffer), info.dwBufferMax, info.lParam);
        if (got == 0) return true;
        // A count above the buffer size is clamped, so the copy never reads past pbBuffer.
        if (got > info.dwBufferMax) got = info.dwBufferMax;
        if (data->size() + got > kMaxImageData) return false;
        data->insert(data->end(), info.pbBuffer, info.pbBuffer + got);
    }
}

// Output size: the scale applied, then shrunk (keeping the aspect) to fit the limits.
void OutputSize(const DecompressImageInfo& info, UINT width, UINT height, UINT* outWidth,
                UINT* outHeight) {
    unsigned long long w = width, h = height;
    // A scale of 0, below 0 or 100 keeps the size; 640 x 480 at 50 gives 320 x 240.
    if (info.iScale > 0 && info.iScale != 100) {
        w = w * static_cast<unsigned>(info.iScale) / 100;
        h = h * static_cast<unsigned>(info.iScale) / 100;
    }
    unsigned long long maxW = info.iMaxWidth > 0 ? static_cast<unsigned>(info.iMaxWidth) : w;
    unsigned long long maxH = info.iMaxHeight > 0 ? static_cast<unsigned>(info.iMaxHeight) : h;
    // The limits apply in turn and keep the aspect; a limit of 0 or less means none. 800 x 600
    // with limits 400 and 150 becomes 400 x 300, then 200 x 150. A side rounded down to 0 becomes
    // 1.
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

// The decoder for the data's signature, or null to let the factory search for one.
const CLSID* DecoderFor(const std::vector<BYTE>& data) {
    auto starts = [&](const char* signature, size_t length) {
        return data.size() >= length && memcmp(data.data(), signature, length) == 0;
    };
    if (starts("BM", 2)) return &CLSID_WICBmpDecoder;
    if (starts("GIF8", 4)) return &CLSID_WICGifDecoder;
    if (starts("\xFF\xD8\xFF", 3)) return &CLSID_WICJpegDecoder;
    if (starts("\x89PNG", 4)) return &CLSID_WICPngDecoder;
    return nullptr;
}

// The class factory of a decoder, kept for the process: making each decoder through the
// registry costs more than decoding a small picture.
IClassFactory* DecoderClassFactory(const CLSID& decoder) {
    // One slot per decoder that DecoderFor can name, filled on first use; a failed
    // CoGetClassObject leaves it null, so it is retried next time.
    static struct {
        const CLSID* clsid;
        IClassFactory* factory;
    } cache[] = {{&CLSID_WICBmpDecoder, nullptr},
                 {&CLSID_WICGifDecoder, nullptr},
                 {&CLSID_WICJpegDecoder, nullptr},
                 {&CLSID_WICPngDecoder, nullptr}};
    for (auto& entry : cache) {
        if (*entry.clsid != decoder) continue;
        if (entry.factory == nullptr)
            CoGetClassObject(decoder, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&entry.factory));
        return entry.factory;
    }
    return nullptr;
}

// The decoder picked by signature is tried first. If it cannot be made or fails to initialise, the
// factory searches the registered decoders, so data with a misleading signature can still decode.
HRESULT OpenDecoder(IWICImagingFactory* factory, IWICStream* stream, const std::vector<BYTE>& data,
                    IWICBitmapDecoder** decoder) {
    if (const CLSID* known = DecoderFor(data)) {
        IClassFactory* classFactory = DecoderClassFactory(*known);
        HRESULT hr = classFactory != nullptr
                         ? classFactory->CreateInstance(nullptr, IID_IWICBitmapDecoder,
                                                        reinterpret_cast<void**>(decoder))
                         : E_FAIL;
        if (SUCCEEDED(hr)) {
            hr = (*decoder)->Initialize(stream, WICDecodeMetadataCacheOnDemand);
            if (SUCCEEDED(hr)) return hr;
            (*decoder)->Release();
            *decoder = nullptr;
            // Initialize may have moved the stream, so it goes back to the start for the search.
            LARGE_INTEGER origin = {};
            stream->Seek(origin, STREAM_SEEK_SET, nullptr);
        }
    }
    return factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand,
                                            decoder);
}

// The source's pixels as rows of 32-bit blue, green, red, alpha, top row first.
HRESULT CopyBgra(IWICImagingFactory* factory, IWICBitmapSource* source, UINT width, UINT height,
                 std::vector<BYTE>* rows, std::vector<BYTE>* pixels) {
    // Output rows are 4 bytes per pixel with no padding; 1000 x 1000 needs 4,000,000 bytes. A size
    // beyond a UINT is refused because CopyPixels takes UINT sizes.
    size_t stride = static_cast<size_t>(width) * 4;
    size_t bytes = stride * height;
    if (bytes > 0xFFFFFFFFu) return E_OUTOFMEMORY;
    pixels->resize(bytes);
    WICPixelFormatGUID format = {};
    source->GetPixelFormat(&format);
    if (format == GUID_WICPixelFormat24bppBGR) {
        // Copied as it is and widened here, which is quicker than a format converter.
        size_t packed = static_cast<size_t>(width) * 3;
        rows->resize(packed * height);
        HRESULT hr = source->CopyPixels(nullptr, static_cast<UINT>(packed),
                                        static_cast<UINT>(rows->size()), rows->data());
        if (FAILED(hr)) return hr;
        const BYTE* in = rows->data();
        BYTE* out = pixels->data();
        // Each 3-byte pixel becomes 4 with opaque alpha 0xFF; the rows were copied unpadded
        // (stride width * 3), so i and o stay in step.
        for (size_t i = 0, o = 0; i < rows->size(); i += 3, o += 4) {
            out[o] = in[i];
            out[o + 1] = in[i + 1];
            out[o + 2] = in[i + 2];
            out[o + 3] = 0xFF;
        }
        return S_OK;
    }
    if (format == GUID_WICPixelFormat32bppBGRA || format == GUID_WICPixelFormat32bppBGR) {
        return source->CopyPixels(nullptr, static_cast<UINT>(stride), static_cast<UINT>(bytes),
                                  pixels->data());
    }
    // Any other format goes through a converter to 32-bit BGRA, without dithering.
    ComPointer<IWICFormatConverter> converter;
    HRESULT hr = factory->CreateFormatConverter(&converter);
    if (FAILED(hr)) return hr;
    hr = converter->Initialize(source, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                               nullptr, 0.0, WICBitmapPaletteTypeCustom);
    if (FAILED(hr)) return hr;
    return converter->CopyPixels(nullptr, static_cast<UINT>(stride), static_cast<UINT>(bytes),
                                 pixels->data());
}

// A bitmap of bitDepth bits per pixel holding the pixels: a DIB section written directly for
// 16, 24 and 32 bits, otherwise a bitmap compatible with dc.
HBITMAP MakeBitmap(HDC dc, int bitDepth, UINT width, UINT height, const std::vector<BYTE>& pixels) {
    // Other depths get a device-compatible bitmap, and SetDIBits translates the 32-bit pixels into
    // it; if SetDIBits fails, the bitmap is deleted and null is returned.
    if (bitDepth != 16 && bitDepth != 24 && bitDepth != 32) {
        HBITMAP bitmap =
            CreateCompatibleBitmap(dc, static_cast<int>(width), static_cast<int>(height));
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
        bmi.bmiHeader.biWidth = static_cast<LONG>(width);
        bmi.bmiHeader.biHeight = -static_cast<LONG>(height);
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        if (bitmap != nullptr &&
            SetDIBits(dc, bitmap, 0, height, pixels.data(), &bmi, DIB_RGB_COLORS) == 0) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
        return bitmap;
    }
    struct {
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } bmi = {};
    bmi.header.biSize = sizeof bmi.header;
    bmi.header.biWidth = static_cast<LONG>(width);
    bmi.header.biHeight = static_cast<LONG>(height);
    bmi.header.biPlanes = 1;
    bmi.header.biBitCount = static_cast<WORD>(bitDepth);
    // 16 bits use BI_BITFIELDS with the 5-6-5 masks below, red in the top 5 bits and blue in the
    // low 5; 24 and 32 bits use BI_RGB.
    bmi.header.biCompression = bitDepth == 16 ? BI_BITFIELDS : BI_RGB;
    bmi.masks[0] = 0xF800;
    bmi.masks[1] = 0x07E0;
    bmi.masks[2] = 0x001F;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&bmi), DIB_RGB_COLORS,
                                      &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) return bitmap;
    // Rows are padded to 4 bytes: width 10 at 24 bits gives (240 + 31) / 32 * 4 = 32 bytes.
    size_t stride = ((static_cast<size_t>(width) * bitDepth + 31) / 32) * 4;
    for (UINT y = 0; y < height; ++y) {
        // Bottom-up: the first row in memory is the picture's last.
        BYTE* out = static_cast<BYTE*>(bits) + stride * (height - 1 - y);
        const BYTE* in = pixels.data() + static_cast<size_t>(y) * width * 4;
        for (UINT x = 0; x < width; ++x, in += 4) {
            if (bitDepth == 32) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = 0;
                out += 4;
            } else if (bitDepth == 24) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out += 3;
            } else {
                // Keeps the top 5, 6 and 5 bits of red, green and blue: (255, 0, 0) gives 0xF800,
                // which is stored low byte first.
                WORD packed =
                    static_cast<WORD>(((in[2] >> 3) << 11) | ((in[1] >> 2) << 5) | (in[0] >> 3));
                out[0] = static_cast<BYTE>(packed & 0xFF);
                out[1] = static_cast<BYTE>(packed >> 8);
                out += 2;
            }
        }
    }
    GdiFlush();
    return bitmap;
}

// Leaves *result untouched on any failure. Each COM object made here lives in a ComPointer, so an
// early return releases whatever was made; the shared factory is kept.
HRESULT Decode(const DecompressImageInfo& info, WorkBuffers& work, HBITMAP* result) {
    IWICImagingFactory* factory = ImagingFactory();
    if (factory == nullptr) return E_FAIL;
    ComPointer<IWICStream> stream;
    HRESULT hr = factory->CreateStream(&stream);
    if (FAILED(hr)) return hr;
    // The stream reads work.data in place, so that buffer must not change while decoding runs.
    hr = stream->InitializeFromMemory(work.data.data(), static_cast<DWORD>(work.data.size()));
    if (FAILED(hr)) return hr;
    ComPointer<IWICBitmapDecoder> decoder;
    hr = OpenDecoder(factory, stream.get(), work.data, &decoder);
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
    // A scaler with Fant interpolation is used only when OutputSize changed the size.
    if (outWidth != width || outHeight != height) {
        hr = factory->CreateBitmapScaler(&scaler);
        if (FAILED(hr)) return hr;
        hr = scaler->Initialize(source, outWidth, outHeight, WICBitmapInterpolationModeFant);
        if (FAILED(hr)) return hr;
        source = scaler.get();
    }
    std::vector<BYTE>& pixels = work.pixels;
    hr = CopyBgra(factory, source, outWidth, outHeight, &work.rows, &pixels);
    if (FAILED(hr)) return hr;

    // Pixels with alpha 0 get the override's blue, green and red; 0x00FF00FF gives B 0xFF, G 0x00,
    // R 0xFF, and alpha stays 0.
    if (info.crTransparentOverride != kNoTransparentOverride) {
        for (size_t at = 0; at < pixels.size(); at += 4) {
            if (pixels[at + 3] != 0) continue;
            pixels[at] = GetBValue(info.crTransparentOverride);
            pixels[at + 1] = GetGValue(info.crTransparentOverride);
            pixels[at + 2] = GetRValue(info.crTransparentOverride);
        }
    }

    HDC dc = info.hdc != nullptr ? info.hdc : GetDC(nullptr);
    // An iBitDepth of 0 or less takes the device's depth, bits per pixel times planes.
    int depth = info.iBitDepth > 0 ? info.iBitDepth
                                   : GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    HBITMAP bitmap = MakeBitmap(dc, depth, outWidth, outHeight, pixels);
    if (info.hdc == nullptr) ReleaseDC(nullptr, dc);
    if (bitmap == nullptr) return E_OUTOFMEMORY;
    *result = bitmap;
    return S_OK;
}

}  // namespace

// Past the argument checks, every path resets dwBufferCurrent to 0 and trims the buffers. On
// failure *phBM is unchanged; on success the progress callback, if any, is called once with
// complete TRUE and no render.
HRESULT DecompressImageIndirect(DecompressImageInfo* info) {
    if (info == nullptr || info->phBM == nullptr || info->pfnGetData == nullptr ||
        info->pbBuffer == nullptr || info->dwBufferMax == 0) {
        return E_INVALIDARG;
    }
    if (info->ppImageRender != nullptr) *info->ppImageRender = nullptr;
    WorkBuffers& work = Buffers();
    HBITMAP bitmap = nullptr;
    HRESULT hr = E_OUTOFMEMORY;
    // Avoids regrowth for small images, and does nothing when an earlier call left more capacity.
    work.data.reserve(64 * 1024);
    // hr stays E_OUTOFMEMORY when the data pass kMaxImageData.
    if (GatherData(*info, &work.data))
        hr = work.data.empty() ? E_FAIL : Decode(*info, work, &bitmap);
    info->dwBufferCurrent = 0;
    TrimBuffers(work);
    if (FAILED(hr)) return hr;
    *info->phBM = bitmap;
    if (info->pfnImageProgress != nullptr) info->pfnImageProgress(nullptr, TRUE, info->lParam);
    return S_OK;
}

// A DC source is drawn directly. A bitmap is selected into a temporary DC compatible with hdcDest
// and selected out again before that DC is deleted; other object types fail.
BOOL TransparentImage(HDC hdcDest, LONG dstX, LONG dstY, LONG dstCx, LONG dstCy, HANDLE hSrc,
                      LONG srcX, LONG srcY, LONG srcCx, LONG srcCy, COLORREF transparentColor) {
    if (hdcDest == nullptr || hSrc == nullptr) return FALSE;
    DWORD type = GetObjectType(hSrc);
    if (type == OBJ_DC || type == OBJ_MEMDC) {
        return TransparentBlt(hdcDest, dstX, dstY, dstCx, dstCy, static_cast<HDC>(hSrc), srcX, srcY,
                              srcCx, srcCy, transparentColor);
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
