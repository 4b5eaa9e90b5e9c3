// The one mechanism for named properties and events: a value of a window
// description checked for its kind, identifiers looked up in one kind of
// table, and the builders of a class's property and event tables.
#pragma once

#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "vcl/Classes.h"

namespace vcl::props {

// A value of the wrong kind throws vcl::Exception naming the property.
int IntValue(const std::string& name, const PropValue& value);
bool BoolValue(const std::string& name, const PropValue& value);
const std::string& StringValue(const std::string& name, const PropValue& value);
const std::string& IdentValue(const std::string& name, const PropValue& value);
const std::vector<std::string>& SetValue(const std::string& name, const PropValue& value);
[[noreturn]] void ThrowBadValue(const std::string& name, const PropValue& value);

// The identifiers a property takes, each with the value it stands for.
template <class T>
using Names = std::span<const std::pair<const char*, T>>;

// The value that the identifier `value` names in `names`.
template <class T>
T Lookup(const std::string& name, const PropValue& value, std::type_identity_t<Names<T>> names) {
  const std::string& ident = IdentValue(name, value);
  for (const auto& [text, meant] : names)
    if (ident == text) return meant;
  ThrowBadValue(name, value);
}

// The bits that the identifiers of the set `value` name in `names`, or-ed.
template <class T>
T LookupSet(const std::string& name, const PropValue& value, std::type_identity_t<Names<T>> names) {
  T bits{};
  for (const std::string& item : SetValue(name, value)) {
    bool known = false;
    for (const auto& [text, meant] : names) {
      if (item != text) continue;
      bits = static_cast<T>(bits | meant);
      known = true;
    }
    if (!known) ThrowBadValue(name, value);
  }
  return bits;
}

namespace detail {
template <class V>
decltype(auto) Read(const std::string& name, const PropValue& value) {
  using Plain = std::remove_cvref_t<V>;
  if constexpr (std::is_same_v<Plain, bool>)
    return BoolValue(name, value);
  else if constexpr (std::is_same_v<Plain, int>)
    return IntValue(name, value);
  else
    return StringValue(name, value);
}
}  // namespace detail

// A property set through a setter of an integer, a boolean or a string.
template <class C, class V>
PropertyInfo Property(const char* name, void (C::*setter)(V)) {
  return {name, [setter](TComponent& c, const std::string& n, const PropValue& v) {
            (static_cast<C&>(c).*setter)(detail::Read<V>(n, v));
          }};
}

// A string property held in a public field.
template <class C>
PropertyInfo Field(const char* name, AnsiString C::*field) {
  return {name, [field](TComponent& c, const std::string& n, const PropValue& v) {
            static_cast<C&>(c).*field = StringValue(n, v);
          }};
}

// A property whose value is one of the identifiers of `names`.
template <class C, class T>
PropertyInfo Enum(const char* name, void (C::*setter)(T), std::type_identity_t<Names<T>> names) {
  return {name, [setter, names](TComponent& c, const std::string& n, const PropValue& v) {
            (static_cast<C&>(c).*setter)(Lookup<T>(n, v, names));
          }};
}

// A property whose value is a set of the identifiers of `names`.
template <class C, class T>
PropertyInfo SetOf(const char* name, void (C::*setter)(T), std::type_identity_t<Names<T>> names) {
  return {name, [setter, names](TComponent& c, const std::string& n, const PropValue& v) {
            (static_cast<C&>(c).*setter)(LookupSet<T>(n, v, names));
          }};
}

// A property with a rule of its own.
template <class C>
PropertyInfo Custom(const char* name, void (*set)(C& component, const std::string& name, const PropValue& value)) {
  return {name, [set](TComponent& c, const std::string& n, const PropValue& v) { set(static_cast<C&>(c), n, v); }};
}

// An event held in a public field.
template <class C>
EventInfo Event(const char* name, TNotifyEvent C::*field) {
  return {name, [field](TComponent& c, TNotifyEvent handler) { static_cast<C&>(c).*field = std::move(handler); }};
}

// An event bound through a setter.
template <class C>
EventInfo Event(const char* name, void (C::*setter)(TNotifyEvent)) {
  return {name, [setter](TComponent& c, TNotifyEvent handler) { (static_cast<C&>(c).*setter)(std::move(handler)); }};
}

}  // namespace vcl::props
