// The picture and the timer on the page: a <canvas> the picture is drawn
// into, and the browser's interval timer.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vcl/web/WebControl.h"

namespace vcl::web {
namespace {

using namespace vcl::peers;

class WebImage : public WebControl, public ImagePeer {
 public:
  WebImage() : WebControl(Make("canvas", "varnick-control")) {
    SetNumber(Outer(), "width", IndexedImage::kSide);
    SetNumber(Outer(), "height", IndexedImage::kSide);
    SetAttribute(Outer(), "role", "img");
  }
  void ShowImage(const IndexedImage& image) override { DrawImage(Outer(), image); }
};

class WebTimer : public TimerPeer, public EventTarget {
 public:
  explicit WebTimer(TimerSink& sink) : sink_(sink), id_(Register(this)) {}
  ~WebTimer() override {
    Stop();
    Targets().erase(id_);
  }
  bool Start(unsigned milliseconds) override {
    Stop();
    interval_ = varnick_start_timer(id_, static_cast<int>(milliseconds));
    return interval_ > 0;
  }
  void Stop() override {
    if (interval_ > 0) val::global("clearInterval")(interval_);
    interval_ = 0;
  }
  void HandleEvent(const std::string&, const val&) override { sink_.Tick(); }

 private:
  // A tick that comes while a modal call waits is dropped, as the page
  // takes nothing then; the next one comes a period later.
  static int varnick_start_timer(int id, int milliseconds) {
    return val::global("setInterval")(val::module_property("varnickTick").call<val>("bind", val::null(), id),
                                      milliseconds)
        .as<int>();
  }

  TimerSink& sink_;
  int id_;
  int interval_ = 0;
};

// Puts the picture's RGBA bytes into the canvas.
EM_JS(void, varnick_draw_image, (emscripten::EM_VAL canvas, const std::uint8_t* rgba, int side), {
  const data = new ImageData(new Uint8ClampedArray(HEAPU8.subarray(rgba, rgba + side * side * 4)), side, side);
  Emval.toValue(canvas).getContext('2d').putImageData(data, 0, 0);
});

}  // namespace

void DrawImage(const val& canvas, const IndexedImage& image) {
  std::vector<std::uint8_t> rgba(IndexedImage::kSide * IndexedImage::kSide * 4);
  for (std::size_t k = 0; k < image.pixels.size(); ++k) {
    const std::uint32_t colour = image.colors[image.pixels[k]];
    rgba[k * 4] = static_cast<std::uint8_t>(colour >> 16);
    rgba[k * 4 + 1] = static_cast<std::uint8_t>(colour >> 8);
    rgba[k * 4 + 2] = static_cast<std::uint8_t>(colour);
    rgba[k * 4 + 3] = 255;
  }
  varnick_draw_image(canvas.as_handle(), rgba.data(), IndexedImage::kSide);
}

std::unique_ptr<peers::ImagePeer> MakeImage() { return std::make_unique<WebImage>(); }
std::unique_ptr<peers::TimerPeer> MakeTimer(peers::TimerSink& sink) { return std::make_unique<WebTimer>(sink); }

}  // namespace vcl::web
