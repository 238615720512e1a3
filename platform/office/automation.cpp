#include "platform/office/automation.hpp"

#include <type_traits>

#include "platform/office/node.hpp"

namespace office {

namespace {

detail::Node& node_of(const std::shared_ptr<detail::Node>& node) {
  if (!node) throw Error("the automation object was not obtained");
  return *node;
}

// Marked noreturn so that the accessors can end with it and need no return value.
[[noreturn]] void mismatch() { throw Error("type mismatch"); }

}  // namespace

// Returns the error without throwing it; the throw is left to the caller.
Error detail::unknown_member(const std::string& member) { return Error("unknown name: " + member); }

Value Object::get(const std::string& member) const { return node_of(node_).get(member); }

void Object::put(const std::string& member, const Value& value) const { node_of(node_).put(member, value); }

// The shorter overloads fill in empty argument lists and end in the three-argument form, the only
// one that reaches the node.
Value Object::call(const std::string& member) const { return call(member, {}, {}); }

Value Object::call(const std::string& member, const std::vector<Value>& args) const { return call(member, args, {}); }

Value Object::call(const std::string& member, const std::vector<Value>& args,
                   const std::vector<NamedArg>& named) const {
  return node_of(node_).call(member, args, named);
}

std::vector<Object> Object::items() const { return node_of(node_).items(); }

Value::Kind Value::kind() const {
  // The kinds are the alternatives of the variant, in its order.
  static_assert(std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(Kind::Bool), decltype(v_)>, bool>);
  static_assert(
      std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(Kind::Int), decltype(v_)>, std::int32_t>);
  static_assert(
      std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(Kind::Double), decltype(v_)>, double>);
  static_assert(
      std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(Kind::String), decltype(v_)>, std::string>);
  static_assert(
      std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(Kind::Object), decltype(v_)>, Object>);
  return static_cast<Kind>(v_.index());
}

bool Value::as_bool() const {
  if (const bool* v = std::get_if<bool>(&v_)) return *v;
  mismatch();
}

std::int32_t Value::as_int() const {
  if (const std::int32_t* v = std::get_if<std::int32_t>(&v_)) return *v;
  mismatch();
}

// The one accessor that converts: a stored integer 3 gives 3.0. as_int does not accept a double in
// return.
double Value::as_double() const {
  if (const double* v = std::get_if<double>(&v_)) return *v;
  if (const std::int32_t* v = std::get_if<std::int32_t>(&v_)) return *v;
  mismatch();
}

// The reference points into this Value and lasts only while the Value lives and keeps its content.
const std::string& Value::as_string() const {
  if (const std::string* v = std::get_if<std::string>(&v_)) return *v;
  mismatch();
}

const Object& Value::as_object() const {
  if (const Object* v = std::get_if<Object>(&v_)) return *v;
  mismatch();
}

}  // namespace office
