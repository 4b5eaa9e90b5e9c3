// Asks the installed shell extension for what Explorer shows of one GXE
// file, the way Explorer asks: the thumbnail handler's class from the file
// type's key in HKEY_CLASSES_ROOT and the property handler's from the
// property system's, each made by CoCreateInstance from the registration,
// initialised with a read-only stream on the file. The installer's test runs
// it in the prefix it installed into.
//
//   shell_probe FILE.gxe SIZE
//
// Prints "server PATH" (the DLL the thumbnail class names), "thumbnail WxH
// frame 0" when every pixel is frame 0's, and "title TEXT" (UTF-8); on any
// failure it says what failed on stderr and ends with status 1.
#include <windows.h>
#include <objbase.h>
#include <propsys.h>
#include <shlwapi.h>
#include <thumbcache.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "expected_pixels.h"

namespace {

int Fail(const char* what, HRESULT hr = S_OK) {
  std::fprintf(stderr, "shell_probe: %s (0x%08lx)\n", what, static_cast<unsigned long>(hr));
  return 1;
}

std::wstring Text(HKEY root, const wchar_t* key, const wchar_t* name = nullptr) {
  wchar_t buffer[1024];
  DWORD bytes = sizeof buffer;
  if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, buffer, &bytes) != ERROR_SUCCESS) return {};
  return buffer;
}

std::string Utf8(const std::wstring& wide) {
  std::string out(wide.size() * 3 + 1, '\0');
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), out.data(),
                                    static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  return out;
}

IStream* OpenStream(const std::wstring& path) {
  IStream* stream = nullptr;
  SHCreateStreamOnFileEx(path.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, FILE_ATTRIBUTE_NORMAL, FALSE, nullptr,
                         &stream);
  return stream;
}

template <typename Interface>
Interface* Make(const std::wstring& classText, IStream* stream) {
  CLSID clsid;
  if (classText.empty() || FAILED(CLSIDFromString(classText.c_str(), &clsid))) return nullptr;
  IInitializeWithStream* init = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IInitializeWithStream),
                              reinterpret_cast<void**>(&init)))) {
    return nullptr;
  }
  Interface* object = nullptr;
  if (SUCCEEDED(init->Initialize(stream, STGM_READ))) {
    init->QueryInterface(__uuidof(Interface), reinterpret_cast<void**>(&object));
  }
  init->Release();
  return object;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: shell_probe FILE.gxe SIZE");
  const std::string path = argv[1];
  const UINT size = static_cast<UINT>(std::atoi(argv[2]));
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (file.size() < 1156) return Fail("the file cannot be read or is short");
  const std::wstring wide(path.begin(), path.end());
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return Fail("CoInitializeEx failed");

  const std::wstring thumbnailClass = Text(HKEY_CLASSES_ROOT, L".gxe\\ShellEx\\{e357fccd-a995-4576-b01f-234630154e96}");
  const std::wstring server = Text(HKEY_CLASSES_ROOT, (L"CLSID\\" + thumbnailClass + L"\\InprocServer32").c_str());
  std::printf("server %s\n", Utf8(server).c_str());

  IStream* stream = OpenStream(wide);
  if (!stream) return Fail("the file cannot be opened as a stream");
  IThumbnailProvider* thumbnails = Make<IThumbnailProvider>(thumbnailClass, stream);
  stream->Release();
  if (!thumbnails) return Fail("no thumbnail handler for .gxe");
  HBITMAP bitmap = nullptr;
  WTS_ALPHATYPE alpha;
  const HRESULT hr = thumbnails->GetThumbnail(size, &bitmap, &alpha);
  thumbnails->Release();
  if (FAILED(hr)) return Fail("GetThumbnail failed", hr);
  BITMAP shape{};
  GetObjectW(bitmap, sizeof shape, &shape);
  const std::vector<std::uint32_t> pixels = shell_testing::TopDownPixels(bitmap);
  DeleteObject(bitmap);
  const bool same = shape.bmWidth == shape.bmHeight &&
                    pixels == shell_testing::ExpectedThumbnail(file, static_cast<std::size_t>(shape.bmWidth));
  std::printf("thumbnail %ldx%ld %s\n", shape.bmWidth, shape.bmHeight, same ? "frame 0" : "differs from frame 0");

  stream = OpenStream(wide);
  if (!stream) return Fail("the file cannot be opened as a stream");
  IPropertyStore* properties = Make<IPropertyStore>(
      Text(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\PropertySystem\\PropertyHandlers\\.gxe"),
      stream);
  stream->Release();
  if (!properties) return Fail("no property handler for .gxe");
  const PROPERTYKEY title = {{0xf29f85e0, 0x4ff9, 0x1068, {0xab, 0x91, 0x08, 0x00, 0x2b, 0x27, 0xb3, 0xd9}}, 2};
  PROPVARIANT value;
  if (FAILED(properties->GetValue(title, &value)) || value.vt != VT_LPWSTR) return Fail("no title");
  std::printf("title %s\n", Utf8(value.pwszVal).c_str());
  PropVariantClear(&value);
  properties->Release();
  CoUninitialize();
  return same ? 0 : 1;
}
