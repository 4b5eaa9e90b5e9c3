// The DLL's entry points: the class objects of the two handlers, whether it
// may be unloaded, and its registration for the user who runs regsvr32
// (plain, or "regsvr32 /n /i:user"); no administrator is needed.
#include <windows.h>

#include <atomic>
#include <cwchar>

#include "shell/com.h"

namespace shell {

std::atomic<long> liveObjects{0};
HMODULE module = nullptr;

namespace {

using Create = HRESULT (*)(REFIID, void**) noexcept;

// One factory object for each class, static: its references do not count,
// its locks do.
class ClassFactory final : public IClassFactory {
 public:
  explicit constexpr ClassFactory(Create create) : create_(create) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IClassFactory))) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return create_(iid, out);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) {
      ++liveObjects;
    } else {
      --liveObjects;
    }
    return S_OK;
  }

 private:
  Create create_;
};

ClassFactory thumbnailFactory(&CreateThumbnailHandler);
ClassFactory propertyFactory(&CreatePropertyHandler);

}  // namespace
}  // namespace shell

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    shell::module = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (IsEqualCLSID(clsid, shell::kThumbnailHandlerClsid)) return shell::thumbnailFactory.QueryInterface(iid, out);
  if (IsEqualCLSID(clsid, shell::kPropertyHandlerClsid)) return shell::propertyFactory.QueryInterface(iid, out);
  return CLASS_E_CLASSNOTAVAILABLE;
}

STDAPI DllCanUnloadNow() { return shell::liveObjects == 0 ? S_OK : S_FALSE; }

STDAPI DllRegisterServer() { return shell::RegisterForUser(); }

STDAPI DllUnregisterServer() { return shell::UnregisterForUser(); }

// "regsvr32 /n /i:user": the same registration, asked for by name. Every
// registration of this DLL is the user's own, so "user" (or nothing) is the
// only scope it takes.
STDAPI DllInstall(BOOL install, PCWSTR commandLine) {
  if (commandLine && *commandLine && _wcsicmp(commandLine, L"user") != 0) return E_INVALIDARG;
  return install ? shell::RegisterForUser() : shell::UnregisterForUser();
}

}  // extern "C"
