// The shell extension's thumbnails against what Explorer would do without
// it: GetThumbnail(256) from varnick-shell.dll over 1,000 GXE files, each
// through a new handler on a new file stream as Explorer makes them, against
// decoding each file's exported 2,102-byte bitmap through the Windows
// Imaging Component and scaling it to 256 x 256 into a 32-bit DIB section.
// The two take turns, five rounds each; the medians and their ratio are
// printed, and the process's private memory after every 250 files of the
// handler's rounds, which must not grow with the number of files.
//
//   build-win/tools/wine-run build-win/bench/shell_bench.exe [FILES]
//
// Run by hand; it is not a test.
#include <windows.h>
#include <psapi.h>
#include <shlwapi.h>
#include <thumbcache.h>
#include <wincodec.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gxe/header.h"
#include "icon/bitmap_file.h"

namespace {

using Clock = std::chrono::steady_clock;

// {45E1B58B-2B5F-4C56-B2C5-F32D45735AA6}, varnick-shell.dll's thumbnail handler.
constexpr CLSID kThumbnailHandler = {0x45e1b58b, 0x2b5f, 0x4c56, {0xb2, 0xc5, 0xf3, 0x2d, 0x45, 0x73, 0x5a, 0xa6}};

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "shell_bench: %s\n", what);
    std::exit(1);
  }
}

void WriteFile(const std::filesystem::path& path, const std::uint8_t* bytes, std::size_t size) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  Check(file != INVALID_HANDLE_VALUE, "cannot create a file");
  DWORD written = 0;
  Check(::WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size, "cannot write");
  CloseHandle(file);
}

// The process's private memory: what Windows counts as its private bytes;
// under Wine, which leaves that count at 0, the resident anonymous memory of
// the process as Linux counts it (RssAnon in /proc/self/status, through the
// drive Z: that is the host's root).
std::size_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
  if (counters.PrivateUsage != 0) return counters.PrivateUsage;
  if (std::FILE* status = std::fopen("Z:\\proc\\self\\status", "r")) {
    char line[256];
    std::size_t kib = 0;
    while (std::fgets(line, sizeof line, status)) {
      if (std::sscanf(line, "RssAnon: %zu kB", &kib) == 1) break;
    }
    std::fclose(status);
    return kib * 1024;
  }
  return 0;
}

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t files = argc > 1 ? static_cast<std::size_t>(std::atoi(argv[1])) : 1000;
  Check(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)), "CoInitializeEx failed");

  // The files: GXE files of two frames, each frame 0 different, and the
  // bitmap that Save BMP exports of each.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::filesystem::path folder = std::filesystem::path(temp) / ("varnick-shell-bench-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(folder);
  std::vector<std::filesystem::path> gxeFiles, bmpFiles;
  for (std::size_t i = 0; i < files; ++i) {
    std::vector<std::uint8_t> file(gxe::kHeaderImageLength + gxe::kFrameLength);
    gxe::WriteLittleEndian32(file.data(), gxe::kGxeTypeTag);
    gxe::WriteLittleEndian32(file.data() + 128, 2 * 1024);
    for (std::size_t k = gxe::kFrame0Offset; k < file.size(); ++k) file[k] = static_cast<std::uint8_t>(k * 7 + i * 13);
    gxeFiles.push_back(folder / ("game" + std::to_string(i) + ".gxe"));
    bmpFiles.push_back(folder / ("game" + std::to_string(i) + ".bmp"));
    WriteFile(gxeFiles.back(), file.data(), file.size());
    const icon::BitmapFile bitmap =
        icon::BitmapFileForFrame(icon::FrameView(file.data() + gxe::kFrame0Offset, gxe::kFrameLength));
    WriteFile(bmpFiles.back(), bitmap.data(), bitmap.size());
  }

  // The handler, from the DLL beside the programs, as COM makes it.
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::filesystem::path dllPath = std::filesystem::path(self).parent_path().parent_path() / "varnick-shell.dll";
  HMODULE dll = LoadLibraryW(dllPath.c_str());
  Check(dll != nullptr, "cannot load varnick-shell.dll beside the build's programs");
  auto getClassObject =
      reinterpret_cast<LPFNGETCLASSOBJECT>(reinterpret_cast<void*>(GetProcAddress(dll, "DllGetClassObject")));
  IClassFactory* factory = nullptr;
  Check(getClassObject && SUCCEEDED(getClassObject(kThumbnailHandler, __uuidof(IClassFactory),
                                                   reinterpret_cast<void**>(&factory))),
        "no class factory");

  IWICImagingFactory* wic = nullptr;
  Check(SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWICImagingFactory),
                                   reinterpret_cast<void**>(&wic))),
        "no Windows Imaging Component");

  std::vector<std::size_t> memory;
  const auto handlerRound = [&](bool measureMemory) {
    for (std::size_t i = 0; i < files; ++i) {
      IStream* stream = nullptr;
      Check(SUCCEEDED(SHCreateStreamOnFileEx(gxeFiles[i].c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, 0, FALSE, nullptr,
                                             &stream)),
            "cannot open a GXE file");
      IInitializeWithStream* init = nullptr;
      Check(SUCCEEDED(factory->CreateInstance(nullptr, __uuidof(IInitializeWithStream), reinterpret_cast<void**>(&init))),
            "no handler");
      Check(SUCCEEDED(init->Initialize(stream, STGM_READ)), "Initialize failed");
      IThumbnailProvider* provider = nullptr;
      init->QueryInterface(__uuidof(IThumbnailProvider), reinterpret_cast<void**>(&provider));
      HBITMAP bitmap = nullptr;
      WTS_ALPHATYPE alpha;
      Check(provider && SUCCEEDED(provider->GetThumbnail(256, &bitmap, &alpha)), "GetThumbnail failed");
      DeleteObject(bitmap);
      provider->Release();
      init->Release();
      stream->Release();
      if (measureMemory && (i + 1) % 250 == 0) memory.push_back(PrivateBytes());
    }
  };
  const auto wicRound = [&] {
    for (std::size_t i = 0; i < files; ++i) {
      IWICBitmapDecoder* decoder = nullptr;
      Check(SUCCEEDED(wic->CreateDecoderFromFilename(bmpFiles[i].c_str(), nullptr, GENERIC_READ,
                                                     WICDecodeMetadataCacheOnDemand, &decoder)),
            "WIC cannot open a bitmap");
      IWICBitmapFrameDecode* frame = nullptr;
      decoder->GetFrame(0, &frame);
      IWICBitmapScaler* scaler = nullptr;
      wic->CreateBitmapScaler(&scaler);
      scaler->Initialize(frame, 256, 256, WICBitmapInterpolationModeNearestNeighbor);
      IWICFormatConverter* converter = nullptr;
      wic->CreateFormatConverter(&converter);
      Check(SUCCEEDED(converter->Initialize(scaler, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                            WICBitmapPaletteTypeCustom)),
            "WIC cannot convert");
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof info.bmiHeader;
      info.bmiHeader.biWidth = 256;
      info.bmiHeader.biHeight = -256;
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      void* bits = nullptr;
      HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
      Check(SUCCEEDED(converter->CopyPixels(nullptr, 256 * 4, 256 * 256 * 4, static_cast<BYTE*>(bits))),
            "WIC cannot scale");
      DeleteObject(bitmap);
      converter->Release();
      scaler->Release();
      frame->Release();
      decoder->Release();
    }
  };

  handlerRound(false);  // warm both once
  wicRound();
  std::vector<double> handlerTimes, wicTimes;
  for (int round = 0; round < 5; ++round) {
    auto start = Clock::now();
    handlerRound(round == 0);
    handlerTimes.push_back(Milliseconds(Clock::now() - start));
    start = Clock::now();
    wicRound();
    wicTimes.push_back(Milliseconds(Clock::now() - start));
  }
  const double handler = Median(handlerTimes), decoded = Median(wicTimes);
  std::printf("GetThumbnail(256), %zu files: median %.1f ms (%.1f us a file)\n", files, handler, handler * 1000 / files);
  std::printf("WIC decode and scale of the exported bitmaps: median %.1f ms (%.1f us a file)\n", decoded,
              decoded * 1000 / files);
  std::printf("ratio WIC / handler: %.2f\n", decoded / handler);
  std::printf("private memory after each 250 files of the handler:");
  for (std::size_t bytes : memory) std::printf(" %.1f MiB", bytes / 1048576.0);
  std::printf("\n");

  wic->Release();
  factory->Release();
  std::filesystem::remove_all(folder);
  return 0;
}
