#include "vcl/Classes.h"

#include <algorithm>

#include "vcl/QtSupport.h"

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

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (owner_) std::erase(owner_->components_, this);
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

void TComponent::SetProperty(const std::string& name, const PropValue&) { detail::ThrowUnknownProperty(name); }

void TComponent::SetEvent(const std::string& name, TNotifyEvent) { detail::ThrowUnknownEvent(name); }

}  // namespace vcl
