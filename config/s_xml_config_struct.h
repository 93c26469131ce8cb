#pragma once
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <stdexcept>

#include "config/s_config_data.h"

// The handlers of the elements of the configuration file. Each reads one
// element into the configuration data and writes it back.
namespace s_core::s_xml_config_struct {

using xercesc::DOMDocument;
using xercesc::DOMElement;

// A file the handlers cannot take although the XML library accepted it.
class s_config_format_error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class s_xml_elem_parser {
public:
  // `document` is the one being written; null while reading.
  s_xml_elem_parser(DOMDocument* document, s_config_data& data) : m_doc(document), m_data(data) {}
  virtual ~s_xml_elem_parser() = default;

  virtual void read(const DOMElement* element) = 0;
  virtual void write(DOMElement* element) = 0;

protected:
  DOMElement* append(DOMElement* parent, const XMLCh* name);

  DOMDocument* m_doc;
  s_config_data& m_data;
};

// Children of `main`: language, screen, sound, userdata.
class s_xml_main_prop : public s_xml_elem_parser {
public:
  using s_xml_elem_parser::s_xml_elem_parser;
  void read(const DOMElement* element) override;
  void write(DOMElement* element) override;
};

// Children of `theme`: settings.
class s_xml_theme_prop : public s_xml_elem_parser {
public:
  using s_xml_elem_parser::s_xml_elem_parser;
  void read(const DOMElement* element) override;
  void write(DOMElement* element) override;
};

// One `links_group` and its links; writes through the group and entry walks.
class s_xml_links_group_prop : public s_xml_elem_parser,
                               public i_enum_links_group<DOMElement*>,
                               public i_enum_links<DOMElement*, unsigned> {
public:
  using s_xml_elem_parser::s_xml_elem_parser;
  void read(const DOMElement* element) override;
  void write(DOMElement*) override {}
  void on_links_group(const s_links_group& group, DOMElement* links) override;
  void on_link(const s_link_entry& entry, DOMElement* group, unsigned) override;
};

// Children of `links`.
class s_xml_links_prop : public s_xml_elem_parser {
public:
  s_xml_links_prop(DOMDocument* document, s_config_data& data)
      : s_xml_elem_parser(document, data), m_group(document, data) {}
  void read(const DOMElement* element) override;
  void write(DOMElement* element) override;

private:
  s_xml_links_group_prop m_group;
};

// A whole element and its element children as an s_config_node.
class s_xml_devices_node : public s_xml_elem_parser {
public:
  // Device elements nest a few levels; deeper files are refused.
  static constexpr unsigned max_depth = 64;

  // Reads into `target`.
  s_xml_devices_node(DOMDocument* document, s_config_data& data, s_config_node& target, unsigned depth = 0)
      : s_xml_elem_parser(document, data), m_target(&target), m_source(&target), m_depth(depth) {}
  // Writes `source`.
  s_xml_devices_node(DOMDocument* document, s_config_data& data, const s_config_node& source)
      : s_xml_elem_parser(document, data), m_source(&source), m_depth(0) {}

  void read(const DOMElement* element) override;
  // Appends the node to `element` as a child element.
  void write(DOMElement* element) override;

private:
  s_config_node* m_target = nullptr;
  const s_config_node* m_source;
  unsigned m_depth;
};

// One `device_group` and its devices; writes through the group and entry walks.
class s_xml_devices_group_prop : public s_xml_elem_parser,
                                 public i_enum_devices_group<DOMElement*>,
                                 public i_enum_device<DOMElement*, unsigned> {
public:
  using s_xml_elem_parser::s_xml_elem_parser;
  void read(const DOMElement* element) override;
  void write(DOMElement*) override {}
  void on_devices_group(const s_device_group& group, DOMElement* devices) override;
  void on_device(const s_device_entry& entry, DOMElement* group, unsigned) override;
};

// Children of `devices`.
class s_xml_devices_prop : public s_xml_elem_parser {
public:
  s_xml_devices_prop(DOMDocument* document, s_config_data& data)
      : s_xml_elem_parser(document, data), m_group(document, data) {}
  void read(const DOMElement* element) override;
  void write(DOMElement* element) override;

private:
  s_xml_devices_group_prop m_group;
};

// The root: hands each known child to its handler in document order.
class s_config_loader : public s_xml_elem_parser {
public:
  s_config_loader(DOMDocument* document, s_config_data& data);
  // `element` is a child of the root.
  void read(const DOMElement* element) override;
  // `element` is the root.
  void write(DOMElement* element) override;

private:
  s_xml_main_prop m_main;
  s_xml_theme_prop m_theme;
  s_xml_links_prop m_links;
  s_xml_devices_prop m_devices;
};

} // namespace s_core::s_xml_config_struct
