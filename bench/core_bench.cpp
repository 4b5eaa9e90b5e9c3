// Timings of the format core on the paths a user waits on: a load, one
// animation step (read a frame, decode it for the view), a header save, and
// a Save As of a large file. Run by hand:
//   cmake --build build --target core_bench && build/bench/core_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gxe/fileops.h"
#include "icon/bitmap_file.h"
#include "icon/frame.h"
#include "platform/files.h"

namespace {

// A GXE file of `frames` frames and `length` bytes in a fresh temporary folder.
class Fixture {
 public:
  Fixture(std::uint32_t frames, std::int64_t length) {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnick-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    dir_ = pattern;
    std::vector<std::uint8_t> head(gxe::kHeaderImageLength + gxe::kFrameLength * (frames - 1));
    for (std::size_t i = 0; i < head.size(); ++i) head[i] = static_cast<std::uint8_t>(i * 31);
    gxe::WriteLittleEndian32(head.data(), gxe::kGxeTypeTag);
    gxe::WriteLittleEndian32(head.data() + 128, frames * gxe::kFrameLength);
    platform::ScopedFile f(platform::Create(path()));
    platform::Write(f.get(), head.data(), static_cast<std::int64_t>(head.size()));
    if (length > static_cast<std::int64_t>(head.size())) {
      platform::Seek(f.get(), length - 1, platform::SeekOrigin::Begin);
      platform::Write(f.get(), "x", 1);
    }
  }
  ~Fixture() { std::filesystem::remove_all(dir_); }
  std::string path() const { return (dir_ / "game.gxe").string(); }
  std::string target() const { return (dir_ / "copy.gxe").string(); }

 private:
  std::filesystem::path dir_;
};

void BM_Load(benchmark::State& state) {
  Fixture f(1, 4096);
  gxe::GxeHeader image{};
  for (auto _ : state) benchmark::DoNotOptimize(gxe::LoadFile(f.path(), image));
}
BENCHMARK(BM_Load);

// One step of the animation: the frame is read from the file anew and
// decoded into the 32 x 32 view, every 900 ms.
void BM_AnimationStep(benchmark::State& state) {
  Fixture f(8, 132 + 8 * 1024);
  gxe::GxeHeader image{};
  gxe::LoadFile(f.path(), image);
  std::uint32_t n = 0;
  for (auto _ : state) {
    gxe::ReadIconFrame(f.path(), n, image);
    n = (n + 1) % 8;
    benchmark::DoNotOptimize(icon::DecodeFrame(image.Game_Icon));
  }
}
BENCHMARK(BM_AnimationStep);

void BM_BitmapFile(benchmark::State& state) {
  gxe::GxeHeader image{};
  for (auto _ : state) benchmark::DoNotOptimize(icon::BitmapFileForFrame(image.Game_Icon));
}
BENCHMARK(BM_BitmapFile);

void BM_SaveHeader(benchmark::State& state) {
  Fixture f(1, 4096);
  gxe::GxeHeader image{};
  const gxe::HeaderTexts texts{"ID", "Title", "Company"};
  for (auto _ : state) benchmark::DoNotOptimize(gxe::SaveHeader(f.path(), image, texts));
}
BENCHMARK(BM_SaveHeader);

// Save As of a file of state.range(0) MiB; reports the bytes moved per second.
void BM_SaveHeaderAs(benchmark::State& state) {
  const std::int64_t length = state.range(0) << 20;
  Fixture f(1, length);
  gxe::GxeHeader image{};
  gxe::LoadFile(f.path(), image);
  const gxe::HeaderTexts texts{"ID", "Title", "Company"};
  for (auto _ : state) benchmark::DoNotOptimize(
      gxe::SaveHeaderAs(f.path(), f.target(), image, texts, platform::PlaceMode::Replace));
  state.SetBytesProcessed(state.iterations() * length);
}
BENCHMARK(BM_SaveHeaderAs)->Arg(1)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
