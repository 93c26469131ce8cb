#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace s_core::s_component {

// The registrations of component classes, kept the way the platform's
// registry keeps them: keys named by a path of names separated by '\'
// (compared without regard to ASCII case), each with named values (the
// default value has an empty name). Entries keep their order.
//
// File form, UTF-8 text read strictly, one entry a line:
//   kvr700-components 1
//   <key>                      a key that holds no value
//   <key> TAB <name> TAB <value>  a value of a key
// Keys, names and values hold no control characters; a key has no empty
// part. A file past max_store_bytes, a line past max_line_bytes, more than
// max_entries entries, a repeated entry or anything else malformed is
// refused whole.
class s_registry_store {
public:
  static constexpr size_t max_store_bytes = 256 * 1024;
  static constexpr size_t max_line_bytes = 4096;
  static constexpr size_t max_entries = 4096;
  static constexpr std::string_view header = "kvr700-components 1";

  // Replaces the content; false with the reason (the store is then empty).
  bool parse(std::string_view text, std::wstring& error);
  std::string text() const;

  // False for a key or text the file form cannot hold.
  bool add_key(const std::wstring& key);
  bool set_value(const std::wstring& key, const std::wstring& name, const std::wstring& value);
  // False when the key has no such value.
  bool value(const std::wstring& key, const std::wstring& name, std::wstring& out) const;
  // The key or a key below it is there.
  bool has_key(const std::wstring& key) const;
  // The key, its values and every key below it.
  void remove_tree(const std::wstring& key);
  size_t size() const { return m_entries.size(); }

  static bool valid_key(const std::wstring& key);
  static bool valid_text(const std::wstring& text);

private:
  struct s_entry {
    std::wstring key;
    bool has_value = false;
    std::wstring name;
    std::wstring value;
  };
  s_entry* find(const std::wstring& key, bool has_value, const std::wstring& name);
  const s_entry* find(const std::wstring& key, bool has_value, const std::wstring& name) const;

  std::vector<s_entry> m_entries;
};

} // namespace s_core::s_component
