// The per-user registration: the two classes, the thumbnail handler and the
// property handler of .gxe, and the file type's property lists. The
// installer writes the same keys for every user (resources/windows/varnick.wxs).
// Windows documents the property handler's key for the whole machine only;
// the user's copy of it is written all the same, so that one registration
// names everything, and the installer's is the one Explorer is sure to read.
//
// Unregistering takes away what registering wrote and nothing else: the
// classes' own keys whole, every other value only while it still holds what
// this DLL wrote there (another program's handler for .gxe stays), and then
// each key on the way that is left empty.
#include <windows.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "shell/com.h"
#include "shell/properties.h"

namespace shell {
namespace {

constexpr wchar_t kClasses[] = L"Software\\Classes";
constexpr wchar_t kPropertyHandlers[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\PropertySystem\\PropertyHandlers";
// The shell's interface id under which a file type names its thumbnail
// handler (IThumbnailProvider).
constexpr wchar_t kThumbnailShellEx[] = L".gxe\\ShellEx\\{e357fccd-a995-4576-b01f-234630154e96}";

struct Entry {
  const wchar_t* base;  // the key below HKEY_CURRENT_USER that stays
  std::wstring key;     // below base
  const wchar_t* name;  // nullptr: the key's default value
  std::wstring data;
};

std::wstring ClsidText(const CLSID& clsid) {
  wchar_t text[40] = {};
  StringFromGUID2(clsid, text, 40);
  return text;
}

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::vector<Entry> ClassEntries(const CLSID& clsid, const wchar_t* name, const wchar_t* threading,
                                const std::wstring& path) {
  const std::wstring key = L"CLSID\\" + ClsidText(clsid);
  return {{kClasses, key, nullptr, name},
          {kClasses, key + L"\\InprocServer32", nullptr, path},
          {kClasses, key + L"\\InprocServer32", L"ThreadingModel", threading}};
}

std::vector<Entry> HandlerEntries() {
  return {{kClasses, kThumbnailShellEx, nullptr, ClsidText(kThumbnailHandlerClsid)},
          {kPropertyHandlers, L".gxe", nullptr, ClsidText(kPropertyHandlerClsid)},
          {kClasses, L"SystemFileAssociations\\.gxe", L"FullDetails", kFullDetails},
          {kClasses, L"SystemFileAssociations\\.gxe", L"PreviewDetails", kPreviewDetails},
          {kClasses, L"SystemFileAssociations\\.gxe", L"InfoTip", kInfoTip}};
}

std::wstring Below(const wchar_t* base, const std::wstring& key) { return std::wstring(base) + L"\\" + key; }

HRESULT Write(const Entry& entry) {
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, Below(entry.base, entry.key).c_str(), 0, nullptr, 0,
                                   KEY_SET_VALUE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
  status = RegSetValueExW(key, entry.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(entry.data.c_str()),
                          static_cast<DWORD>((entry.data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return HRESULT_FROM_WIN32(status);
}

// The value's text, or nothing when there is no such text value.
bool ReadText(HKEY key, const wchar_t* name, std::wstring& text) {
  DWORD type = 0;
  DWORD bytes = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ) return false;
  std::wstring buffer(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) != ERROR_SUCCESS) {
    return false;
  }
  buffer.resize(bytes / sizeof(wchar_t));
  while (!buffer.empty() && buffer.back() == L'\0') buffer.pop_back();
  text = buffer;
  return true;
}

// Deletes base\key and each parent up to base, for as long as they are empty.
void DeleteEmptyKeys(const wchar_t* base, std::wstring key) {
  while (!key.empty()) {
    HKEY open = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Below(base, key).c_str(), 0, KEY_READ, &open) == ERROR_SUCCESS) {
      DWORD subkeys = 0;
      DWORD values = 0;
      const bool empty = RegQueryInfoKeyW(open, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                                          nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                         subkeys == 0 && values == 0;
      RegCloseKey(open);
      if (!empty) return;
      RegDeleteKeyW(HKEY_CURRENT_USER, Below(base, key).c_str());
    }
    const std::size_t slash = key.rfind(L'\\');
    key = slash == std::wstring::npos ? std::wstring() : key.substr(0, slash);
  }
}

HRESULT Remove(const Entry& entry) {
  HKEY key = nullptr;
  LSTATUS status =
      RegOpenKeyExW(HKEY_CURRENT_USER, Below(entry.base, entry.key).c_str(), 0, KEY_READ | KEY_SET_VALUE, &key);
  if (status == ERROR_FILE_NOT_FOUND) return S_OK;
  if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);
  std::wstring text;
  if (ReadText(key, entry.name, text) && text == entry.data) status = RegDeleteValueW(key, entry.name);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return HRESULT_FROM_WIN32(status);
  DeleteEmptyKeys(entry.base, entry.key);
  return S_OK;
}

HRESULT RemoveClass(const CLSID& clsid) {
  const std::wstring key = L"CLSID\\" + ClsidText(clsid);
  const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, Below(kClasses, key).c_str());
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return HRESULT_FROM_WIN32(status);
  DeleteEmptyKeys(kClasses, key);
  return S_OK;
}

}  // namespace

HRESULT RegisterForUser() noexcept {
  try {
    const std::wstring path = ModulePath();
    if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());
    std::vector<Entry> entries =
        ClassEntries(kThumbnailHandlerClsid, L"Varnick GXE thumbnail handler", L"Apartment", path);
    for (Entry& entry : ClassEntries(kPropertyHandlerClsid, L"Varnick GXE property handler", L"Both", path)) {
      entries.push_back(std::move(entry));
    }
    for (Entry& entry : HandlerEntries()) entries.push_back(std::move(entry));
    for (const Entry& entry : entries) {
      const HRESULT hr = Write(entry);
      if (FAILED(hr)) {
        // Half a registration would leave Explorer asking a class that
        // is not there: take back what was written.
        UnregisterForUser();
        return hr;
      }
    }
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return S_OK;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT UnregisterForUser() noexcept {
  try {
    HRESULT result = S_OK;
    const std::vector<Entry> entries = HandlerEntries();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
      const HRESULT hr = Remove(*entry);
      if (FAILED(hr)) result = hr;
    }
    for (const CLSID& clsid : {kThumbnailHandlerClsid, kPropertyHandlerClsid}) {
      const HRESULT hr = RemoveClass(clsid);
      if (FAILED(hr)) result = hr;
    }
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return result;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace shell
