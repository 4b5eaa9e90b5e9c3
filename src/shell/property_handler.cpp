// The property handler: the header's title, company, ID and frame count for
// Explorer's Details view, its preview pane and its tooltips. Read-only.
//
// The title and the company are the system's own System.Title and
// System.Company. For the ID and the frame count the handler uses the
// nearest standard properties, System.Document.DocumentID (a text) and
// System.Media.FrameCount (a number), so that they need no property schema
// of their own: registering one needs the administrator on Windows and does
// nothing under Wine.
#include <windows.h>
#include <propsys.h>

#include <cstring>
#include <string>

#include "shell/stream_handler.h"
#include "shell/properties.h"
#include "shell/texts.h"

namespace shell {
namespace {

bool SameKey(const PROPERTYKEY& a, const PROPERTYKEY& b) {
  return IsEqualGUID(a.fmtid, b.fmtid) && a.pid == b.pid;
}

// A text as Explorer takes it: VT_LPWSTR in memory of the COM allocator, or
// no value at all for an empty field.
HRESULT TextValue(const std::u16string& text, PROPVARIANT* value) {
  if (text.empty()) return S_OK;
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, text.c_str(), bytes);
  value->vt = VT_LPWSTR;
  value->pwszVal = copy;
  return S_OK;
}

class PropertyHandler final : public StreamHandler<IPropertyStore, IPropertyStoreCapabilities> {
 public:
  HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) override {
    if (!count) return E_POINTER;
    *count = initialised() ? static_cast<DWORD>(kHeaderProperties.size()) : 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAt(DWORD index, PROPERTYKEY* key) override {
    if (!key) return E_POINTER;
    if (!initialised() || index >= kHeaderProperties.size()) return E_INVALIDARG;
    *key = kHeaderProperties[index];
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) override {
    if (!value) return E_POINTER;
    PropVariantInit(value);
    if (!initialised()) return E_UNEXPECTED;
    try {
      if (SameKey(key, kTitleKey)) return TextValue(FieldUtf16(image().Game_Name), value);
      if (SameKey(key, kCompanyKey)) return TextValue(FieldUtf16(image().Game_Company_Name), value);
      if (SameKey(key, kIdKey)) return TextValue(FieldUtf16(image().Game_ID), value);
      if (SameKey(key, kFrameCountKey)) {
        value->vt = VT_UI4;
        value->ulVal = gxe::FrameCount(gxe::IconSize(image()));
      }
      // Any other property: no value, as the property system expects.
      return S_OK;
    } catch (...) {
      PropVariantInit(value);
      return E_OUTOFMEMORY;
    }
  }
  HRESULT STDMETHODCALLTYPE SetValue(REFPROPERTYKEY, REFPROPVARIANT) override { return STG_E_ACCESSDENIED; }
  HRESULT STDMETHODCALLTYPE Commit() override { return STG_E_ACCESSDENIED; }

  HRESULT STDMETHODCALLTYPE IsPropertyWritable(REFPROPERTYKEY) override { return S_FALSE; }

};

}  // namespace

HRESULT CreatePropertyHandler(REFIID iid, void** out) noexcept {
  return PropertyHandler::Make<PropertyHandler>(iid, out);
}

}  // namespace shell
