#pragma once
#include <exception>
#include <string>

namespace s_core {

// Thrown by the echo-sounder manager when a caller breaks its contract.
class s_echosounder_mgr_exeption : public std::exception {
public:
  explicit s_echosounder_mgr_exeption(std::string message) : m_message(std::move(message)) {}
  const char* what() const noexcept override { return m_message.c_str(); }

private:
  std::string m_message;
};

} // namespace s_core
