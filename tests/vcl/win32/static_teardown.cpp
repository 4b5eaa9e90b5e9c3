// A window, its menu, a running timer and a button placed on the window, held
// by a static object, as a test driver or a program's global holds them: they
// go at the program's end, after main and after the function-local statics
// made later. The window goes before the button, which it does not own, so
// the button is taken off it then and falls back to its own font. The program
// must end cleanly, with exit status 0, and not fault in its teardown (run
// under Wine's heap checking, which fills freed memory, so that a read of
// anything already destroyed faults).
#include <memory>
#include <vector>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace {

struct Held {
  std::unique_ptr<vcl::TButton> button;  // goes after the window
  std::unique_ptr<vcl::TForm> form;
  std::unique_ptr<vcl::TMainMenu> menu;
  std::unique_ptr<vcl::TTimer> timer;
} held;  // made before main, so it goes after everything made later

}  // namespace

int main() {
  vcl::TApplication application;
  application.Initialize();
  application.SetTitle("Varnick");
  // Windows, menus and timers made and gone before: the widget set's
  // records of them have held many entries.
  for (int i = 0; i < 16; ++i) {
    vcl::TForm form(nullptr);
    vcl::TMainMenu menu(&form);
    for (int item = 0; item < 4; ++item) {
      auto* entry = new vcl::TMenuItem(&menu);
      entry->SetCaption("&Item");
      menu.Add(entry);
    }
    form.SetMenu(&menu);
    form.Show();
    vcl::TTimer timer(&form);
    timer.SetInterval(1000);
    timer.SetOnTimer([](vcl::TObject*) {});
  }
  held.form = std::make_unique<vcl::TForm>(nullptr);
  held.menu = std::make_unique<vcl::TMainMenu>(nullptr);
  auto* entry = new vcl::TMenuItem(held.menu.get());
  entry->SetCaption("&File");
  held.menu->Add(entry);
  held.form->SetMenu(held.menu.get());
  held.button = std::make_unique<vcl::TButton>(nullptr);
  held.button->SetCaption("&Load");
  held.button->SetBounds(8, 8, 75, 25);
  held.button->SetParent(held.form.get());
  held.form->Show();
  held.timer = std::make_unique<vcl::TTimer>(nullptr);
  held.timer->SetInterval(1000);
  held.timer->SetOnTimer([](vcl::TObject*) {});
  return 0;
}
