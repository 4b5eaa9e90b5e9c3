// The application on the page: the page's style sheet and its functions
// for the program's events, the page's title and icon, and the loop of
// posted calls.
#include <emscripten.h>

#include <functional>
#include <string>
#include <vector>

#include "vcl/web/WebControl.h"

namespace vcl::web {
namespace {

using namespace vcl::peers;

// The page's look of a window and its controls, in the system's colours of
// a classic desktop, in one style sheet.
constexpr const char* kStyleSheet = R"css(
.varnick-window { position: absolute; background: #d4d0c8; border: 2px outset #ffffff;
  font: 11px "MS Sans Serif", "Microsoft Sans Serif", Tahoma, Arial, "Liberation Sans", sans-serif; color: #000;
  user-select: none; box-sizing: content-box; }
.varnick-titlebar { height: 18px; display: flex; align-items: center; gap: 3px; padding: 0 2px;
  background: linear-gradient(to right, #0a246a, #a6caf0); color: #fff; font-weight: bold; }
.varnick-titlebar canvas { width: 16px; height: 16px; image-rendering: pixelated; }
.varnick-menubar { height: 18px; display: flex; align-items: stretch; }
.varnick-menubar > div { position: relative; }
.varnick-menubar button, .varnick-menu button { font: inherit; background: none; border: 1px solid transparent;
  padding: 0 6px; height: 18px; color: #000; }
.varnick-menubar button:hover, .varnick-menubar button:focus, .varnick-menu button:hover,
.varnick-menu button:focus { background: #0a246a; color: #fff; outline: none; }
.varnick-menu { position: absolute; left: 0; top: 18px; z-index: 10; background: #d4d0c8;
  border: 2px outset #ffffff; display: flex; flex-direction: column; min-width: 100px; }
.varnick-menu[hidden] { display: none; }
.varnick-menu button { text-align: left; }
.varnick-client { position: relative; overflow: hidden; }
.varnick-client .varnick-control { position: absolute; box-sizing: border-box; margin: 0; font: inherit; }
.varnick-group { border: 2px groove #ffffff; }
.varnick-group > .varnick-caption { position: absolute; left: 6px; top: -8px; padding: 0 2px;
  max-width: calc(100% - 16px); box-sizing: border-box;
  background: #d4d0c8; white-space: nowrap; overflow: hidden; }
.varnick-group > .varnick-inside { position: absolute; left: -2px; top: -2px; }
.varnick-label { white-space: pre; overflow: hidden; }
.varnick-disabled { color: #808080; text-shadow: 1px 1px #ffffff; }
button.varnick-control { background: #d4d0c8; border: 2px outset #ffffff; padding: 0; }
button.varnick-control:active { border-style: inset; }
/* A one-pixel edge and no margin leave the text the room a Windows edit box gives it. */
input.varnick-control[type=text] { border: 1px solid; border-color: #808080 #ffffff #ffffff #808080;
  box-shadow: inset 0 1px #404040; background: #fff; padding: 0; }
label.varnick-check { display: flex; align-items: center; gap: 4px; white-space: nowrap; }
label.varnick-check input { margin: 0; }
input[type=range].varnick-control { padding: 0; }
canvas.varnick-control { image-rendering: pixelated; }
.varnick-control:focus-visible, .varnick-check:focus-within { outline: 1px dotted #000; outline-offset: -4px; }
.varnick-ended { position: absolute; left: 0; right: 0; top: 40%; text-align: center; color: #fff;
  font: 14px "MS Sans Serif", "Microsoft Sans Serif", Tahoma, Arial, "Liberation Sans", sans-serif; }
dialog.varnick-box { padding: 0; border: 2px outset #ffffff; background: #d4d0c8; min-width: 200px;
  font: 11px "MS Sans Serif", "Microsoft Sans Serif", Tahoma, Arial, "Liberation Sans", sans-serif; }
dialog.varnick-box::backdrop { background: transparent; }
dialog.varnick-box .varnick-body { display: flex; gap: 12px; padding: 12px; align-items: flex-start; }
dialog.varnick-box .varnick-icon { font-size: 24px; line-height: 32px; width: 32px; text-align: center; }
dialog.varnick-box .varnick-text { white-space: pre-wrap; max-width: 480px; padding-top: 8px; }
dialog.varnick-box .varnick-titlebar form { display: contents; }
dialog.varnick-box .varnick-close { min-width: 0; width: 16px; height: 14px; padding: 0; line-height: 10px;
  font: bold 11px sans-serif; background: #d4d0c8; border: 2px outset #ffffff; }
dialog.varnick-box > form { display: flex; justify-content: center; gap: 6px; padding: 0 12px 12px; }
dialog.varnick-box > form button { min-width: 75px; height: 23px; font: inherit; }
)css";

EM_JS(void, varnick_install_page, (const char* styleSheet), {
  const style = document.createElement('style');
  style.textContent = UTF8ToString(styleSheet);
  document.head.append(style);
  Module.varnickTick = function(id) {
    if (!Module.varnickEnded) Module._varnick_web_event(id, Emval.toHandle({type: 'tick', cancelable: false}));
  };
  Module.varnickPosted = function(id) {
    if (!Module.varnickEnded) Module._varnick_web_event(id, Emval.toHandle({type: 'posted', cancelable: false}));
  };
  // The last control that had the focus outside menus and boxes: where the
  // focus goes back to when a menu closes.
  document.addEventListener('focusin', function(event) {
    if (!event.target.closest('[role=menubar], [role=menu], dialog')) Module.varnickLastFocus = event.target;
  });
  // The program ended (Exit): its windows go, and the page says so, as
  // a desktop would show the program gone.
  window.addEventListener('error', function(event) {
    if (!event.error || event.error.name !== 'ExitStatus' || Module.varnickEnded) return;
    Module.varnickEnded = true;
    event.preventDefault();
    document.querySelectorAll('.varnick-window, dialog.varnick-box').forEach(function(node) { node.remove(); });
    const ended = document.createElement('p');
    ended.className = 'varnick-ended';
    ended.setAttribute('role', 'status');
    ended.textContent = 'Varnick has ended. Reload the page to start it again.';
    document.body.append(ended);
  });
});

// Shows the canvas as the icon of the browser's tab. Making its PNG waits
// until the page has drawn what the program put on it at start (a frame
// later, or a moment later where the page is not drawn, as in a tab in the
// background): the window comes up without waiting for it. The newest
// icon is the one shown.
EM_JS(void, varnick_set_tab_icon, (emscripten::EM_VAL canvas), {
  Module.varnickTabIcon = Emval.toValue(canvas);
  if (Module.varnickTabIconDue) return;
  Module.varnickTabIconDue = true;
  const show = function() {
    if (!Module.varnickTabIconDue) return;
    Module.varnickTabIconDue = false;
    let link = document.querySelector('link[rel=icon]');
    if (!link) {
      link = document.createElement('link');
      link.rel = 'icon';
      document.head.append(link);
    }
    link.href = Module.varnickTabIcon.toDataURL();
  };
  requestAnimationFrame(function() { setTimeout(show, 0); });
  setTimeout(show, 100);
});

class WebApplication : public ApplicationPeer, public EventTarget {
 public:
  explicit WebApplication(ApplicationSink& sink) : id_(Register(this)) {
    ApplicationSinkOf() = &sink;
    static bool installed = false;
    if (!installed) {
      InstallBoxes();
      varnick_install_page(kStyleSheet);
    }
    installed = true;
  }
  ~WebApplication() override {
    Targets().erase(id_);
    ApplicationSinkOf() = nullptr;
  }
  void SetTitle(const std::string& title) override { Document().set("title", title); }
  bool SetIcon(const IndexedImage& image) override {
    ShowIconInWindows(image);
    // The page's own icon in the browser's tab.
    val canvas = Make("canvas");
    SetNumber(canvas, "width", IndexedImage::kSide);
    SetNumber(canvas, "height", IndexedImage::kSide);
    DrawImage(canvas, image);
    varnick_set_tab_icon(canvas.as_handle());
    return true;
  }
  // The browser runs the page's events; the program's start-up returns to
  // it and leaves everything it made in place.
  void Run() override { emscripten_exit_with_live_runtime(); }
  void Terminate() override {}
  void Post(std::function<void()> call) override {
    posted_.push_back(std::move(call));
    val::global("setTimeout")(val::module_property("varnickPosted").call<val>("bind", val::null(), id_), 0);
  }
  // The browser's own events cannot be handled from inside a call; the
  // calls posted to the loop can, in their order.
  void ProcessMessages() override {
    while (!posted_.empty()) HandleEvent("posted", val::undefined());
  }
  void HandleEvent(const std::string&, const val&) override {
    if (posted_.empty()) return;
    std::function<void()> call = std::move(posted_.front());
    posted_.erase(posted_.begin());
    try {
      call();
    } catch (...) {
      ApplicationSinkOf()->HandleException();
    }
  }

 private:
  int id_;
  std::vector<std::function<void()>> posted_;
};

}  // namespace

std::unique_ptr<ApplicationPeer> MakeApplication(ApplicationSink& sink) {
  return std::make_unique<WebApplication>(sink);
}

}  // namespace vcl::web
