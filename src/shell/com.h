// What the shell extension's COM classes share: their class ids, the count of
// live objects that DllCanUnloadNow reads, and the stream read that both
// handlers start from.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <atomic>

#include "gxe/header.h"

namespace shell {

// {45E1B58B-2B5F-4C56-B2C5-F32D45735AA6}: the thumbnail handler.
inline constexpr CLSID kThumbnailHandlerClsid = {0x45e1b58b, 0x2b5f, 0x4c56,
                                                 {0xb2, 0xc5, 0xf3, 0x2d, 0x45, 0x73, 0x5a, 0xa6}};
// {8BB8C183-FD90-4396-87F9-773E7100FF43}: the property handler.
inline constexpr CLSID kPropertyHandlerClsid = {0x8bb8c183, 0xfd90, 0x4396,
                                                {0x87, 0xf9, 0x77, 0x3e, 0x71, 0x00, 0xff, 0x43}};

// Objects and server locks alive; the DLL may be unloaded at 0.
extern std::atomic<long> liveObjects;
extern HMODULE module;

// Reads the header image from the start of the stream Explorer hands a
// handler (shell/header_read.h) and gives the outcome as an HRESULT: S_OK,
// HRESULT_FROM_WIN32(ERROR_HANDLE_EOF) for a stream shorter than the header
// image, HRESULT_FROM_WIN32(ERROR_BAD_FORMAT) for one that fails the type
// test, and the stream's own failure (STG_E_READFAULT when a read claims more
// than it was asked for) for a read that fails. Never throws.
HRESULT ReadHeaderFromStream(IStream* stream, gxe::GxeHeader& image) noexcept;

// The handlers, made by the class factory.
HRESULT CreateThumbnailHandler(REFIID iid, void** out) noexcept;
HRESULT CreatePropertyHandler(REFIID iid, void** out) noexcept;

// The per-user registration (HKEY_CURRENT_USER\Software\Classes and the
// property system's per-user key): what DllRegisterServer writes and
// DllUnregisterServer takes away again.
HRESULT RegisterForUser() noexcept;
HRESULT UnregisterForUser() noexcept;

}  // namespace shell
