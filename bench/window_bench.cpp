// What the slider costs the window: one paint of the slider at the largest
// range a header can ask for against one at a three-frame icon's, and the
// processor time the window takes while it animates such a file. Run by hand
// (needs no display):
//   cmake --build build --target window_bench && build/bench/window_bench
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "window/Main.h"
#include "gxe/header.h"
#include "vcl/qt/QtControl.h"
#include "vcl/vcl.h"

namespace {

// The slider as the window lays it out, on a shown form.
void BM_SliderPaint(benchmark::State& state) {
  vcl::TForm form(nullptr);
  form.SetClientWidth(523);
  form.SetClientHeight(200);
  auto* bar = new vcl::TTrackBar(&form);
  bar->SetParent(&form);
  bar->SetBounds(120, 88, 161, 33);
  bar->SetProperty("Frequency", 1);
  bar->SetProperty("TickMarks", vcl::PropValue::Ident("tmBottomRight"));
  bar->SetMax(static_cast<int>(state.range(0)));
  bar->SetPosition(static_cast<int>(state.range(0) / 2));
  form.Show();
  // The slider widget, found from the peer that the component holds.
  QWidget* slider = dynamic_cast<vcl::qt::QtControl&>(*bar->Peer()).Widget();
  // Drawn into an image of its own, as the window's backing store would be.
  QImage image(slider->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    slider->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetLabel("Max " + std::to_string(state.range(0)));
}
BENCHMARK(BM_SliderPaint)->Arg(2)->Arg(4194302)->Unit(benchmark::kMicrosecond);

double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The real window animating a file: each tick of its 900 ms timer moves the
// slider on and redraws; the share of one core is the processor time over
// the wall time of a number of ticks, run by the event loop.
void BM_AnimationCpu(benchmark::State& state) {
  const auto frames = static_cast<std::uint32_t>(state.range(0));
  std::string pattern = (std::filesystem::temp_directory_path() / "varnick-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  const std::filesystem::path dir = pattern;
  const std::string path = (dir / "game.gxe").string();
  {
    // A header whose icon size asks for `frames` frames; the file holds three.
    std::vector<char> bytes(gxe::kHeaderImageLength + 2 * gxe::kFrameLength, 0);
    const auto put32 = [&](std::size_t at, std::uint32_t value) {
      for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put32(0, gxe::kGxeTypeTag);
    put32(128, frames == 4194303 ? 0xFFFFFFFFu : frames * gxe::kFrameLength);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  vcl::Hooks().executeFileDialog = [&](vcl::TOpenDialog& dialog) {
    dialog.FileName = path;
    return true;
  };
  auto* form = new TForm_GXE(vcl::Application);
  form->Show();
  form->Button_Load->Click();
  const int ticks = 6;
  for (auto _ : state) {
    int seen = 0;
    QEventLoop loop;
    form->TrackBar1->OnChange = [&](vcl::TObject* sender) {
      form->TrackBar1Change(sender);
      if (++seen == ticks) loop.quit();
    };
    form->CheckBox1->SetChecked(true);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    loop.exec();
    const double cpu = CpuSeconds() - cpuStart;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    form->CheckBox1->SetChecked(false);
    state.SetIterationTime(elapsed);
    state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / elapsed;
  }
  state.SetLabel(std::to_string(form->TrackBar1->Max() + 1) + " frames, " + std::to_string(ticks) + " ticks");
  delete form;
  vcl::Hooks() = {};
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AnimationCpu)->Arg(3)->Arg(4194303)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::benchmark::Initialize(&argc, argv);
  vcl::TApplication application;
  application.SetTitle("Varnick");
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
