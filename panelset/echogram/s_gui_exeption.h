#pragma once
#include <exception>
#include <string>
#include <utility>

namespace s_core::s_gui {

// What a display class throws when it cannot be built: the text names the
// member that failed ("null class id 'p_fbo_data'"). Each class throws its
// own kind, named after it with the suffix _exeption.
class s_gui_exeption : public std::exception {
public:
  explicit s_gui_exeption(std::string text) : m_text(std::move(text)) {}
  const char* what() const noexcept override { return m_text.c_str(); }

private:
  std::string m_text;
};

} // namespace s_core::s_gui
