#pragma once
// What a backend implements for each automation object (internal to this layer).
#include <string>
#include <vector>

#include "platform/office/automation.hpp"

namespace office::detail {

class Node {
 public:
  virtual ~Node() = default;
  virtual Value get(const std::string& member) = 0;
  virtual void put(const std::string& member, const Value& value) = 0;
  virtual Value call(const std::string& member, const std::vector<Value>& args, const std::vector<NamedArg>& named) = 0;
  virtual std::vector<Object> items() = 0;
};

// The error of a member that the object does not have.
Error unknown_member(const std::string& member);

}  // namespace office::detail
