// Base classes of the class library: objects, components with named
// properties and events, and the event type that every handler has.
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
// always run inside the failure guard (see Forms.h), never directly by a
// widget set.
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

class TComponent;

// One named property of a class: sets it from a description's value, or
// throws vcl::Exception for a value of the wrong kind or out of its range.
struct PropertyInfo {
  std::string name;
  std::function<void(TComponent& component, const std::string& name, const PropValue& value)> set;
};

// One named event of a class: binds a handler to it.
struct EventInfo {
  std::string name;
  std::function<void(TComponent& component, TNotifyEvent handler)> bind;
};

// What a window description can know of a class: its name, how to make
// one, and its properties and events (those of its ancestors included).
struct ClassInfo {
  std::string name;
  const ClassInfo* parent = nullptr;
  TComponent* (*create)(TComponent* owner) = nullptr;  // null: not made by name
  std::vector<PropertyInfo> properties;
  std::vector<EventInfo> events;

  const PropertyInfo* FindProperty(const std::string& property) const;
  const EventInfo* FindEvent(const std::string& event) const;
};

// Makes classes known to window descriptions by name. Each unit registers
// the classes it defines as the program starts.
void RegisterClasses(std::initializer_list<const ClassInfo*> classes);

// The registered class of that name that a description can make, or null.
const ClassInfo* FindClass(const std::string& name);

enum class TOperation { opInsert, opRemove };

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  static const ClassInfo& StaticClass();
  virtual const ClassInfo& ClassType() const { return StaticClass(); }

  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& name) { name_ = name; }
  TComponent* Owner() const { return owner_; }

  // Sets a property by its name in a window description ("Caption",
  // "Font.Height", ...), through the class's table. Throws vcl::Exception
  // for a name or value that the component does not know, so a typo in a
  // description fails loudly.
  void SetProperty(const std::string& name, const PropValue& value);

  // Binds an event by its name in a window description ("OnClick", ...).
  void SetEvent(const std::string& name, TNotifyEvent handler);

  // The components this one owns, in creation order; they are destroyed with it.
  const std::vector<TComponent*>& Components() const { return components_; }
  // The owned component of that name, or null.
  TComponent* FindComponent(const AnsiString& name) const;

  // Asks to be told (through Notification) when `component` is destroyed;
  // for components that refer to others they do not own.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

 protected:
  // Destroys the owned components, the newest first.
  void DestroyComponents();
  // Tells those who asked that this component is going, at once; a class
  // calls it before it takes down what others may still reach.
  void SendFreeNotifications();
  // `component` is going (opRemove) and is not to be used any more.
  virtual void Notification(TComponent* component, TOperation operation);
  // A property was set from a description.
  virtual void PropertySet(const std::string& name);

 private:
  AnsiString name_;
  TComponent* owner_;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
};

// Makes a component of class C; what a class table's `create` points to.
template <class C>
TComponent* CreateComponent(TComponent* owner) {
  return new C(owner);
}

}  // namespace vcl
