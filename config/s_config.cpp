#include "config/s_config.h"

#include <new>

#include "config/s_config_file.h"
#include "config/xml_text.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "shared/i_profile.h"
#include "shared/s_logger.h"

namespace s_core {
namespace {

using namespace s_logger;

// Configuration files are a few kilobytes; anything past this is not one.
constexpr uint64_t max_file_size = 1u << 20;

bool library_ready(const s_xml::s_xml_library& library) {
  if (!library.ok())
    log_f(L"Cannot initialize XML parser err: '%s'", L"", 0, ERROR, library.error().c_str());
  return library.ok();
}

} // namespace

s_config::s_config(const wchar_t* base_folder) : m_base(base_folder ? base_folder : L"") {}

s_config::~s_config() {
  safe_release(m_profile);
}

bool s_config::load_configuration(const wchar_t* file_name) {
  const std::wstring path = s_platform::join_path(m_base, file_name ? file_name : L"");
  s_xml::s_xml_library library;
  if (!library_ready(library))
    return false;
  std::vector<uint8_t> bytes;
  std::wstring error;
  if (s_platform::read_file(path, max_file_size, bytes, error) != s_platform::e_read_file::ok ||
      !parse_configuration(bytes, m_data, error)) {
    if (error.empty()) // no document, or no root element
      log_f(L"Error parsing XML: '%s'", L"", 0, ERROR, path.c_str());
    else
      log_f(L"Error parsing XML: '%s', err: '%s'", L"", 0, ERROR, path.c_str(), error.c_str());
    return false;
  }
  return true;
}

bool s_config::save_configuration(const wchar_t* file_name) {
  return save_data(m_data, file_name);
}

bool s_config::save_data(s_config_data& data, const wchar_t* file_name) {
  const std::wstring path = s_platform::join_path(m_base, file_name ? file_name : L"");
  s_xml::s_xml_library library;
  if (!library_ready(library))
    return false;
  std::string text;
  std::wstring error;
  switch (write_configuration(data, text, error)) {
  case e_write_error::dom:
    log_f(L"Error parsing xml: '%s', err: '%s'", L"", 0, ERROR, path.c_str(), error.c_str());
    return false;
  case e_write_error::xml:
    log_f(L"Error save XML: '%s', err: '%s'", L"", 0, ERROR, path.c_str(), error.c_str());
    return false;
  case e_write_error::none: break;
  }
  // Written beside the old file and renamed over it: a failed write keeps the old configuration.
  // A new file takes the permissions the umask allows, as any program's file would.
  if (!s_platform::replace_file(path, text.data(), text.size(), 0666, true, error)) {
    log_f(L"Error save XML: '%s', err: '%s'", L"", 0, ERROR, path.c_str(), error.c_str());
    m_save_error = error;
    return false;
  }
  m_save_error.clear();
  return true;
}

i_config* create_configuration(const wchar_t* base_folder) {
  return new (std::nothrow) s_config(base_folder);
}

} // namespace s_core
