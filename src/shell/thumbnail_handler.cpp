// The thumbnail handler: Explorer creates it from the class id registered
// for .gxe, initialises it with a stream over the file and asks for a
// bitmap that fits a square of cx pixels.
#include <windows.h>
#include <thumbcache.h>

#include <span>

#include "shell/stream_handler.h"
#include "shell/thumbnail.h"

namespace shell {
namespace {

class ThumbnailHandler final : public StreamHandler<IThumbnailProvider> {
 public:
  HRESULT STDMETHODCALLTYPE GetThumbnail(UINT cx, HBITMAP* bitmap, WTS_ALPHATYPE* alpha) override {
    if (!bitmap || !alpha) return E_POINTER;
    *bitmap = nullptr;
    *alpha = WTSAT_UNKNOWN;
    if (!initialised()) return E_UNEXPECTED;
    const std::size_t side = ThumbnailSide(cx);
    if (side == 0) return E_INVALIDARG;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(side);
    info.bmiHeader.biHeight = -static_cast<LONG>(side);  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP made = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!made || !bits) {
      if (made) DeleteObject(made);
      return E_OUTOFMEMORY;
    }
    DrawThumbnail(image(), side, std::span<std::uint32_t>(static_cast<std::uint32_t*>(bits), side * side));
    *bitmap = made;
    // The palette has no transparent colour: every pixel is opaque, and the
    // alpha bytes (all 0xFF) carry nothing Explorer needs to look at.
    *alpha = WTSAT_RGB;
    return S_OK;
  }

};

}  // namespace

HRESULT CreateThumbnailHandler(REFIID iid, void** out) noexcept {
  return ThumbnailHandler::Make<ThumbnailHandler>(iid, out);
}

}  // namespace shell
