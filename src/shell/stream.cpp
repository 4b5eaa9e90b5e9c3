/*
 * Runs the portable header reader over a COM stream and turns its outcome into an HRESULT.
 */
#include "shell/com.h"
#include "shell/header_read.h"

namespace shell {

HRESULT ReadHeaderFromStream(IStream* stream, gxe::GxeHeader& image) noexcept {
  try {
    HRESULT failure = S_OK;
    const HeaderRead outcome = ReadHeaderImage(
        [stream, &failure](std::uint8_t* into, std::size_t want) -> std::optional<std::size_t> {
          ULONG got = 0;
          const HRESULT hr = stream->Read(into, static_cast<ULONG>(want), &got);
          if (FAILED(hr)) {
            failure = hr;
            return std::nullopt;
          }
          // S_FALSE from a short read is no failure, so only a got of 0 marks the end.
          return got;
        },
        image);
    switch (outcome) {
      case HeaderRead::Ok: return S_OK;
      case HeaderRead::Short: return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
      case HeaderRead::WrongType: return HRESULT_FROM_WIN32(ERROR_BAD_FORMAT);
      // failure is still S_OK when the reader refused an oversized count, since no Read call
      // failed.
      case HeaderRead::ReadFailed: return FAILED(failure) ? failure : STG_E_READFAULT;
    }
    return E_UNEXPECTED;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace shell
