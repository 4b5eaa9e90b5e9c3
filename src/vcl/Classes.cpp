#include "vcl/Classes.h"

#include <algorithm>

#include "vcl/Exception.h"

namespace vcl {

PropValue PropValue::Ident(const char* name) {
  PropValue value(0);
  value.kind = Kind::Identifier;
  value.text = name;
  return value;
}

PropValue PropValue::Set(std::initializer_list<const char*> names) {
  PropValue value(0);
  value.kind = Kind::Set;
  for (const char* name : names) value.items.emplace_back(name);
  return value;
}

PropValue PropValue::Data(std::span<const std::uint8_t> data) {
  PropValue value(0);
  value.kind = Kind::Bytes;
  value.bytes = data;
  return value;
}

const PropertyInfo* ClassInfo::FindProperty(const std::string& property) const {
  for (const ClassInfo* c = this; c; c = c->parent) {
    // The class's own entry wins over an ancestor's of the same name.
    const auto found = std::find_if(c->properties.begin(), c->properties.end(),
                                    [&](const PropertyInfo& p) { return p.name == property; });
    if (found != c->properties.end()) return &*found;
  }
  return nullptr;
}

const EventInfo* ClassInfo::FindEvent(const std::string& event) const {
  for (const ClassInfo* c = this; c; c = c->parent) {
    const auto found =
        std::find_if(c->events.begin(), c->events.end(), [&](const EventInfo& e) { return e.name == event; });
    if (found != c->events.end()) return &*found;
  }
  return nullptr;
}

namespace {

// Made on first use: units register from their own start-up code, in an
// order the language leaves open.
std::vector<const ClassInfo*>& Registered() {
  static std::vector<const ClassInfo*> classes;
  return classes;
}

}  // namespace

void RegisterClasses(std::initializer_list<const ClassInfo*> classes) {
  for (const ClassInfo* info : classes)
    if (std::find(Registered().begin(), Registered().end(), info) == Registered().end()) Registered().push_back(info);
}

const ClassInfo* FindClass(const std::string& name) {
  for (const ClassInfo* info : Registered())
    if (info->name == name && info->create) return info;
  return nullptr;
}

const ClassInfo& TComponent::StaticClass() {
  static const ClassInfo info{"TComponent", nullptr, nullptr, {}, {}};
  return info;
}

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  SendFreeNotifications();
  if (owner_) std::erase(owner_->components_, this);
}

void TComponent::SendFreeNotifications() {
  // Whoever asked is told, and forgets this one.
  while (!freeNotifies_.empty()) {
    TComponent* other = freeNotifies_.back();
    freeNotifies_.pop_back();
    std::erase(other->freeNotifies_, this);
    other->Notification(this, TOperation::opRemove);
  }
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* component = components_.back();
    components_.pop_back();
    component->owner_ = nullptr;  // already out of our list
    delete component;
  }
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
  if (name.empty()) return nullptr;
  const auto found = std::find_if(components_.begin(), components_.end(),
                                  [&](const TComponent* c) { return c->Name() == name; });
  return found == components_.end() ? nullptr : *found;
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  // Both sides keep the tie, so that whichever goes first unties it.
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end()) {
    freeNotifies_.push_back(component);
    component->freeNotifies_.push_back(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  std::erase(freeNotifies_, component);
  std::erase(component->freeNotifies_, this);
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::PropertySet(const std::string&) {}

void TComponent::SetProperty(const std::string& name, const PropValue& value) {
  const PropertyInfo* property = ClassType().FindProperty(name);
  if (!property) throw Exception("Property " + name + " does not exist");
  property->set(*this, name, value);
  PropertySet(name);
}

void TComponent::SetEvent(const std::string& name, TNotifyEvent handler) {
  const EventInfo* event = ClassType().FindEvent(name);
  if (!event) throw Exception("Event " + name + " does not exist");
  event->bind(*this, std::move(handler));
}

}  // namespace vcl
