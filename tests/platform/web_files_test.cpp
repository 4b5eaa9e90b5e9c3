// The file routines on the page's own files, in headless Chromium: files
// the user picked (Blobs, and handles of the File System Access API, here
// from the origin-private file system, which has the same interface as the
// pickers' answers), and new files that go out as downloads.
#include <gtest/gtest.h>

#include <emscripten.h>
#include <emscripten/val.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ansi.h"
#include "platform/files.h"
#include "platform/web_files.h"

namespace {

using emscripten::val;
using Bytes = std::vector<std::uint8_t>;

// Byte k is k * 7 + seed modulo 256, so seed 1 gives 1, 8, 15 and so on. As 7 is odd, the values
// repeat after 256 bytes and not before: a slice taken at an offset that is wrong by less than
// that does not compare equal.
Bytes Pattern(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  for (std::size_t k = 0; k < size; ++k) bytes[k] = static_cast<std::uint8_t>(k * 7 + seed);
  return bytes;
}

// The typed view points straight into the WebAssembly heap, at memory the vector owns. "slice"
// copies it into a buffer of the page's own, which stays valid when the vector dies or the heap
// grows and moves.
val Array(const Bytes& bytes) {
  return val(emscripten::typed_memory_view(bytes.size(), bytes.data())).call<val>("slice");
}

Bytes FromBuffer(const val& buffer) {
  const val view = val::global("Uint8Array").new_(buffer);
  Bytes bytes(view["length"].as<std::size_t>());
  // Here the copy goes the other way: the vector has its final size before the view of it is made,
  // and "set" writes the page's bytes through that view into it.
  val(emscripten::typed_memory_view(bytes.size(), bytes.data())).call<void>("set", view);
  return bytes;
}

val Await(const val& promise) {
  const auto value = platform::web::Await(promise);
  // gtest's ASSERT macros work only in functions returning void, so a rejected promise is thrown
  // instead and ends the running test.
  if (!value) throw std::runtime_error("a promise of the page was rejected");
  return *value;
}

// A picked file with no handle, as an <input type=file> gives it.
std::string PickBlob(const std::string& name, const Bytes& bytes) {
  // The File constructor takes a list of parts, hence the array around the one block of bytes. The
  // undefined handle makes this a file that cannot be written in place.
  val parts = val::array();
  parts.call<void>("push", Array(bytes));
  return platform::web::AddPickedFile(val::global("File").new_(parts, name), val::undefined());
}

// A file of the origin-private file system with these bytes, and its handle.
val PrivateFile(const std::string& name, const Bytes& bytes) {
  const val folder = Await(val::global("navigator")["storage"].call<val>("getDirectory"));
  val create = val::object();
  // With "create" a missing file is made and an existing one is opened, so a file of the same name
  // left by an earlier run does no harm: the writable stream starts empty and replaces it.
  create.set("create", true);
  const val handle = Await(folder.call<val>("getFileHandle", name, create));
  const val stream = Await(handle.call<val>("createWritable"));
  Await(stream.call<val>("write", Array(bytes)));
  // The stream collects its bytes aside and puts them into the file on close. Without this await
  // the callers could read the file before it has its content.
  Await(stream.call<val>("close"));
  return handle;
}

// getFile gives a snapshot of the file, so the handle is asked anew at each call. That lets a test
// compare the stored bytes before and after a save.
Bytes ContentOf(const val& handle) {
  const val file = Await(handle.call<val>("getFile"));
  return FromBuffer(Await(file.call<val>("arrayBuffer")));
}

// The result has as many bytes as were read: 100 asked for at 10 before the end gives 10. A failed
// seek, a failed read and the end of the file all give an empty vector.
Bytes ReadAt(platform::FileHandle handle, std::int64_t offset, std::int64_t count) {
  Bytes bytes(static_cast<std::size_t>(count));
  if (platform::Seek(handle, offset, platform::SeekOrigin::Begin) != offset) return {};
  bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, platform::Read(handle, bytes.data(), count))));
  return bytes;
}

TEST(WebFiles, APickedFileIsReadInSlicesAtAnyOffset) {
  const Bytes content = Pattern(1156 + 3 * 1024, 1);
  const std::string path = PickBlob("game.gxe", content);
  EXPECT_TRUE(path.starts_with("/picked/")) << path;
  EXPECT_TRUE(path.ends_with("/game.gxe")) << path;
  // Its folder is there for code that checks a chosen path's folder (a file dialog).
  EXPECT_EQ(platform::KindOf(platform::ParentPath(path)), platform::PathKind::Folder);
  EXPECT_TRUE(platform::FileExists(path));
  EXPECT_EQ(platform::KindOf(path), platform::PathKind::File);

  platform::ScopedFile file(platform::OpenRead(path));
  ASSERT_TRUE(file.valid());
  EXPECT_EQ(platform::Seek(file.get(), 0, platform::SeekOrigin::End), static_cast<std::int64_t>(content.size()));
  EXPECT_EQ(ReadAt(file.get(), 0, 1156), Bytes(content.begin(), content.begin() + 1156));
  EXPECT_EQ(ReadAt(file.get(), 1156 + 2048, 1024), Bytes(content.begin() + 1156 + 2048, content.end()));
  // Past the end: what there is, then nothing.
  EXPECT_EQ(ReadAt(file.get(), static_cast<std::int64_t>(content.size()) - 10, 100).size(), 10u);
  EXPECT_TRUE(ReadAt(file.get(), static_cast<std::int64_t>(content.size()) + 5, 100).empty());
}

TEST(WebFiles, APickedFileIsHeldWhileOpen) {
  const std::string path = PickBlob("held.gxe", Pattern(2000, 2));
  platform::ScopedFile first(platform::OpenRead(path));
  ASSERT_TRUE(first.valid());
  // An open handle shuts out further opens of the same path, for reading as well as for writing.
  // The close below must come before the next open, which then succeeds.
  EXPECT_EQ(platform::OpenRead(path), platform::kInvalidHandle);
  EXPECT_EQ(platform::OpenReadWrite(path), platform::kInvalidHandle);
  first.close();
  platform::ScopedFile again(platform::OpenRead(path));
  EXPECT_TRUE(again.valid());
}

TEST(WebFiles, PathsThatNameNoPickedFileAreNotOnes) {
  const std::string path = PickBlob("real.gxe", Pattern(10, 3));
  // A picked path is "/picked/", an id and the file's name; this cuts off the name. The three
  // paths tried are a real id with another name, an unknown id and an empty id, so both id and
  // name have to match.
  const std::string id = path.substr(0, path.rfind('/'));
  for (const std::string& other : {id + "/other.gxe", std::string("/picked/999999/real.gxe"), std::string("/picked//x")}) {
    EXPECT_FALSE(platform::FileExists(other)) << other;
    EXPECT_EQ(platform::OpenRead(other), platform::kInvalidHandle) << other;
  }
}

// The page's program has no file system but its picked files: any other
// path holds nothing and takes nothing, and each call says so, rather than
// answering as if it had worked.
TEST(WebFiles, OutsideThePickedFilesNothingIsThereAndNothingCanBeMade) {
  const std::string picked = PickBlob("here.gxe", Pattern(10, 5));
  const std::string folder = platform::ParentPath(picked);
  EXPECT_EQ(platform::KindOf(folder), platform::PathKind::Folder) << folder;
  EXPECT_EQ(platform::KindOf(folder + "/"), platform::PathKind::Folder) << folder;
  EXPECT_EQ(platform::KindOf("/picked"), platform::PathKind::Folder);
  for (const std::string& path : {std::string("/picked/999999"), folder + "0", std::string("/picked/x"),
                                  std::string("/home/web_user"), std::string("/")}) {
    EXPECT_EQ(platform::KindOf(path), platform::PathKind::Missing) << path;
  }

  const std::string path = "/tmp/outside.gxe";
  errno = 0;
  EXPECT_EQ(platform::OpenRead(path), platform::kInvalidHandle);
  EXPECT_EQ(errno, ENOENT);
  std::int64_t length = -1;
  EXPECT_EQ(platform::OpenReadShared(path, length), platform::kInvalidHandle);
  EXPECT_EQ(platform::OpenReadWrite(path), platform::kInvalidHandle);
  errno = 0;
  EXPECT_EQ(platform::CreateNew(path), platform::kInvalidHandle);
  EXPECT_EQ(errno, EROFS);
  EXPECT_EQ(platform::Create(path), platform::kInvalidHandle);
  // Beside a picked file too: its folder holds that file alone.
  EXPECT_EQ(platform::CreateNew(folder + "/other.gxe"), platform::kInvalidHandle);
  const Bytes bytes = Pattern(100, 6);
  EXPECT_EQ(platform::WriteWholeFile(path, platform::PlaceMode::New, bytes), platform::WholeFileResult::CannotCreate);
  EXPECT_EQ(platform::WriteWholeFile(path, platform::PlaceMode::Replace, bytes),
            platform::WholeFileResult::CannotCreate);
  EXPECT_FALSE(platform::FileExists(path));
  EXPECT_FALSE(platform::NameTaken(path));
  EXPECT_FALSE(platform::IdAt(path).has_value());
  EXPECT_FALSE(platform::Remove(path));
  EXPECT_EQ(platform::AbsolutePath("relative.gxe"), "");
  // The picked file itself is still all there.
  platform::ScopedFile file(platform::OpenRead(picked));
  ASSERT_TRUE(file.valid());
  EXPECT_EQ(ReadAt(file.get(), 0, 10), Pattern(10, 5));
}

TEST(WebFiles, SavingInPlaceWritesOnlyTheBytesWrittenAndOnlyOnTheSync) {
  const Bytes content = Pattern(1156 + 1024, 4);
  const val handle = PrivateFile("in-place.gxe", content);
  // The page's File serves the reads and the handle is what a save can write through. Compare
  // PickBlob, which passes no handle.
  const std::string path = platform::web::AddPickedFile(Await(handle.call<val>("getFile")), handle);

  const Bytes header = Pattern(108, 99);
  platform::ScopedFile file(platform::OpenReadWrite(path));
  ASSERT_TRUE(file.valid());
  ASSERT_EQ(platform::Seek(file.get(), 0, platform::SeekOrigin::Begin), 0);
  ASSERT_EQ(platform::Write(file.get(), header.data(), 108), 108);
  // Write has already reported all 108 bytes as taken, yet the stored file must still be the old
  // one.
  EXPECT_EQ(ContentOf(handle), content) << "nothing reaches the file before the sync";
  ASSERT_TRUE(platform::Sync(file.get()));
  file.close();

  // The whole file is compared, not just its start: the 2072 bytes after the header must come
  // through the save unchanged.
  Bytes expected = content;
  std::copy(header.begin(), header.end(), expected.begin());
  EXPECT_EQ(ContentOf(handle), expected);
  // Reads after the save see it.
  platform::ScopedFile reread(platform::OpenRead(path));
  // The File passed in at the pick is a snapshot from before the save, so this holds only if the
  // path now leads to the new content.
  EXPECT_EQ(ReadAt(reread.get(), 0, 108), header);
}

TEST(WebFiles, ANewFileThroughASaveHandleIsCopiedFromSlicesAndAppearsWholeOnTheCommit) {
  const Bytes source = Pattern(1156 + 2 * 1024, 5);
  const std::string from = PickBlob("source.gxe", source);
  const val handle = PrivateFile("copy.gxe", Pattern(50, 6));  // an old file the copy replaces
  // The old bytes are taken before the target is staged, for the comparison just before the
  // commit.
  const Bytes old = ContentOf(handle);
  const std::string to = platform::web::AddSaveTarget("copy.gxe", handle);

  const Bytes header = Pattern(108, 77);
  {
    platform::ScopedFile in(platform::OpenRead(from));
    platform::StagedFile staged(to, platform::PlaceMode::Replace);
    ASSERT_TRUE(staged.valid());
    ASSERT_EQ(platform::Write(staged.handle(), header.data(), 108), 108);
    // The staged file already has its own first 108 bytes, so the copy skips as many in the source
    // and the rest lands at the same offsets.
    ASSERT_EQ(platform::Seek(in.get(), 108, platform::SeekOrigin::Begin), 108);
    // The count asked for is far above the source's size. The copy stops at the source's end and
    // returns what it moved: 3204 - 108 = 3096 bytes.
    ASSERT_EQ(platform::CopyBytes(in.get(), staged.handle(), 1 << 30),
              static_cast<std::int64_t>(source.size()) - 108);
    EXPECT_EQ(ContentOf(handle), old) << "nothing reaches the name before the commit";
    ASSERT_TRUE(staged.Commit());
  }
  Bytes expected = source;
  std::copy(header.begin(), header.end(), expected.begin());
  // The old file had 50 bytes and the new one has 3204; equality shows that it was replaced as a
  // whole.
  EXPECT_EQ(ContentOf(handle), expected);
}

TEST(WebFiles, AStagedFileNotCommittedLeavesTheSaveTargetAsItWas) {
  const val handle = PrivateFile("kept.gxe", Pattern(40, 8));
  const Bytes old = ContentOf(handle);
  {
    platform::StagedFile staged(platform::web::AddSaveTarget("kept.gxe", handle), platform::PlaceMode::Replace);
    ASSERT_TRUE(staged.valid());
    const Bytes bytes = Pattern(2102, 9);
    // The staged file goes out of scope without a Commit right after this write, and that must
    // discard it.
    ASSERT_EQ(platform::Write(staged.handle(), bytes.data(), 2102), 2102);
  }
  EXPECT_EQ(ContentOf(handle), old);
}

// Catches the download the page starts: its name and the bytes behind its
// object URL.
EM_JS(void, varnick_catch_downloads, (), {
  window.varnickDownloads = [];
  if (window.varnickCatching) return;
  window.varnickCatching = true;
  document.addEventListener('click', function(event) {
    const link = event.target;
    if (link.tagName !== 'A' || !link.download) return;
    // Keeps the browser from carrying out the download itself; the test only needs the name and
    // the bytes.
    event.preventDefault();
    // The fetch starts during the click, while the object URL is still valid. The list receives a
    // promise, so a test has to await an entry before using it. The list is looked up at each
    // click, so entries go to the one last reset.
    window.varnickDownloads.push(fetch(link.href).then(function(response) { return response.arrayBuffer(); })
        .then(function(buffer) { return {name: link.download, buffer: buffer}; }));
  }, true);
});

// The save picker makes the file it answers with, empty; a save into it
// that fails leaves nothing behind.
TEST(WebFiles, AnEmptyFileTheSavePickerMadeGoesAgainWhenTheSaveFails) {
  const val handle = PrivateFile("made.gxe", {});
  {
    platform::StagedFile staged(platform::web::AddSaveTarget("made.gxe", handle), platform::PlaceMode::Replace);
    ASSERT_TRUE(staged.valid());
    const Bytes bytes = Pattern(2102, 9);
    ASSERT_EQ(platform::Write(staged.handle(), bytes.data(), 2102), 2102);
  }
  const val folder = Await(val::global("navigator")["storage"].call<val>("getDirectory"));
  EXPECT_FALSE(platform::web::Await(folder.call<val>("getFileHandle", std::string("made.gxe"))))
      << "the empty file is still there";
}

// A file is known by the name the browser gave it, and one picked twice is
// one file of the page.
TEST(WebFiles, APickedFileIsShownByItsNameAndKeepsItsPathWhenPickedAgain) {
  const val handle = PrivateFile("twice.gxe", Pattern(300, 3));
  const val file = Await(handle.call<val>("getFile"));
  const std::string path = platform::web::AddPickedFile(file, handle);
  EXPECT_EQ(platform::ShownPath(path), "twice.gxe");
  EXPECT_EQ(platform::ShownPath("/memory/twice.gxe"), "/memory/twice.gxe");
  EXPECT_EQ(platform::web::AddPickedFile(Await(handle.call<val>("getFile")), handle), path);
  const val other = PrivateFile("other-twice.gxe", Pattern(300, 3));
  EXPECT_NE(platform::web::AddPickedFile(Await(other.call<val>("getFile")), other), path);
}

TEST(WebFiles, WithoutASaveHandleTheNewFileIsADownloadOfItsWholeBytes) {
  // Has to run before the commit that starts the download. Each call empties the list, but the
  // listener is added once per page, or a later test would see every download twice.
  varnick_catch_downloads();
  const Bytes source = Pattern(1156 + 1024, 10);
  const std::string from = PickBlob("src.gxe", source);
  const std::string to = platform::web::AddSaveTarget("frame.bmp", val::undefined());
  EXPECT_FALSE(platform::FileExists(to));
  {
    platform::ScopedFile in(platform::OpenRead(from));
    platform::StagedFile staged(to, platform::PlaceMode::New);
    ASSERT_TRUE(staged.valid());
    const Bytes head = Pattern(54, 11);
    ASSERT_EQ(platform::Write(staged.handle(), head.data(), 54), 54);
    // The count limits this copy: 1000 of the source's 2180 bytes follow the 54 written ones,
    // which makes a download of 1054 bytes.
    ASSERT_EQ(platform::CopyBytes(in.get(), staged.handle(), 1000), 1000);
    ASSERT_TRUE(staged.Commit());
  }
  const val downloads = val::global("window")["varnickDownloads"];
  // The length is read without waiting, so the click must have happened by the time Commit
  // returns. Just the bytes behind it arrive later.
  ASSERT_EQ(downloads["length"].as<int>(), 1);
  const val download = Await(downloads[0]);
  EXPECT_EQ(download["name"].as<std::string>(), "frame.bmp");
  Bytes expected = Pattern(54, 11);
  expected.insert(expected.end(), source.begin(), source.begin() + 1000);
  EXPECT_EQ(FromBuffer(download["buffer"]), expected);
}

// The user's answer to the browser's question, and the question asked.
EM_JS(void, varnick_answer_confirm, (bool answer), {
  window.varnickAsked = [];
  window.confirm = function(question) { window.varnickAsked.push(question); return answer; };
});

// The file dialog asks before it gives such a file to write into (the
// page's own box); the file layer asks nothing.
TEST(WebFiles, WithoutAHandleSavingInPlaceOffersTheWholeFileAsADownload) {
  const Bytes content = Pattern(1156 + 1024, 12);
  const Bytes header = Pattern(108, 13);
  varnick_catch_downloads();
  varnick_answer_confirm(false);
  const std::string path = PickBlob("old.gxe", content);
  EXPECT_TRUE(platform::web::Downloads(path));
  platform::ScopedFile file(platform::OpenReadWrite(path));
  ASSERT_TRUE(file.valid());
  ASSERT_EQ(platform::Seek(file.get(), 0, platform::SeekOrigin::Begin), 0);
  ASSERT_EQ(platform::Write(file.get(), header.data(), 108), 108);
  EXPECT_TRUE(platform::Sync(file.get()));
  file.close();

  EXPECT_EQ(val::global("window")["varnickAsked"]["length"].as<int>(), 0) << "the file layer asked the user";
  const val downloads = val::global("window")["varnickDownloads"];
  ASSERT_EQ(downloads["length"].as<int>(), 1);
  const val download = Await(downloads[0]);
  EXPECT_EQ(download["name"].as<std::string>(), "old.gxe");
  Bytes expected = content;
  std::copy(header.begin(), header.end(), expected.begin());
  EXPECT_EQ(FromBuffer(download["buffer"]), expected);
  platform::ScopedFile reread(platform::OpenRead(path));
  EXPECT_EQ(ReadAt(reread.get(), 0, 108), header) << "later reads see the saved file";
}

// The code pages the page's C library has no converter for come from the
// browser's decoders: texts of those languages read and write as on Windows.
struct PageText {
  int codePage;
  // The text as the code page stores it. The second byte of a character can lie in the ASCII
  // range, such as 0x65 in the case for 932, so the bytes cannot be converted one at a time.
  const char* bytes;
  const char* utf8;
};

TEST(WebCodePages, TextsOfEveryPageReadAndWriteAsOnWindows) {
  const PageText cases[] = {
      {932, "\x93\xfa\x96\x7b\x8c\xea\x83\x65\x83\x4c\x83\x58\x83\x67", "日本語テキスト"},
      {936, "\xd6\xd0\xce\xc4\xb1\xea\xcc\xe2", "中文标题"},
      {949, "\xc7\xd1\xb1\xb9\xbe\xee \xc1\xa6\xb8\xf1", "한국어 제목"},
      {950, "\xc1\x63\xc5\xe9\xa4\xa4\xa4\xe5", "繁體中文"},
      {874, "\xc0\xd2\xc9\xd2\xe4\xb7\xc2", "ภาษาไทย"},
      {1251, "\xcf\xf0\xe8\xe2\xe5\xf2", "Привет"},
  };
  for (const PageText& c : cases) {
    SCOPED_TRACE(c.codePage);
    // Both conversions below take no page argument and work with the one chosen here.
    platform::UseCodePage(c.codePage);
    ASSERT_EQ(platform::CurrentCodePage(), c.codePage);
    EXPECT_EQ(platform::AnsiToUtf8(c.bytes), c.utf8);
    EXPECT_EQ(platform::Utf8ToAnsi(c.utf8), c.bytes);
    // A character the page lacks is stored as "?".
    EXPECT_EQ(platform::Utf8ToAnsi("\xF0\x9F\x98\x80"), "?");
  }
  // The chosen page outlasts the test, so later tests would otherwise run with 1251 from the last
  // case.
  platform::UseCodePage(1252);
}

}  // namespace

// The page goes on after main; its runner reads the status here.
EM_JS(void, varnick_report_status, (int status), { window.varnickExit = status; });

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Zero when all tests passed, otherwise not. It is stored on the window after the last test, so
  // its presence also tells that the run is over.
  const int status = RUN_ALL_TESTS();
  varnick_report_status(status);
  return status;
}
