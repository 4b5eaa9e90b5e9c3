// What both handlers are: a COM object that Explorer initialises once with
// a stream over a file (IInitializeWithStream), that keeps the file's header
// image, and that answers for the interfaces it is made with.
#pragma once

#include <windows.h>
#include <propsys.h>

#include <atomic>
#include <new>

#include "gxe/header.h"
#include "shell/com.h"

namespace shell {

template <typename... Interfaces>
class StreamHandler : public IInitializeWithStream, public Interfaces... {
 public:
  StreamHandler() { ++liveObjects; }
  virtual ~StreamHandler() { --liveObjects; }
  StreamHandler(const StreamHandler&) = delete;
  StreamHandler& operator=(const StreamHandler&) = delete;

  // Makes a handler and gives its interface iid.
  template <typename Handler>
  static HRESULT Make(REFIID iid, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    auto* handler = new (std::nothrow) Handler;
    if (!handler) return E_OUTOFMEMORY;
    const HRESULT hr = handler->QueryInterface(iid, out);
    handler->Release();
    return hr;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IInitializeWithStream))) {
      *out = static_cast<IInitializeWithStream*>(this);
    } else {
      ((IsEqualIID(iid, __uuidof(Interfaces)) && (*out = static_cast<Interfaces*>(this))) || ...);
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE Initialize(IStream* stream, DWORD) override {
    if (!stream) return E_INVALIDARG;
    if (initialised_) return HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED);
    const HRESULT hr = ReadHeaderFromStream(stream, image_);
    initialised_ = SUCCEEDED(hr);
    return hr;
  }

 protected:
  // Whether Initialize took a GXE header; until then the handler gives nothing.
  bool initialised() const { return initialised_; }
  const gxe::GxeHeader& image() const { return image_; }

 private:
  std::atomic<ULONG> references_{1};
  gxe::GxeHeader image_{};
  bool initialised_ = false;
};

}  // namespace shell
