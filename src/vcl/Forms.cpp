#include "vcl/Forms.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "vcl/Boxes.h"
#include "vcl/Dialogs.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"
#include "vcl/Properties.h"
#include "vcl/Text.h"
#include "vcl/peers/WidgetSet.h"

namespace vcl {

using peers::WidgetSet;

TApplication* Application = nullptr;

namespace {

// Prefixes a failure while reading a description with where it happened.
[[noreturn]] void Rethrow(const std::string& where, const Exception& failure) {
  throw Exception("Error reading " + where + ": " + failure.Message());
}

void AppendTabChain(const TWinControl* container, std::vector<peers::ControlPeer*>& chain) {
  std::vector<TWinControl*> children;
  for (TControl* control : container->Controls())
    if (auto* child = dynamic_cast<TWinControl*>(control)) children.push_back(child);
  // Controls without a TabOrder come after those with one, in placing order.
  const auto key = [](const TWinControl* c) {
    return c->TabOrder() < 0 ? std::numeric_limits<int>::max() : c->TabOrder();
  };
  std::stable_sort(children.begin(), children.end(),
                   [&](const TWinControl* a, const TWinControl* b) { return key(a) < key(b); });
  for (TWinControl* child : children) {
    if (child->Focusable() && child->TabStop()) chain.push_back(child->Peer());
    // A frame's controls take the frame's own place in the chain.
    AppendTabChain(child, chain);
  }
}

constexpr std::pair<const char*, bool> kBorderStyles[] = {
    {"bsSingle", true}, {"bsDialog", true}, {"bsToolWindow", true}, {"bsSizeable", false}, {"bsSizeToolWin", false}};

enum : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
constexpr std::pair<const char*, unsigned> kBorderIcons[] = {
    {"biSystemMenu", biSystemMenu}, {"biMinimize", biMinimize}, {"biMaximize", biMaximize}, {"biHelp", biHelp}};

constexpr std::pair<const char*, TPosition> kPositions[] = {
    {"poScreenCenter", TPosition::poScreenCenter}, {"poDesktopCenter", TPosition::poScreenCenter},
    {"poMainFormCenter", TPosition::poScreenCenter}, {"poDesigned", TPosition::poDesigned},
    {"poDefault", TPosition::poDesigned},           {"poDefaultPosOnly", TPosition::poDesigned},
    {"poDefaultSizeOnly", TPosition::poDesigned}};

// The window's background; clBtnFace is what a window has anyway.
constexpr std::pair<const char*, peers::WindowColor> kWindowColors[] = {
    {"clBtnFace", peers::WindowColor::ButtonFace}, {"clWindow", peers::WindowColor::Window}};

void SetFormMenu(TForm& form, const std::string& name, const PropValue& value) {
  auto* menu = dynamic_cast<TMainMenu*>(form.FindComponent(props::IdentValue(name, value)));
  if (!menu) props::ThrowBadValue(name, value);
  form.SetMenu(menu);
}

// Kept for the description's sake.
void CheckBool(TForm&, const std::string& name, const PropValue& value) { props::BoolValue(name, value); }

// The density the layout was made at. The widget set scales a whole window
// by the screen's density, so positions and fonts keep their relation.
void CheckDensity(TForm&, const std::string& name, const PropValue& value) {
  if (props::IntValue(name, value) <= 0) props::ThrowBadValue(name, value);
}

}  // namespace

// ---------------------------------------------------------------------------
// TForm

const ClassInfo& TForm::StaticClass() {
  using namespace props;
  static const ClassInfo info{"TForm",
                              &TWinControl::StaticClass(),
                              nullptr,
                              {
                                  Property("ClientWidth", &TForm::SetClientWidth),
                                  Property("ClientHeight", &TForm::SetClientHeight),
                                  Enum("BorderStyle", &TForm::SetFixedBorder, kBorderStyles),
                                  SetOf("BorderIcons", &TForm::SetBorderIcons, kBorderIcons),
                                  Enum("Position", &TForm::SetPosition, kPositions),
                                  Enum("Color", &TForm::SetColor, kWindowColors),
                                  Custom<TForm>("Menu", SetFormMenu),
                                  Custom<TForm>("OldCreateOrder", CheckBool),
                                  Custom<TForm>("Scaled", CheckBool),
                                  Custom<TForm>("PixelsPerInch", CheckDensity),
                                  Custom<TForm>("TextHeight", CheckDensity),
                              },
                              {Event("OnDropFiles", &TForm::OnDropFiles)}};
  return info;
}

TForm::TForm(TComponent* owner) : TWinControl(owner) {
  auto peer = WidgetSet::Current().CreateForm(*this);
  form_ = peer.get();
  SetVisible(false);  // a form appears when it is shown
  SetPeer(std::move(peer));
  SetFocusable(false);
  form_->SetClientSize(clientSize_);
}

TForm::~TForm() {
  destroying_ = true;
  // The components go while the window still stands.
  DestroyComponents();
}

void TForm::SetClientWidth(int width) {
  clientSize_.width = std::max(0, width);
  form_->SetClientSize(clientSize_);
}

void TForm::SetClientHeight(int height) {
  clientSize_.height = std::max(0, height);
  form_->SetClientSize(clientSize_);
}

void TForm::SetFixedBorder(bool fixed) {
  frame_.fixedSize = fixed;
  // A window of fixed size has nothing to maximize to.
  form_->SetFrame(frame_);
}

void TForm::SetBorderIcons(unsigned icons) {
  frame_.systemMenu = (icons & biSystemMenu) != 0;
  frame_.minimizeButton = (icons & biMinimize) != 0;
  frame_.maximizeButton = (icons & biMaximize) != 0;
  form_->SetFrame(frame_);
}

void TForm::SetPosition(TPosition position) { position_ = position; }

void TForm::SetColor(peers::WindowColor color) { form_->SetColor(color); }

void TForm::SetMenu(TMainMenu* menu) {
  if (menu_ && menu_ != menu) RemoveFreeNotification(menu_);
  menu_ = menu;
  if (menu_) FreeNotification(menu_);
  form_->SetMenu(menu_ ? menu_->Peer() : nullptr);
}

void TForm::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation == TOperation::opRemove && component == menu_) {
    // The menu is going: the window lets go of its bar and shrinks to the
    // client area.
    menu_ = nullptr;
    form_->SetMenu(nullptr);
  }
}

void TForm::Show() {
  const bool wasVisible = Visible();
  SetVisible(true);
  // A window that newly appears is on top already.
  form_->Activate(wasVisible);
}

void TForm::Close() { form_->Close(); }

void TForm::AboutToShow() {
  if (shownBefore_) return;
  shownBefore_ = true;
  if (position_ == TPosition::poScreenCenter) form_->CentreOnScreen();
}

void TForm::Closed() {
  // Closed by code or by the user, the window is hidden now; Visible says so.
  SetVisible(false);
  if (Application && Application->MainForm() == this) Application->Terminate();
}

void TForm::FileDropped(const std::string& path) {
  // As a dialog's choice: the open dialogs that the handler runs take the
  // file at once, and only while it runs.
  TOpenDialog::DropChoice drop(path);
  if (TakesInput()) InvokeGuarded(OnDropFiles, this);
}

void TForm::SetCaption(const AnsiString& caption) {
  TWinControl::SetCaption(caption);
  form_->SetCaption(text::DisplayText(caption));
}

void TForm::UpdateTabOrder() {
  if (loading_ || destroying_) return;
  std::vector<peers::ControlPeer*> chain;
  AppendTabChain(this, chain);
  form_->SetTabChain(chain);
}

void TForm::InitInheritedComponent(const FormDescription& description, const Publisher& published) {
  {
    // While the controls are placed one by one, neither the Tab key's chain
    // nor the native controls' places follow each step, but are set once
    // they all stand. A description that fails half-way still leaves the
    // form out of loading.
    struct Loading {
      TForm& form;
      explicit Loading(TForm& f) : form(f) { form.loading_ = true; }
      ~Loading() {
        form.loading_ = false;
        form.PlaceControls();
      }
    } loading(*this);
    LoadDescription(description, published);
  }
  UpdateTabOrder();
}

void TForm::LoadDescription(const FormDescription& description, const Publisher& published) {
  const std::string formName = description.className ? description.className : "form";

  // Every component first, so that settings can name any of them. The
  // form's own fields name their classes, so those are found even where no
  // code of their unit was linked for anything else; then the registered ones.
  const auto findClass = [&](const std::string& name) -> const ClassInfo* {
    for (const Publisher::FieldBinding& field : published.Fields())
      if (field.type->name == name && field.type->create) return field.type;
    return FindClass(name);
  };
  for (const ComponentDescription& component : description.components) {
    const ClassInfo* info = findClass(component.className);
    if (!info) throw Exception(std::string("Class ") + component.className + " not found");
    if (FindComponent(component.name))
      throw Exception(std::string("A component named ") + component.name + " already exists");
    TComponent* created = info->create(this);
    created->SetName(component.name);
  }

  for (const auto& [name, value] : description.properties) {
    try {
      SetProperty(name, value);
    } catch (const Exception& failure) {
      Rethrow(formName + "." + name, failure);
    }
  }

  for (const ComponentDescription& component : description.components) {
    TComponent* target = FindComponent(component.name);
    const std::string parentName = component.parent ? component.parent : "";
    TComponent* parent = parentName.empty() ? this : FindComponent(parentName);
    if (!parent) throw Exception(std::string("Parent ") + parentName + " of " + component.name + " not found");
    if (auto* control = dynamic_cast<TControl*>(target)) {
      auto* container = dynamic_cast<TWinControl*>(parent);
      if (!container) throw Exception(parentName + " cannot hold the control " + component.name);
      control->SetParent(container);
    } else if (auto* item = dynamic_cast<TMenuItem*>(target)) {
      if (auto* menu = dynamic_cast<TMainMenu*>(parent))
        menu->Add(item);
      else if (auto* parentItem = dynamic_cast<TMenuItem*>(parent))
        parentItem->Add(item);
      else
        throw Exception(std::string("The menu item ") + component.name + " needs a menu or menu item as its parent");
    } else if (parent != this) {
      throw Exception(std::string(component.name) + " cannot be placed on " + parentName);
    }
    for (const auto& [name, value] : component.properties) {
      try {
        target->SetProperty(name, value);
      } catch (const Exception& failure) {
        Rethrow(std::string(component.name) + "." + name, failure);
      }
    }
  }

  for (const Publisher::FieldBinding& field : published.Fields()) {
    TComponent* component = FindComponent(field.name);
    if (!component) throw Exception("Field " + formName + "." + field.name + " has no component of that name");
    if (!field.bind(component))
      throw Exception("Field " + formName + "." + field.name + " is not of the class of its component");
  }

  // Events last: no handler can run while the window is being built.
  const auto bindEvents = [&](TComponent& target, const std::string& targetName,
                              const std::vector<std::pair<const char*, const char*>>& events) {
    for (const auto& [event, name] : events) {
      // A plain variable: clang before 16 cannot capture a structured binding.
      const auto& handlerName = name;
      const auto& methods = published.Methods();
      const auto method = std::find_if(methods.begin(), methods.end(), [&](const Publisher::MethodBinding& m) {
        return std::string(m.name) == handlerName;
      });
      if (method == methods.end())
        throw Exception(std::string("Method ") + formName + "." + handlerName + " not found");
      try {
        target.SetEvent(event, method->handler);
      } catch (const Exception& failure) {
        Rethrow(targetName + "." + event, failure);
      }
    }
  };
  for (const ComponentDescription& component : description.components)
    bindEvents(*FindComponent(component.name), component.name, component.events);
  bindEvents(*this, formName, description.events);
}

// ---------------------------------------------------------------------------
// TApplication

TApplication::TApplication() : TComponent(nullptr) {
  peer_ = WidgetSet::Current().CreateApplication(*this);
  Application = this;
  FailureBox() = [this](const Exception& failure) { ShowException(failure); };
}

TApplication::~TApplication() {
  // Forms first: their native windows need the application peer that goes last.
  DestroyComponents();
  if (Application == this) {
    Application = nullptr;
    FailureBox() = nullptr;
  }
  peer_.reset();
}

void TApplication::Initialize() {}

void TApplication::SetTitle(const AnsiString& title) {
  title_ = title;
  peer_->SetTitle(text::DisplayText(title));
}

void TApplication::AddForm(TForm* form) {
  if (mainForm_) return;
  mainForm_ = form;
  FreeNotification(form);
}

void TApplication::Notification(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove && component == mainForm_) mainForm_ = nullptr;
}

void TApplication::Run() {
  if (!mainForm_) return;
  mainForm_->Show();
  peer_->Run();
}

void TApplication::Terminate() { peer_->Terminate(); }

void TApplication::ProcessMessages() { peer_->ProcessMessages(); }

void TApplication::Post(std::function<void()> call) { peer_->Post(std::move(call)); }

bool TApplication::SetIcon(std::span<const std::uint8_t> bitmapFile) {
  // The widget set gets the pixels; it never reads a file form itself.
  TBitmap bitmap;
  try {
    bitmap.LoadFromBytes(bitmapFile);
  } catch (const Exception&) {
    return false;
  }
  return peer_->SetIcon(IndexedImageOf(bitmap));
}

void TApplication::ShowException(const Exception& failure) {
  MessageBox(ExceptionBoxText(failure.Message()), title_, MB_OK | MB_ICONERROR);
}

void TApplication::HandleException() {
  if (!std::current_exception()) return;
  ShowFailure(CurrentFailure());
}

void Halt(int status) {
  // Exit routines run, but the stack is not unwound: the forms and the
  // widget set's application stay as they are, which is what lets the
  // toolkit's own exit routines run safely.
  std::fflush(nullptr);
  std::exit(status);
}

}  // namespace vcl
