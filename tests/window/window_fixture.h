// The real main window, on Qt's offscreen platform or on Win32 controls
// under Wine, with every dialog and message box answered from a script, and
// frame reads counted by the opens of the file (each read opens it once).
#pragma once

#include <gtest/gtest.h>
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <sys/inotify.h>
#include <unistd.h>
#endif

#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "window/Main.h"
#include "gxe/header.h"
#include "icon/frame.h"
#include "platform/files.h"
#include "test_clock.h"
#include "test_support.h"

namespace window_testing {

using namespace testing_support;

// One dialog as the window had set it up when it opened.
struct DialogSeen {
  bool save = false;
  std::string defaultExt;
  std::string filter;
  std::string fileName;  // the proposed name
};

struct BoxSeen {
  std::string text;
  std::string caption;
  unsigned flags = 0;
};

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
// Counts the opens of one file, from outside the program through inotify.
// Closes are watched too: inotify merges identical events that follow each
// other, and an open and its close differ.
class OpenCounter {
 public:
  OpenCounter() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~OpenCounter() { ::close(fd_); }
  void Watch(const std::string& path) {
    if (wd_ >= 0) ::inotify_rm_watch(fd_, wd_);
    Drain();
    wd_ = ::inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE);
  }
  // Opens since the last call.
  int Take() {
    int n = 0;
    alignas(inotify_event) char buf[4096];
    for (;;) {
      const ssize_t len = ::read(fd_, buf, sizeof buf);
      if (len <= 0) break;
      for (char* p = buf; p < buf + len;) {
        auto* ev = reinterpret_cast<inotify_event*>(p);
        if (ev->mask & IN_OPEN) ++n;
        p += sizeof(inotify_event) + ev->len;
      }
    }
    return n;
  }

 private:
  void Drain() { Take(); }
  int fd_;
  int wd_ = -1;
};
#else
// Counts the opens of one file. Windows, like a page's own files, tells no
// one else of an open, so the count comes from the file routines, which
// every read goes through.
class OpenCounter {
 public:
  OpenCounter() {
    platform::SetOpenObserver([this](const std::string& path) {
      if (!watched_.empty() && path == watched_) ++count_;
    });
  }
  ~OpenCounter() { platform::SetOpenObserver({}); }
  void Watch(const std::string& path) {
    watched_ = path;
    count_ = 0;
  }
  // Opens since the last call.
  int Take() { return std::exchange(count_, 0); }

 private:
  std::string watched_;
  int count_ = 0;
};
#endif

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(HeaderImage.bytes(), 0, sizeof HeaderImage);
    vcl::Hooks().executeFileDialog = [this](vcl::TOpenDialog& d) {
      dialogs.push_back({d.IsSaveDialog(), d.DefaultExt, d.Filter, d.FileName});
      if (dialogAnswers.empty()) {
        ADD_FAILURE() << "a dialog opened that the test did not expect";
        return false;
      }
      const std::optional<std::string> answer = dialogAnswers.front();
      dialogAnswers.pop_front();
      if (!answer) return false;
      d.FileName = *answer;
      return true;
    };
    vcl::Hooks().messageBox = [this](const std::string& text, const std::string& caption, unsigned flags) {
      boxes.push_back({text, caption, flags});
      if (boxAnswers.empty()) {
        ADD_FAILURE() << "a message box opened that the test did not expect: " << text;
        return static_cast<int>(vcl::IDOK);
      }
      const int answer = boxAnswers.front();
      boxAnswers.pop_front();
      return answer;
    };
    vcl_testing::TestClock::Use();
    form = new TForm_GXE(vcl::Application);
  }

  void TearDown() override {
    delete form;
    form = nullptr;
    vcl::Hooks() = {};
    EXPECT_TRUE(dialogAnswers.empty()) << "scripted dialog answers left over";
    EXPECT_TRUE(boxAnswers.empty()) << "scripted box answers left over";
  }

  // Loads path through the Load button, answering the open dialog.
  void Load(const std::string& path) {
    dialogAnswers.push_back(path);
    form->Button_Load->Click();
  }

  std::string Status() const { return form->GroupBox1->Caption(); }

  // The icon view's pixels, rows from the top.
  Bytes ViewPixels() const {
    Bytes out;
    for (int r = 0; r < 32; ++r) {
      const std::uint8_t* row = form->Image1->Picture()->Bitmap()->ScanLine(r);
      out.insert(out.end(), row, row + 32);
    }
    return out;
  }

  // The pixels that frame n of file would show.
  static Bytes FramePixels(const Bytes& file, std::size_t n) {
    Bytes out;
    for (std::size_t r = 0; r < 32; ++r)
      for (std::size_t c = 0; c < 32; ++c) out.push_back(file[132 + 1024 * n + icon::FrameByteIndex(c, r)]);
    return out;
  }

  // A GXE file in the temporary folder whose frames are each one flat colour
  // (frame n is colour 10 + n), so that the frame on view can be told apart.
  std::string MakeFile(const std::string& name, std::uint32_t frames, std::uint32_t iconSize, std::size_t extra = 0) {
    Bytes b = PatternedGxe(frames, extra, static_cast<std::uint8_t>(name.size()), "ID-" + name.substr(0, 5), "Title " + name,
                      "Company");
    for (std::uint32_t n = 0; n < (frames == 0 ? 1 : frames); ++n)
      std::fill(b.begin() + 132 + 1024 * n, b.begin() + 132 + 1024 * (n + 1), static_cast<std::uint8_t>(10 + n));
    PutLittleEndian32(b, 128, iconSize);
    WriteAll(dir.file(name), b);
    return dir.file(name);
  }

  TempDir dir;
  TForm_GXE* form = nullptr;
  std::deque<std::optional<std::string>> dialogAnswers;  // nullopt cancels
  std::deque<int> boxAnswers;
  std::vector<DialogSeen> dialogs;
  std::vector<BoxSeen> boxes;
};

}  // namespace window_testing
