// Forms built from a declarative window description, and the application
// object that runs them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Controls.h"
#include "vcl/Dispatch.h"
#include "vcl/Exception.h"
#include "vcl/peers/ApplicationPeer.h"
#include "vcl/peers/FormPeer.h"

namespace vcl {

class TMainMenu;

// One component of a window description: its class, its name, the name of
// its parent ("" for the form itself, a menu or an item for menu items), its
// settings in the order they are applied, and its events with the names of
// the handlers they are bound to.
struct ComponentDescription {
  const char* className;
  const char* name;
  const char* parent;
  std::vector<std::pair<const char*, PropValue>> properties;
  std::vector<std::pair<const char*, const char*>> events;
};

// A whole window: its own settings, then its components in declaration
// order, then its own events with the names of their handlers.
struct FormDescription {
  const char* className;
  std::vector<std::pair<const char*, PropValue>> properties;
  std::vector<ComponentDescription> components;
  std::vector<std::pair<const char*, const char*>> events = {};
};

// What a form publishes to its description: fields bound to components of the
// same name, and handlers bound to events by name.
class Publisher {
 public:
  template <class T>
  Publisher& Field(const char* name, T*& field) {
    fields_.push_back({name, &T::StaticClass(), [&field](TComponent* c) {
                         field = dynamic_cast<T*>(c);
                         return field != nullptr;
                       }});
    return *this;
  }
  template <class F>
  Publisher& Method(const char* name, F* form, void (F::*method)(TObject*)) {
    methods_.push_back({name, [form, method](TObject* sender) { (form->*method)(sender); }});
    return *this;
  }

  struct FieldBinding {
    const char* name;
    const ClassInfo* type;
    std::function<bool(TComponent*)> bind;
  };
  struct MethodBinding {
    const char* name;
    TNotifyEvent handler;
  };
  const std::vector<FieldBinding>& Fields() const { return fields_; }
  const std::vector<MethodBinding>& Methods() const { return methods_; }

 private:
  std::vector<FieldBinding> fields_;
  std::vector<MethodBinding> methods_;
};

enum class TPosition { poDesigned, poScreenCenter };

class TForm : public TWinControl, public peers::FormSink {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;
  static const ClassInfo& StaticClass();
  const ClassInfo& ClassType() const override { return StaticClass(); }

  int ClientWidth() const { return clientSize_.width; }
  int ClientHeight() const { return clientSize_.height; }
  void SetClientWidth(int width);
  void SetClientHeight(int height);
  // The menu installed; null again once that menu is destroyed.
  TMainMenu* Menu() const { return menu_; }
  // Installs the menu's bar above the client area (null removes it).
  void SetMenu(TMainMenu* menu);
  // Shows the window and brings it to the front. A form placed at the
  // screen's centre is centred at its first showing only.
  void Show();
  // Closes and hides the window, as the user's close button does; Visible
  // turns false either way. Closing the main form ends the application's loop.
  void Close();

  void SetCaption(const AnsiString& caption) override;
  // A fixed border (bsSingle, bsDialog, bsToolWindow) keeps the user from
  // resizing the window and takes away its maximize button.
  void SetFixedBorder(bool fixed);
  // biSystemMenu, biMinimize, biMaximize (biHelp has no place here).
  void SetBorderIcons(unsigned icons);
  void SetPosition(TPosition position);
  void SetColor(peers::WindowColor color);

  // Rebuilds the chain of the Tab key from the TabOrder of the controls:
  // siblings in TabOrder, a frame's controls at the frame's own place.
  void UpdateTabOrder();
  void TabChainOfWindowChanged() override { UpdateTabOrder(); }
  bool PlacesControlsLater() const override { return loading_; }

  // The user dropped a file onto the window: its path is the choice of the
  // open dialogs that OnDropFiles runs (DroppedFile), shown to nobody.
  TNotifyEvent OnDropFiles;

  // From the peer.
  void AboutToShow() override;
  void Closed() override;
  void FileDropped(const std::string& path) override;

 protected:
  // Builds the components of the description, applies every setting in the
  // order listed, binds each published field to the component of its name
  // and each event to the handler of the given name. No handler runs while
  // this happens. Throws vcl::Exception for anything the description names
  // that does not exist.
  void InitInheritedComponent(const FormDescription& description, const Publisher& published);
  bool IsTopLevel() const override { return true; }
  void Notification(TComponent* component, TOperation operation) override;

 private:
  // The part of InitInheritedComponent that runs while the form is loading.
  void LoadDescription(const FormDescription& description, const Publisher& published);
  peers::FormPeer* form_ = nullptr;
  TMainMenu* menu_ = nullptr;
  peers::Size clientSize_{300, 200};
  peers::WindowFrame frame_;
  TPosition position_ = TPosition::poDesigned;
  bool shownBefore_ = false;
  bool loading_ = false;
  bool destroying_ = false;
};

class TApplication : public TComponent, public peers::ApplicationSink {
 public:
  TApplication();
  ~TApplication() override;

  void Initialize();
  const AnsiString& Title() const { return title_; }
  void SetTitle(const AnsiString& title);

  // Creates a form owned by the application and stores it into reference
  // once its constructor has returned (a constructor that fails leaves the
  // reference as it was); the first form created becomes the main form.
  template <class T>
  void CreateForm(T*& reference) {
    reference = new T(this);
    AddForm(reference);
  }
  TForm* MainForm() const { return mainForm_; }

  // Shows the main form and runs the message loop until it is closed.
  void Run();
  // Tells the message loop to end.
  void Terminate();
  // Handles the messages that are waiting, and returns.
  void ProcessMessages();
  // Has the message loop run `call` after the messages already waiting, as
  // it handles any of them: also inside a modal box or dialog.
  void Post(std::function<void()> call);
  // Gives every window of the application this icon (a PNG, BMP or ICO file
  // image); false when the bytes are no image.
  bool SetIcon(std::span<const std::uint8_t> bitmapFile);
  // The standard exception box: caption Title(), error icon, OK.
  void ShowException(const Exception& failure);
  // Shows the failure being handled (call inside a catch block).
  void HandleException() override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void AddForm(TForm* form);
  AnsiString title_;
  TForm* mainForm_ = nullptr;
  std::unique_ptr<peers::ApplicationPeer> peer_;
};

// The application object; set while a TApplication exists.
extern TApplication* Application;

// Ends the process at once with the given exit status; exit routines run.
[[noreturn]] void Halt(int status);

}  // namespace vcl
