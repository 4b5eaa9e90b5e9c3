// PNG and GIF through the Windows Imaging Component, the system's own
// decoders, kept up with the system's security fixes. The decoder of each
// format is asked for by name, so a codec installed by another program never
// sees the file. WIC hands over a GIF's frames as stored (their place, their
// indices, their colour table and control block), which GifComposer then
// puts together as on every other system.
#include <windows.h>
#include <wincodec.h>

#include <cstring>

#include "icon/picture_decode.h"

namespace icon::decode {
namespace {

// Used where the file itself is at fault, so the detail is plain words with no error code; width
// and height stay 0 because they matter only to WrongSize.
Failure Damaged(std::string detail) { return Failure{Fault::Damaged, std::move(detail), 0, 0}; }

// Turns a failed system call into a Damaged failure that names the step and its code. HRESULT is
// signed, hence the cast before printing as hex: E_OUTOFMEMORY becomes 0x8007000E, which is 10
// characters and a terminator, within the 16 of the buffer.
Failure WicFailure(const char* what, HRESULT result) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  return Damaged(std::string(what) + " failed, error " + code);
}

// A COM interface pointer released when it leaves scope.
template <class T>
class Com {
 public:
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() {
    if (p_) p_->Release();
  }
  // For calls that return an interface through a pointer argument. It overwrites the held pointer
  // without releasing it, so use it on a Com that is still empty.
  T** out() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// COM for this thread, for as long as the decoding takes; a thread that has
// it already in another mode can still use WIC.
class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComScope() {
    // Each successful CoInitializeEx, S_FALSE (already initialised) included, needs one
    // CoUninitialize. When the thread already runs in another mode the call fails, and
    // uninitialising then would undo somebody else's initialisation.
    if (SUCCEEDED(result_)) CoUninitialize();
  }

 private:
  HRESULT result_;
};

// The order of the members matters: they are destroyed last to first, so the interfaces are
// released while COM is still up, and `com` shuts it down at the end.
struct Decoder {
  ComScope com;
  Com<IWICImagingFactory> factory;
  Com<IWICStream> stream;
  Com<IWICBitmapDecoder> decoder;
};

// Fills the Decoder step by step: the factory makes the stream, the stream wraps the bytes, and
// the decoder of the given format reads the stream. On a failure the parts already made are
// released by the caller's Decoder.
std::optional<Failure> Open(Decoder& d, std::span<const std::uint8_t> bytes, const GUID& format) {
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(d.factory.out()));
  if (FAILED(hr)) return WicFailure("starting the Windows Imaging Component", hr);
  if (FAILED(hr = d.factory->CreateStream(d.stream.out()))) return WicFailure("making a stream", hr);
  // The stream reads the caller's memory in place rather than copying it, so `bytes` must outlive
  // the Decoder. The const_cast is there because the parameter type is not const.
  if (FAILED(hr = d.stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())))) {
    return WicFailure("reading from memory", hr);
  }
  if (FAILED(hr = d.factory->CreateDecoder(format, nullptr, d.decoder.out()))) return WicFailure("making a decoder", hr);
  // Caching on load reads the metadata now instead of at the first query, so broken metadata can
  // show up here. The failure is put down to the file, not the system, and so carries no error
  // code.
  if (FAILED(hr = d.decoder->Initialize(d.stream.get(), WICDecodeMetadataCacheOnLoad))) {
    return Damaged("it cannot be read as a whole picture");
  }
  return std::nullopt;
}

// A number the metadata holds under `name`, or `otherwise` where it holds none.
unsigned Number(IWICMetadataQueryReader* reader, const wchar_t* name, unsigned otherwise) {
  PROPVARIANT value;
  PropVariantInit(&value);
  if (FAILED(reader->GetMetadataByName(name, &value))) return otherwise;
  unsigned number = otherwise;
  // The width of a number depends on the metadata item, so each unsigned size is accepted as well
  // as a flag. Any other type leaves `otherwise` in place.
  switch (value.vt) {
    case VT_UI1: number = value.bVal; break;
    case VT_UI2: number = value.uiVal; break;
    case VT_UI4: number = value.ulVal; break;
    case VT_BOOL: number = value.boolVal ? 1 : 0; break;
    default: break;
  }
  PropVariantClear(&value);
  return number;
}

}  // namespace

// Reads frame 0, checks its size, has WIC convert it to 32-bit BGRA and reorders that into
// `image`. `image` is not touched until the pixels have been copied, so a failure leaves it as it
// was.
std::optional<Failure> DecodePng(std::span<const std::uint8_t> bytes, int side, RgbaImage& image) {
  Decoder d;
  if (auto failure = Open(d, bytes, GUID_ContainerFormatPng)) return failure;
  // Declared after `d`, so it is released before the Decoder shuts COM down; the same goes for the
  // converter below.
  Com<IWICBitmapFrameDecode> frame;
  HRESULT hr = d.decoder->GetFrame(0, frame.out());
  if (FAILED(hr)) return Damaged("it holds no picture that can be read");
  UINT width = 0, height = 0;
  if (FAILED(hr = frame->GetSize(&width, &height))) return WicFailure("reading its size", hr);
  // Checked before the pixel buffer is made, so a picture with huge dimensions costs no memory for
  // its pixels. The size found goes into the failure for the message.
  if (width != static_cast<UINT>(side) || height != static_cast<UINT>(side)) {
    return Failure{Fault::WrongSize, {}, width, height};
  }
  Com<IWICFormatConverter> converter;
  if (FAILED(hr = d.factory->CreateFormatConverter(converter.out()))) return WicFailure("making a converter", hr);
  if (FAILED(hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr,
                                        0.0, WICBitmapPaletteTypeCustom))) {
    return WicFailure("converting its pixels", hr);
  }
  // Four bytes a pixel with no padding between rows: for a side of 32 the stride is 128 and the
  // buffer 4096 bytes.
  std::vector<BYTE> bgra(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4);
  if (FAILED(converter->CopyPixels(nullptr, static_cast<UINT>(side) * 4, static_cast<UINT>(bgra.size()), bgra.data()))) {
    return Damaged("its pixels cannot be decoded in full");
  }
  image.width = side;
  image.height = side;
  image.pixels.resize(bgra.size() / 4);
  for (std::size_t k = 0; k < image.pixels.size(); ++k) {
    // WIC stores blue, green, red, alpha, while RgbaColor takes red first. Pixel 1, for example,
    // takes its red from byte 6, green from 5, blue from 4 and alpha from 7.
    image.pixels[k] = RgbaColor{bgra[4 * k + 2], bgra[4 * k + 1], bgra[4 * k], bgra[4 * k + 3]};
  }
  return std::nullopt;
}

// Passes the logical screen to the sink first, then each frame in file order, and stops at the
// first failure from either side. Frames already handed over are not taken back, so the receiver
// has to discard them if this fails.
std::optional<Failure> DecodeGif(std::span<const std::uint8_t> bytes, GifSink& sink) {
  Decoder d;
  if (auto failure = Open(d, bytes, GUID_ContainerFormatGif)) return failure;
  Com<IWICMetadataQueryReader> screen;
  HRESULT hr = d.decoder->GetMetadataQueryReader(screen.out());
  if (FAILED(hr)) return WicFailure("reading its screen", hr);
  // A missing width or height becomes 0, which is left to the sink to refuse.
  const int width = static_cast<int>(Number(screen.get(), L"/logscrdesc/Width", 0));
  const int height = static_cast<int>(Number(screen.get(), L"/logscrdesc/Height", 0));
  if (auto failure = sink.screen(width, height)) return failure;

  UINT count = 0;
  if (FAILED(hr = d.decoder->GetFrameCount(&count))) return WicFailure("counting its frames", hr);
  for (UINT k = 0; k < count; ++k) {
    Com<IWICBitmapFrameDecode> source;
    if (FAILED(hr = d.decoder->GetFrame(k, source.out()))) return Damaged("frame " + std::to_string(k) + " cannot be read");
    Com<IWICMetadataQueryReader> meta;
    if (FAILED(hr = source->GetMetadataQueryReader(meta.out()))) return WicFailure("reading a frame's description", hr);
    GifFrame frame;
    frame.left = static_cast<int>(Number(meta.get(), L"/imgdesc/Left", 0));
    frame.top = static_cast<int>(Number(meta.get(), L"/imgdesc/Top", 0));
    const unsigned disposal = Number(meta.get(), L"/grctlext/Disposal", 0);
    // The values 0 and 1, and those above 3, which GIF leaves undefined, are treated as Keep.
    frame.disposal = disposal == 2 ? Disposal::Background : disposal == 3 ? Disposal::Previous : Disposal::Keep;
    // The index counts only when the flag is set; otherwise transparentIndex keeps its -1, and
    // index 0 is not mistaken for transparent.
    if (Number(meta.get(), L"/grctlext/TransparencyFlag", 0) != 0) {
      frame.transparentIndex = static_cast<int>(Number(meta.get(), L"/grctlext/TransparentColorIndex", 0));
    }
    UINT w = 0, h = 0;
    if (FAILED(hr = source->GetSize(&w, &h))) return WicFailure("reading a frame's size", hr);
    if (w == 0 || h == 0) return Damaged("a frame of " + std::to_string(w) + " x " + std::to_string(h) + " pixels");
    // Limits this one frame before its index buffer is allocated; the sum over the frames is kept
    // by the sink. The product is taken in 64 bits, as 65535 x 65535 does not fit in 32 signed
    // bits.
    if (static_cast<std::int64_t>(w) * h > kMostGifPixels) {
      return Failure{Fault::TooLarge, "a frame of " + std::to_string(w) + " x " + std::to_string(h) + " pixels", 0, 0};
    }
    frame.width = static_cast<int>(w);
    frame.height = static_cast<int>(h);
    WICPixelFormatGUID format{};
    // The copy below takes one byte a pixel as a colour index, which holds only for this format.
    if (FAILED(hr = source->GetPixelFormat(&format)) || !IsEqualGUID(format, GUID_WICPixelFormat8bppIndexed)) {
      return Damaged("a frame's pixels are not colour indices");
    }
    Com<IWICPalette> palette;
    if (FAILED(hr = d.factory->CreatePalette(palette.out()))) return WicFailure("making a colour table", hr);
    if (FAILED(source->CopyPalette(palette.get()))) return Damaged("a frame has no colour table");
    // Eight-bit indices reach at most 256 colours. `entries` gives how many were filled in, and
    // only those go into the frame's table, so the composer can detect an index past its end.
    WICColor colours[256];
    UINT entries = 0;
    if (FAILED(hr = palette->GetColors(256, colours, &entries))) return WicFailure("reading a colour table", hr);
    if (entries == 0) return Damaged("a frame has no colour table");
    for (UINT j = 0; j < entries; ++j) {
      // The system marks the transparent entry with alpha 0; transparency is
      // the composer's to apply, from the index.
      frame.table.push_back(RgbaColor{static_cast<std::uint8_t>(colours[j] >> 16),
                                      static_cast<std::uint8_t>(colours[j] >> 8),
                                      static_cast<std::uint8_t>(colours[j]), 255});
    }
    // One byte a pixel, so the stride passed below is simply the width. The limit checked above
    // keeps the size within a UINT.
    frame.indices.resize(static_cast<std::size_t>(w) * h);
    if (FAILED(source->CopyPixels(nullptr, w, static_cast<UINT>(frame.indices.size()), frame.indices.data()))) {
      return Damaged("frame " + std::to_string(k) + " cannot be decoded in full");
    }
    if (auto failure = sink.frame(frame)) return failure;
  }
  return std::nullopt;
}

}  // namespace icon::decode
