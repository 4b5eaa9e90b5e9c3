/*
 * Checks values of a window description and hands them out as plain C++ types. Each reader calls
 * Expect first, so a value of another kind throws and is never converted. ThrowBadValue serves the
 * next stage, when the kind is right but the content is not accepted, as in Lookup and LookupSet.
 */
#include "vcl/Properties.h"

#include "vcl/Exception.h"

namespace vcl::props {

namespace {

const char* KindName(PropValue::Kind kind) {
  switch (kind) {
    case PropValue::Kind::Integer: return "an integer";
    case PropValue::Kind::Boolean: return "a boolean";
    case PropValue::Kind::String: return "a string";
    case PropValue::Kind::Identifier: return "an identifier";
    case PropValue::Kind::Set: return "a set";
    case PropValue::Kind::Bytes: return "binary data";
  }
  return "a value";
}

// An integer given for Caption yields "Invalid property value for Caption: an integer where a
// string belongs".
void Expect(const std::string& name, const PropValue& value, PropValue::Kind kind) {
  if (value.kind != kind)
    throw Exception("Invalid property value for " + name + ": " + KindName(value.kind) + " where " + KindName(kind) +
                    " belongs");
}

}  // namespace

int IntValue(const std::string& name, const PropValue& value) {
  Expect(name, value, PropValue::Kind::Integer);
  return static_cast<int>(value.integer);
}

bool BoolValue(const std::string& name, const PropValue& value) {
  Expect(name, value, PropValue::Kind::Boolean);
  return value.boolean;
}

const std::string& StringValue(const std::string& name, const PropValue& value) {
  Expect(name, value, PropValue::Kind::String);
  return value.text;
}

// Strings and identifiers share the text member, so only the kind keeps a quoted string from
// passing as an identifier. The reference points into value and lasts no longer than it does.
const std::string& IdentValue(const std::string& name, const PropValue& value) {
  Expect(name, value, PropValue::Kind::Identifier);
  return value.text;
}

const std::vector<std::string>& SetValue(const std::string& name, const PropValue& value) {
  Expect(name, value, PropValue::Kind::Set);
  return value.items;
}

void ThrowBadValue(const std::string& name, const PropValue& value) {
  std::string shown;
  switch (value.kind) {
    case PropValue::Kind::Integer: shown = std::to_string(value.integer); break;
    case PropValue::Kind::Boolean: shown = value.boolean ? "True" : "False"; break;
    case PropValue::Kind::String: shown = "'" + value.text + "'"; break;
    case PropValue::Kind::Identifier: shown = value.text; break;
    case PropValue::Kind::Set: {
      shown = "[";
      // The separator goes before every item but the first: a and b give "[a, b]", and an empty
      // set gives "[]".
      for (std::size_t i = 0; i < value.items.size(); ++i) shown += (i ? ", " : "") + value.items[i];
      shown += "]";
      break;
    }
    // Only the size is shown, so binary content stays out of the message.
    case PropValue::Kind::Bytes: shown = std::to_string(value.bytes.size()) + " bytes"; break;
  }
  throw Exception("Invalid property value " + shown + " for " + name);
}

}  // namespace vcl::props
