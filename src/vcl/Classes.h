// Base classes of the class library: objects, components with named
// properties, and the event type that every handler has.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vcl {

// Texts of the class library are 8-bit characters of the ANSI code page
// (see platform/ansi.h); paths are the file system's own bytes.
using AnsiString = std::string;

class TObject {
 public:
  virtual ~TObject() = default;
};

// Every event of the library: the sending object, no result. Handlers are
// always run inside the failure guard (see Forms.h), never directly by Qt.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// A value in a window description.
struct PropValue {
  enum class Kind { Integer, Boolean, String, Identifier, Set, Bytes };

  Kind kind = Kind::Integer;
  std::int64_t integer = 0;
  bool boolean = false;
  std::string text;                     // String and Identifier
  std::vector<std::string> items;       // Set
  std::span<const std::uint8_t> bytes;  // Bytes: data with static storage

  PropValue(int value) : kind(Kind::Integer), integer(value) {}
  PropValue(bool value) : kind(Kind::Boolean), boolean(value) {}
  PropValue(const char* value) : kind(Kind::String), text(value) {}

  // A name such as bsSingle, clBtnFace or a component's name.
  static PropValue Ident(const char* name);
  // A set such as [biSystemMenu, biMinimize] or [fsBold].
  static PropValue Set(std::initializer_list<const char*> names);
  // Binary data such as a picture in its file form.
  static PropValue Data(std::span<const std::uint8_t> data);
};

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& name) { name_ = name; }
  TComponent* Owner() const { return owner_; }

  // Sets a property by its name in a window description ("Caption",
  // "Font.Height", ...). Throws vcl::Exception for a name or value that the
  // component does not know, so a typo in a description fails loudly.
  virtual void SetProperty(const std::string& name, const PropValue& value);

  // Binds an event by its name in a window description ("OnClick", ...).
  virtual void SetEvent(const std::string& name, TNotifyEvent handler);

  // The components this one owns, in creation order; they are destroyed with it.
  const std::vector<TComponent*>& Components() const { return components_; }
  // The owned component of that name, or null.
  TComponent* FindComponent(const AnsiString& name) const;

 protected:
  // Destroys the owned components, the newest first. Classes whose own
  // teardown would pull resources from under their components (a form
  // deleting its window with all the child widgets in it) call this first.
  void DestroyComponents();

 private:
  AnsiString name_;
  TComponent* owner_;
  std::vector<TComponent*> components_;
};

}  // namespace vcl
