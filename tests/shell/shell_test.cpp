// varnick-shell.dll through COM, as Explorer uses it: registered for the
// user with "regsvr32 /n /i:user", its classes found through the registry's
// keys for .gxe, created by COM from the registered DLL, initialised with a
// stream over a GXE file, and asked for a thumbnail and for properties.
#include <windows.h>
#include <objbase.h>
#include <propsys.h>
#include <shlwapi.h>
#include <thumbcache.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

#include "gxe/header.h"
#include "expected_pixels.h"
#include "test_support.h"
#include "win32_test_support.h"

namespace {

using testing_support::Bytes;
using testing_support::GxeFixture;
using testing_support::MakeGxe;
using testing_support::RunProgram;
using testing_support::Wide;

// The path as the build gives it, in narrow characters. regsvr32 takes it as it stands; the
// registration test makes it a full path before it compares it with the registry's.
const std::string kDll = VARNICK_SHELL_DLL;
constexpr wchar_t kThumbnailKey[] = L".gxe\\ShellEx\\{e357fccd-a995-4576-b01f-234630154e96}";
constexpr wchar_t kPropertyHandlersKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\PropertySystem\\PropertyHandlers\\.gxe";

// The documented keys, typed out rather than taken from the DLL's sources.
constexpr PROPERTYKEY kTitle = {{0xf29f85e0, 0x4ff9, 0x1068, {0xab, 0x91, 0x08, 0x00, 0x2b, 0x27, 0xb3, 0xd9}}, 2};
constexpr PROPERTYKEY kCompany = {{0xd5cdd502, 0x2e9c, 0x101b, {0x93, 0x97, 0x08, 0x00, 0x2b, 0x2c, 0xf9, 0xae}}, 15};
constexpr PROPERTYKEY kDocumentId = {{0xe08805c8, 0xe395, 0x40df, {0x80, 0xd2, 0x54, 0xf0, 0xd6, 0xc4, 0x31, 0x54}},
                                     100};
// Its value is a number (VT_UI4), while the three keys above have texts. Text() therefore cannot
// read it: it expects VT_LPWSTR or VT_EMPTY.
constexpr PROPERTYKEY kFrameCount = {{0x6444048f, 0x4c8b, 0x11d1, {0x8b, 0x70, 0x08, 0x00, 0x36, 0xb1, 0x1a, 0x03}},
                                     12};

// Reads a REG_SZ value; a null name means the key's default value. The answer is nullopt when the
// key or value is missing, has another type or does not fit the buffer, while a value that is
// there but empty gives an empty text. The size goes in as bytes, 4096 for the 2048 characters.
// RegGetValueW ends the text with a null, so the buffer can be taken as a C string.
std::optional<std::wstring> RegistryText(HKEY root, const std::wstring& key, const wchar_t* name = nullptr) {
  wchar_t buffer[2048];
  DWORD bytes = sizeof buffer;
  if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &bytes) != ERROR_SUCCESS) return {};
  return std::wstring(buffer);
}

// Asks for the key itself, so one that holds no values still counts as there. A check that
// unregistering removed a key needs this, since RegistryText also gives nothing for a key left
// behind empty.
bool KeyExists(HKEY root, const std::wstring& key) {
  HKEY open = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &open) != ERROR_SUCCESS) return false;
  RegCloseKey(open);
  return true;
}

// regsvr32 /n /i:user (DllInstall with "user"), or with byEntryPoint plain
// regsvr32 (DllRegisterServer, DllUnregisterServer): both register for the user.
void Regsvr32(bool install, bool byEntryPoint = false) {
  // Unregistering for the user gives "/u /s /n /i:user DLL", and registering by entry point "/s
  // DLL". The DLL's path goes last, after all the switches.
  std::vector<std::string> arguments{"/s"};
  if (!byEntryPoint) arguments.insert(arguments.end(), {"/n", "/i:user"});
  if (!install) arguments.insert(arguments.begin(), "/u");
  arguments.push_back(kDll);
  const testing_support::RunResult run = RunProgram("C:\\windows\\system32\\regsvr32.exe", arguments);
  // A failed assertion ends this function alone: the calling test goes on, and its own checks then
  // meet a registry that was not changed as it asked.
  ASSERT_EQ(run.exitStatus, 0) << "regsvr32 " << (install ? "" : "/u ") << "failed: " << run.err;
}

// A text of HKEY_CLASSES_ROOT as Windows reads it: the user's own classes
// (HKEY_CURRENT_USER\Software\Classes) over the machine's. Wine's
// HKEY_CLASSES_ROOT is the machine's alone.
std::optional<std::wstring> ClassesText(const std::wstring& key, const wchar_t* name = nullptr) {
  // The order matters: a class registered for the user must hide one of the same key registered
  // for the machine, so the machine's hive is read only when the user's has no such text.
  if (auto text = RegistryText(HKEY_CURRENT_USER, L"Software\\Classes\\" + key, name)) return text;
  return RegistryText(HKEY_CLASSES_ROOT, key, name);
}

// Gives CLSID_NULL when there is no text or the text is no class ID. The checks are EXPECT because
// ASSERT cannot be used in a function that returns a value, so the caller goes on with the null
// class and fails again in Create.
CLSID ClassFrom(const std::optional<std::wstring>& text) {
  CLSID clsid = CLSID_NULL;
  EXPECT_TRUE(text) << "no class registered";
  if (text) {
    EXPECT_EQ(CLSIDFromString(text->c_str(), &clsid), S_OK);
  }
  return clsid;
}

// A stream over bytes that counts what it is asked for, and can hand them
// out a few at a time, fail, or claim more than it was asked for.
class TestStream final : public IStream {
 public:
  explicit TestStream(Bytes bytes) : bytes_(std::move(bytes)) {}

  // The defaults make a plain stream: SIZE_MAX here sets no limit, and in failAt it lies beyond
  // all offsets, so no read fails. A test sets these fields before it hands the stream to a
  // handler.
  std::size_t chunk = SIZE_MAX;      // the most bytes one read gives
  std::size_t failAt = SIZE_MAX;     // a read that reaches this offset fails
  HRESULT failure = STG_E_READFAULT;
  bool overclaim = false;            // each read says it read one byte more than asked
  // Counts what was asked for, not what was given. A handler that asks beyond the header image is
  // thus seen even when the stream is short or gives small chunks.
  std::size_t furthest = 0;          // the furthest offset a read asked for
  int seeks = 0;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(ISequentialStream)) ||
        IsEqualIID(iid, __uuidof(IStream))) {
      *out = this;
      // COM's rule: a pointer handed out carries its own reference, which the receiver releases.
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }  // lives on the test's stack

  HRESULT STDMETHODCALLTYPE Read(void* into, ULONG want, ULONG* got) override {
    furthest = std::max<std::size_t>(furthest, position_ + want);
    // The smallest of the request, the chunk and what is left. The subtraction cannot wrap, as
    // position_ moves only by what was given and so never passes the end. At the end n is 0.
    ULONG n = static_cast<ULONG>(std::min<std::size_t>({want, chunk, bytes_.size() - position_}));
    // A read that would pass failAt gives nothing at all, not the bytes before it, and leaves
    // position_ where it was. One that ends exactly at failAt succeeds. The second condition makes
    // a read of no bytes at or after failAt fail too, where it would otherwise look like the end
    // of the stream.
    if (position_ + n > failAt || (n == 0 && failAt <= position_)) {
      if (got) *got = 0;
      return failure;
    }
    std::memcpy(into, bytes_.data() + position_, n);
    position_ += n;
    // With overclaim only the count is false; the bytes copied are the right ones. A reader that
    // added the count to its offset unchecked would step past its own buffer.
    if (got) *got = overclaim ? want + 1 : n;
    // S_FALSE means fewer bytes than asked for, not the end: with a chunk of 7, a request for 100
    // gets 7 and S_FALSE though more follows. A reader has to go on until it gets no bytes.
    return n < want ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return STG_E_ACCESSDENIED; }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override {
    // Counted as well as refused, so a test can tell that a handler never tried to seek, even one
    // that ignores the failure.
    ++seeks;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

 private:
  Bytes bytes_;
  std::size_t position_ = 0;
  // Starts at 1 for the test that owns the stream. Release never deletes, so the stream must
  // outlive the handler it was given to.
  ULONG references_ = 1;
};

// Registers the DLL once for the whole suite and starts COM anew for each test. Tests get their
// handlers from Thumbnails() and Properties(), pass them a stream through Initialize, and must
// release each one before they end: TearDown asks every loaded DLL whether it can go, and a
// reference left over fails the test there.
class ShellHandlers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Regsvr32(true); }
  static void TearDownTestSuite() { Regsvr32(false); }

  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
  void TearDown() override {
    CoUninitialize();
    // Every object is released by now: the DLL may go.
    for (HMODULE dll : loaded_) {
      using CanUnload = HRESULT(STDAPICALLTYPE*)();
      // The cast goes through void* because GetProcAddress gives a pointer to a function of
      // another type, which compilers warn about when it is cast directly.
      auto canUnload = reinterpret_cast<CanUnload>(reinterpret_cast<void*>(GetProcAddress(dll, "DllCanUnloadNow")));
      ASSERT_NE(canUnload, nullptr);
      EXPECT_EQ(canUnload(), S_OK) << "an object or a lock of the DLL is still alive";
      // loaded_ has one entry for each LoadLibraryW that succeeded, so a DLL loaded for two
      // handlers is freed twice, which balances the loader's count.
      FreeLibrary(dll);
    }
  }

  // A handler made as COM makes it from the registration: the DLL that the
  // class's InprocServer32 key names, loaded, asked through
  // DllGetClassObject for the class's factory, which makes the object. (On
  // Windows CoCreateInstance does this for the user's own classes; Wine's
  // reads the machine's alone. The installer's test makes the installed,
  // machine-wide classes through CoCreateInstance itself.)
  template <typename Interface>
  Interface* Create(const CLSID& clsid) {
    // A class ID in braces takes 38 characters and the ending null, so 40 is enough. The braces
    // are part of the key's name under CLSID.
    wchar_t text[40];
    StringFromGUID2(clsid, text, 40);
    const std::wstring server = std::wstring(L"CLSID\\") + text + L"\\InprocServer32";
    const std::optional<std::wstring> path = ClassesText(server);
    EXPECT_TRUE(path) << "the class names no DLL";
    if (!path) return nullptr;
    EXPECT_TRUE(ClassesText(server, L"ThreadingModel")) << "the class names no threading model";
    HMODULE dll = LoadLibraryW(path->c_str());
    EXPECT_NE(dll, nullptr);
    if (!dll) return nullptr;
    // Noted before the steps that can still fail, so TearDown frees the DLL even when no handler
    // comes of it.
    loaded_.push_back(dll);
    auto getClassObject =
        reinterpret_cast<LPFNGETCLASSOBJECT>(reinterpret_cast<void*>(GetProcAddress(dll, "DllGetClassObject")));
    EXPECT_NE(getClassObject, nullptr);
    if (!getClassObject) return nullptr;
    IClassFactory* factory = nullptr;
    EXPECT_EQ(getClassObject(clsid, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)), S_OK);
    if (!factory) return nullptr;
    Interface* object = nullptr;
    // Asks for the wanted interface directly. On failure the object stays null, which is why the
    // tests check the pointer before they use it; otherwise the caller owns one reference.
    EXPECT_EQ(factory->CreateInstance(nullptr, __uuidof(Interface), reinterpret_cast<void**>(&object)), S_OK);
    factory->Release();
    return object;
  }
  // Both handlers as Explorer finds them: the thumbnail handler by the file
  // type's ShellEx key, the property handler by the property system's.
  IThumbnailProvider* Thumbnails() { return Create<IThumbnailProvider>(ClassFrom(ClassesText(kThumbnailKey))); }
  // Read from the user's hive alone, unlike the thumbnail key: this key is not under
  // Software\Classes, so ClassesText does not apply to it.
  IPropertyStore* Properties() {
    return Create<IPropertyStore>(ClassFrom(RegistryText(HKEY_CURRENT_USER, kPropertyHandlersKey)));
  }

  // Gives back the handler's own HRESULT, so that tests can compare exact refusal codes. Only the
  // extra interface pointer is released here; the handler stays the caller's.
  static HRESULT Initialize(IUnknown* handler, IStream* stream) {
    IInitializeWithStream* init = nullptr;
    HRESULT hr = handler->QueryInterface(__uuidof(IInitializeWithStream), reinterpret_cast<void**>(&init));
    if (FAILED(hr)) return hr;
    hr = init->Initialize(stream, STGM_READ);
    init->Release();
    return hr;
  }

 private:
  std::vector<HMODULE> loaded_;
};

// The size asked for and the side the bitmap must have. From 32 up the side is the largest
// multiple of the icon's 32 pixels that fits: 100 gives 3 * 32 = 96. Below 32 no whole icon fits,
// and 20 gives 20.
struct ThumbnailCase {
  UINT asked;
  LONG side;
};

TEST_F(ShellHandlers, ThumbnailIsFrameZeroScaledByWholePixelsInThePaletteColours) {
  GxeFixture fixture;
  fixture.iconSize = 2 * 1024;
  fixture.framesPresent = 2;
  const Bytes file = MakeGxe(fixture);
  for (const ThumbnailCase& c : {ThumbnailCase{32, 32}, {96, 96}, {100, 96}, {256, 256}, {20, 20}}) {
    SCOPED_TRACE("asked for " + std::to_string(c.asked));
    TestStream stream(file);
    IThumbnailProvider* thumbnails = Thumbnails();
    ASSERT_NE(thumbnails, nullptr);
    ASSERT_EQ(Initialize(thumbnails, &stream), S_OK);
    HBITMAP bitmap = nullptr;
    WTS_ALPHATYPE alpha = WTSAT_UNKNOWN;
    ASSERT_EQ(thumbnails->GetThumbnail(c.asked, &bitmap, &alpha), S_OK);
    thumbnails->Release();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(alpha, WTSAT_RGB);

    DIBSECTION dib{};
    // GetObjectW fills a whole DIBSECTION only for a DIB section; for another bitmap it returns
    // the smaller size of a BITMAP. The size it returns is therefore the test of the kind.
    ASSERT_EQ(GetObjectW(bitmap, sizeof dib, &dib), static_cast<int>(sizeof dib)) << "not a DIB section";
    EXPECT_EQ(dib.dsBm.bmWidth, c.side);
    EXPECT_EQ(dib.dsBm.bmHeight, c.side);
    EXPECT_EQ(dib.dsBm.bmBitsPixel, 32);
    const std::vector<std::uint32_t> pixels = shell_testing::TopDownPixels(bitmap);
    // Must hold before the loop below indexes pixels: TopDownPixels gives an empty vector when the
    // bitmap cannot be read.
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(c.side) * c.side);
    // The bitmap's own memory, which Explorer reads, holds the top row first.
    EXPECT_EQ(std::memcmp(dib.dsBm.bmBits, pixels.data(), pixels.size() * 4), 0);
    const std::vector<std::uint32_t> expected = shell_testing::ExpectedThumbnail(file, c.side);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // wrong goes up only for a pixel that differs, and the first four are reported one by one.
      // The rest are just counted, so a wholly wrong thumbnail of 256 x 256 does not print 65536
      // failures.
      if (pixels[i] != expected[i] && ++wrong < 5) {
        ADD_FAILURE() << "pixel " << i % c.side << "," << i / c.side << " is " << std::hex << pixels[i] << ", not "
                      << expected[i];
      }
    }
    EXPECT_EQ(wrong, 0u);
    DeleteObject(bitmap);
  }
}

TEST_F(ShellHandlers, HandlersReadOnlyTheHeaderImageWhateverTheStreamHolds) {
  GxeFixture fixture;
  fixture.iconSize = 5 * 1024;
  fixture.framesPresent = 5;
  // Plenty of bytes after the header image, so that a handler which reads on finds data there, and
  // its request shows in furthest.
  fixture.tailLength = 100000;
  const Bytes file = MakeGxe(fixture);
  // A stream that gives a few bytes at a time is read to the end of the
  // header image all the same.
  for (std::size_t chunk : {std::size_t{SIZE_MAX}, std::size_t{7}, std::size_t{1}}) {
    SCOPED_TRACE("chunks of " + std::to_string(chunk));
    TestStream thumbnailStream(file);
    TestStream propertyStream(file);
    thumbnailStream.chunk = propertyStream.chunk = chunk;
    IThumbnailProvider* thumbnails = Thumbnails();
    IPropertyStore* properties = Properties();
    ASSERT_TRUE(thumbnails && properties);
    EXPECT_EQ(Initialize(thumbnails, &thumbnailStream), S_OK);
    EXPECT_EQ(Initialize(properties, &propertyStream), S_OK);
    for (TestStream* stream : {&thumbnailStream, &propertyStream}) {
      // Equality checks both sides: a handler that stopped early would stay below the length, and
      // one that asked for a full buffer after a short read would go above it. After 7 bytes, a
      // read may ask for at most the length less 7.
      EXPECT_EQ(stream->furthest, gxe::kHeaderImageLength);
      EXPECT_EQ(stream->seeks, 0);
    }
    HBITMAP bitmap = nullptr;
    WTS_ALPHATYPE alpha;
    EXPECT_EQ(thumbnails->GetThumbnail(64, &bitmap, &alpha), S_OK);
    if (bitmap) DeleteObject(bitmap);
    PROPVARIANT value;
    EXPECT_EQ(properties->GetValue(kFrameCount, &value), S_OK);
    EXPECT_EQ(value.vt, VT_UI4);
    EXPECT_EQ(value.ulVal, 5u);
    thumbnails->Release();
    properties->Release();
  }
}

// One stream both handlers must refuse, with the same code. failAt and overclaim are copied to the
// TestStream fields of those names; expected has no default, so each case has to state it.
struct Refusal {
  const char* name;
  Bytes file;
  std::size_t failAt = SIZE_MAX;
  bool overclaim = false;
  HRESULT expected;
};

TEST_F(ShellHandlers, StreamsThatAreNoGxeHeaderAreRefusedWithAFailureCode) {
  Bytes wrongTag = MakeGxe(GxeFixture{});
  // Only the four bytes at offset 0 change. The length stays right, so the refusal can come from
  // the tag alone.
  testing_support::PutLittleEndian32(wrongTag, 0, 109);
  Bytes shortFile = MakeGxe(GxeFixture{});
  shortFile.resize(gxe::kHeaderImageLength - 1);
  const Refusal refusals[] = {
      {"a stream one byte short of the header", shortFile, SIZE_MAX, false, HRESULT_FROM_WIN32(ERROR_HANDLE_EOF)},
      {"an empty stream", Bytes{}, SIZE_MAX, false, HRESULT_FROM_WIN32(ERROR_HANDLE_EOF)},
      {"a wrong tag", wrongTag, SIZE_MAX, false, HRESULT_FROM_WIN32(ERROR_BAD_FORMAT)},
      {"a read that fails part-way", MakeGxe(GxeFixture{}), 600, false, STG_E_READFAULT},
      {"a read that fails at once", MakeGxe(GxeFixture{}), 0, false, STG_E_READFAULT},
      {"a read that claims more than it was asked for", MakeGxe(GxeFixture{}), SIZE_MAX, true, STG_E_READFAULT},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    TestStream thumbnailStream(r.file);
    TestStream propertyStream(r.file);
    for (TestStream* stream : {&thumbnailStream, &propertyStream}) {
      // Small enough that the failure at 600 comes part-way: the first read gives bytes 0 to 511,
      // and a second one of 89 bytes or more would pass 600 and fails. In one large read it would
      // be the same as failing at once.
      stream->chunk = 512;
      stream->failAt = r.failAt;
      stream->overclaim = r.overclaim;
    }
    IThumbnailProvider* thumbnails = Thumbnails();
    IPropertyStore* properties = Properties();
    ASSERT_TRUE(thumbnails && properties);
    EXPECT_EQ(Initialize(thumbnails, &thumbnailStream), r.expected);
    EXPECT_EQ(Initialize(properties, &propertyStream), r.expected);
    EXPECT_LE(thumbnailStream.furthest, gxe::kHeaderImageLength);
    EXPECT_LE(propertyStream.furthest, gxe::kHeaderImageLength);
    // No thumbnail and no properties after a refusal.
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(1);
    WTS_ALPHATYPE alpha;
    // The bitmap starts as a non-null value, so the null checked next must have been written by
    // the handler. The count of 99 below serves the same end.
    EXPECT_TRUE(FAILED(thumbnails->GetThumbnail(96, &bitmap, &alpha)));
    EXPECT_EQ(bitmap, nullptr);
    DWORD count = 99;
    EXPECT_EQ(properties->GetCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    PROPVARIANT value;
    EXPECT_TRUE(FAILED(properties->GetValue(kTitle, &value)));
    // The handler must set the value to empty even as it reports failure: the PROPVARIANT was not
    // initialised here, and a caller may clear it whatever the result.
    EXPECT_EQ(value.vt, VT_EMPTY);
    thumbnails->Release();
    properties->Release();
  }
}

TEST_F(ShellHandlers, SizesThatMakeNoThumbnailAreRefused) {
  TestStream stream(MakeGxe(GxeFixture{}));
  IThumbnailProvider* thumbnails = Thumbnails();
  ASSERT_NE(thumbnails, nullptr);
  ASSERT_EQ(Initialize(thumbnails, &stream), S_OK);
  // Zero, the largest UINT and 4097 are refused with E_INVALIDARG, not brought into range as 100
  // is brought down to 96.
  for (UINT size : {UINT{0xFFFFFFFF}, UINT{0}, UINT{4097}}) {
    SCOPED_TRACE(size);
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(1);
    WTS_ALPHATYPE alpha;
    EXPECT_EQ(thumbnails->GetThumbnail(size, &bitmap, &alpha), E_INVALIDARG);
    EXPECT_EQ(bitmap, nullptr);
  }
  // Initialised once only, as every handler Explorer makes.
  TestStream again(MakeGxe(GxeFixture{}));
  // The second stream is a good one, so the refusal can only be for the handler having one
  // already.
  EXPECT_EQ(Initialize(thumbnails, &again), HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED));
  thumbnails->Release();
}

// The texts of one code page: the header's bytes and what Explorer must show.
struct CodePageTexts {
  // The narrow texts go into the header as they are; the wide ones are the same texts in UTF-16,
  // written out by hand so that the expected result does not come from the conversion under test.
  UINT codePage;
  std::string id, title, company;
  std::wstring wideId, wideTitle, wideCompany;
};

// The texts have bytes that a wrong conversion would show. In 1252, 0x80 is U+20AC, where Latin-1
// has a control character; in 932, the pair 0x81 0x5B is one character, though 0x5B alone is "[".
const CodePageTexts kCodePages[] = {
    {1252, "CAF\xC9", "Caf\xE9 \x80 na\xEFve", "\xC6sop & Co.", L"CAF\u00C9", L"Caf\u00E9 \u20AC na\u00EFve",
     L"\u00C6sop & Co."},
    {1251, "\xC8\xC3\xD0\xC0", "\xCA\xEE\xF1\xEC\xE8\xF7\xE5\xF1\xEA\xE0\xFF \xE8\xE3\xF0\xE0",
     "\xCE\xCE\xCE \xAB\xD0\xEE\xEC\xE0\xF8\xEA\xE0\xBB", L"\u0418\u0413\u0420\u0410",
     L"\u041A\u043E\u0441\u043C\u0438\u0447\u0435\u0441\u043A\u0430\u044F \u0438\u0433\u0440\u0430",
     L"\u041E\u041E\u041E \u00AB\u0420\u043E\u043C\u0430\u0448\u043A\u0430\u00BB"},
    {932, "\x83\x51\x81\x5B\x83\x80", "\x89\x46\x92\x88\x83\x51\x81\x5B\x83\x80", "\x8A\x94\x8E\xAE\x89\xEF\x8E\xD0",
     L"\u30B2\u30FC\u30E0", L"\u5B87\u5B99\u30B2\u30FC\u30E0", L"\u682A\u5F0F\u4F1A\u793E"},
};

// Gives an empty text for a property with no value, and fails the test for a value of another
// type. The text is copied before PropVariantClear frees the handler's string.
std::wstring Text(IPropertyStore* store, const PROPERTYKEY& key) {
  PROPVARIANT value;
  EXPECT_EQ(store->GetValue(key, &value), S_OK);
  std::wstring text;
  if (value.vt == VT_LPWSTR) {
    text = value.pwszVal;
  } else {
    EXPECT_EQ(value.vt, VT_EMPTY);
  }
  PropVariantClear(&value);
  return text;
}

// Run once for each system code page (tests/shell/CMakeLists.txt starts the
// program under Wine in an English, a Russian and a Japanese locale).
TEST_F(ShellHandlers, PropertiesAreTheHeaderTextsInTheSystemCodePage) {
  if (const char* expected = std::getenv("VARNICK_EXPECTED_CODE_PAGE")) {
    // Without this stop, a locale that did not take effect would leave the test checking another
    // code page's texts and passing. When the variable is not set, the system's code page is taken
    // as it is.
    ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(expected))) << "the locale did not give the code page";
  }
  const CodePageTexts* texts = nullptr;
  for (const CodePageTexts& t : kCodePages) {
    if (t.codePage == GetACP()) texts = &t;
  }
  ASSERT_NE(texts, nullptr) << "no texts for code page " << GetACP();
  GxeFixture fixture;
  fixture.id = texts->id;
  fixture.title = texts->title;
  fixture.company = texts->company;
  // 4095, the largest size that still counts as 3 frames: 4095 >> 10 is 3, while rounding would
  // make it 4. With one frame present, the count must also come from the size field and not from
  // the frames.
  fixture.iconSize = 3 * 1024 + 1023;
  fixture.framesPresent = 1;
  TestStream stream(MakeGxe(fixture));
  IPropertyStore* properties = Properties();
  ASSERT_NE(properties, nullptr);
  ASSERT_EQ(Initialize(properties, &stream), S_OK);

  DWORD count = 0;
  ASSERT_EQ(properties->GetCount(&count), S_OK);
  ASSERT_EQ(count, 4u);
  std::vector<PROPERTYKEY> keys(count);
  for (DWORD i = 0; i < count; ++i) ASSERT_EQ(properties->GetAt(i, &keys[i]), S_OK);
  for (const PROPERTYKEY& want : {kTitle, kCompany, kDocumentId, kFrameCount}) {
    // The four keys may be listed in any order. Together with the count of 4, this leaves no room
    // for another property.
    EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [&](const PROPERTYKEY& k) {
      return IsEqualGUID(k.fmtid, want.fmtid) && k.pid == want.pid;
    })) << "a property is not listed";
  }
  PROPERTYKEY past;
  EXPECT_EQ(properties->GetAt(count, &past), E_INVALIDARG);

  EXPECT_EQ(Text(properties, kTitle), texts->wideTitle);
  EXPECT_EQ(Text(properties, kCompany), texts->wideCompany);
  EXPECT_EQ(Text(properties, kDocumentId), texts->wideId);
  PROPVARIANT frames;
  ASSERT_EQ(properties->GetValue(kFrameCount, &frames), S_OK);
  EXPECT_EQ(frames.vt, VT_UI4);
  EXPECT_EQ(frames.ulVal, 3u) << "the frame count is the icon size shifted right by 10";
  // A property the handler does not know has no value.
  PROPVARIANT other;
  EXPECT_EQ(properties->GetValue(PROPERTYKEY{kTitle.fmtid, 99}, &other), S_OK);
  EXPECT_EQ(other.vt, VT_EMPTY);

  // Read-only: nothing is written, and Explorer is told so.
  IPropertyStoreCapabilities* capabilities = nullptr;
  ASSERT_EQ(properties->QueryInterface(__uuidof(IPropertyStoreCapabilities), reinterpret_cast<void**>(&capabilities)),
            S_OK);
  // S_FALSE is a success code, so the exact value is compared; a check with SUCCEEDED would take
  // "not writable" for a yes.
  EXPECT_EQ(capabilities->IsPropertyWritable(kTitle), S_FALSE);
  capabilities->Release();
  PROPVARIANT number;
  PropVariantInit(&number);
  // The type the property really has, and a key the handler knows, so the refusal is of the
  // writing itself.
  number.vt = VT_UI4;
  number.ulVal = 7;
  EXPECT_EQ(properties->SetValue(kFrameCount, number), STG_E_ACCESSDENIED);
  EXPECT_EQ(properties->Commit(), STG_E_ACCESSDENIED);
  EXPECT_EQ(Text(properties, kTitle), texts->wideTitle);
  properties->Release();
}

TEST_F(ShellHandlers, AnEmptyFieldHasNoValue) {
  GxeFixture fixture;
  fixture.id = "";
  fixture.company = "";
  TestStream stream(MakeGxe(fixture));
  IPropertyStore* properties = Properties();
  ASSERT_NE(properties, nullptr);
  ASSERT_EQ(Initialize(properties, &stream), S_OK);
  for (const PROPERTYKEY& key : {kDocumentId, kCompany}) {
    PROPVARIANT value;
    EXPECT_EQ(properties->GetValue(key, &value), S_OK);
    // An empty field must give no value at all, not a string of length zero. Text() would return
    // an empty text for both, so the type is checked directly.
    EXPECT_EQ(value.vt, VT_EMPTY);
  }
  EXPECT_EQ(Text(properties, kTitle), L"A Title");
  properties->Release();
}

// The keys regsvr32 /n /i:user writes, and that unregistering takes them
// away again but leaves what others wrote for .gxe.
TEST_F(ShellHandlers, RegistrationIsTheUsersOwnAndUnregistrationTakesOnlyItsKeys) {
  const std::wstring classes = L"Software\\Classes\\";
  // Both class IDs are kept as texts, because they are needed below to look for the classes' keys
  // once the registration that names them is gone.
  const std::wstring thumbnailClass = *RegistryText(HKEY_CURRENT_USER, classes + kThumbnailKey);
  const std::wstring propertyClass = *RegistryText(HKEY_CURRENT_USER, kPropertyHandlersKey);
  EXPECT_NE(thumbnailClass, propertyClass);
  for (const std::wstring& clsid : {thumbnailClass, propertyClass}) {
    const std::wstring server = classes + L"CLSID\\" + clsid + L"\\InprocServer32";
    const std::optional<std::wstring> path = RegistryText(HKEY_CURRENT_USER, server);
    ASSERT_TRUE(path);
    wchar_t full[MAX_PATH];
    GetFullPathNameW(Wide(kDll).c_str(), MAX_PATH, full, nullptr);
    // Compared as full paths and without regard to case, since the same file can be spelt in
    // several ways.
    EXPECT_EQ(_wcsicmp(path->c_str(), full), 0);
    EXPECT_TRUE(RegistryText(HKEY_CURRENT_USER, server, L"ThreadingModel"));
  }
  const std::wstring association = classes + L"SystemFileAssociations\\.gxe";
  for (const wchar_t* list : {L"FullDetails", L"PreviewDetails", L"InfoTip"}) {
    const std::optional<std::wstring> names = RegistryText(HKEY_CURRENT_USER, association, list);
    ASSERT_TRUE(names) << "no list " << std::string(list, list + wcslen(list));
    for (const wchar_t* property : {L"System.Title", L"System.Company", L"System.Document.DocumentID",
                                    L"System.Media.FrameCount"}) {
      EXPECT_NE(names->find(property), std::wstring::npos);
    }
  }

  // Another program's own value for .gxe, and another list beside ours.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (classes + L".gxe").c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  // The size is in bytes and includes the ending null: 17 characters and the null, at 2 bytes
  // each, are 36.
  RegSetValueExW(key, L"Content Type", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"application/x-gxe"), 36);
  RegCloseKey(key);
  Regsvr32(false);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, classes + L"CLSID\\" + thumbnailClass));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, classes + L"CLSID\\" + propertyClass));
  // Only the subkey may go here: the .gxe key itself must stay, as it now holds the other
  // program's value, which is read back below.
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, classes + L".gxe\\ShellEx"));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kPropertyHandlersKey));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, association));
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, classes + L".gxe", L"Content Type"), L"application/x-gxe");
  // The test takes away its own value with the key. Left there, it would keep .gxe alive through
  // the next unregistering, and the last check, that the key is gone when nobody else uses it,
  // would fail.
  RegDeleteKeyW(HKEY_CURRENT_USER, (classes + L".gxe").c_str());

  // DllRegisterServer and DllUnregisterServer do the same for the user.
  Regsvr32(true, true);
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, classes + kThumbnailKey), thumbnailClass);
  EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, kPropertyHandlersKey), propertyClass);
  Regsvr32(false, true);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, classes + L"CLSID\\" + thumbnailClass));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, classes + L".gxe"));
  // Puts the suite's registration back, which later tests and the unregistering in
  // TearDownTestSuite count on.
  Regsvr32(true);
}

}  // namespace
