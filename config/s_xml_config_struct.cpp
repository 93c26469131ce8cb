/*
 * Maps the configuration's XML elements onto s_config_data in both directions. s_config_loader
 * hands each child of the root to the handler for main, theme, links or devices, which reads known
 * child elements and skips the rest. s_xml_devices_node keeps device elements whole as
 * s_config_node trees. Writing goes the other way: each handler appends elements to the document
 * in m_doc. The group handlers are driven by the data's walks, which call back on_links_group,
 * on_link, on_devices_group and on_device.
 */
#include "config/s_xml_config_struct.h"

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>
#include <xercesc/util/XMLString.hpp>

#include "config/xml_text.h"

namespace s_core::s_xml_config_struct {
namespace {

using s_xml::from_xml;
using s_xml::s_xml_text;

// Exact, case-sensitive comparison of the tag name.
bool is(const DOMElement* element, const XMLCh* name) {
  return xercesc::XMLString::equals(element->getTagName(), name);
}

// A missing attribute reads as an empty text.
std::wstring attr(const DOMElement* element, const XMLCh* name) {
  return from_xml(element->getAttribute(name));
}

void set_attr(DOMElement* element, const XMLCh* name, const std::wstring& value) {
  element->setAttribute(name, s_xml_text(value).c_str());
}

// Writes "1" or "0", the only texts the readers treat as explicit, so a saved flag reads back as
// the same value.
void set_flag(DOMElement* element, const XMLCh* name, bool value) {
  set_attr(element, name, value ? L"1" : L"0");
}

template <class F> void each_child(const DOMElement* element, F handle) {
  for (const DOMElement* child = element->getFirstElementChild(); child;
       child = child->getNextElementSibling())
    handle(child);
}

} // namespace

// Needs the document given at construction, so it works only while writing; the reading handlers
// hold null.
DOMElement* s_xml_elem_parser::append(DOMElement* parent, const XMLCh* name) {
  DOMElement* child = m_doc->createElement(name);
  parent->appendChild(child);
  return child;
}

void s_xml_main_prop::read(const DOMElement* element) {
  // Unknown children, sound among them, are skipped, and a repeated element overwrites what an
  // earlier one set.
  if (is(element, u"language")) {
    m_data.language_module = attr(element, u"module");
  } else if (is(element, u"screen")) {
    // Only an explicit "0" switches the window modes off, only "1" allows render-to-texture.
    m_data.fullscreen = attr(element, u"fullscreen") != L"0";
    // So fullscreen='false' or ' 0' leaves it true, and try_fbo='true' leaves it false.
    m_data.fixedscreen = attr(element, u"fixedscreen") != L"0";
    m_data.try_fbo = attr(element, u"try_fbo") == L"1";
  } else if (is(element, u"userdata")) {
    m_data.userdata_path = attr(element, u"path");
  }
}

void s_xml_main_prop::write(DOMElement* element) {
  set_attr(append(element, u"language"), u"module", m_data.language_module);
  DOMElement* screen = append(element, u"screen");
  set_flag(screen, u"fullscreen", m_data.fullscreen);
  set_flag(screen, u"fixedscreen", m_data.fixedscreen);
  set_flag(screen, u"try_fbo", m_data.try_fbo);
  // An empty sound element is always written, though reading ignores it.
  append(element, u"sound");
  set_attr(append(element, u"userdata"), u"path", m_data.userdata_path);
}

void s_xml_theme_prop::read(const DOMElement* element) {
  // A settings element without change_syscolors turns the flag off, since the missing attribute
  // reads as empty and only "1" is true.
  if (is(element, u"settings"))
    m_data.change_syscolors = attr(element, u"change_syscolors") == L"1";
}

void s_xml_theme_prop::write(DOMElement* element) {
  set_flag(append(element, u"settings"), u"change_syscolors", m_data.change_syscolors);
}

void s_xml_links_group_prop::read(const DOMElement* element) {
  const std::wstring module = attr(element, u"module");
  if (module.empty())
    return; // dropped with its links
  // add_link files links by module name, so the links of a repeated group land in the first group
  // of that module and the repeated group stays empty.
  m_data.add_links_group(module);
  each_child(element, [&](const DOMElement* link) {
    if (is(link, u"link"))
      m_data.add_link(module, {attr(link, u"id"), attr(link, u"port"), attr(link, u"param")});
  });
}

void s_xml_links_group_prop::on_links_group(const s_links_group& group, DOMElement* links) {
  DOMElement* element = append(links, u"links_group");
  set_attr(element, u"module", group.module);
  group.enum_links<DOMElement*, unsigned>(this, element, 0);
}

void s_xml_links_group_prop::on_link(const s_link_entry& entry, DOMElement* group, unsigned) {
  DOMElement* link = append(group, u"link");
  set_attr(link, u"id", entry.id);
  set_attr(link, u"port", entry.port);
  set_attr(link, u"param", entry.param);
}

void s_xml_links_prop::read(const DOMElement* element) {
  if (is(element, u"links_group"))
    m_group.read(element);
}

void s_xml_links_prop::write(DOMElement* element) {
  m_data.enum_links_groups<DOMElement*>(&m_group, element);
}

void s_xml_devices_node::read(const DOMElement* element) {
  // Depth counts from the element the first handler was given (the device element when loading a
  // configuration), so the element at depth 64 throws and read_document turns that into a failed
  // load; only element children are visited, so text and comments are dropped.
  if (m_depth >= max_depth)
    throw s_config_format_error("elements nested too deep");
  m_target->name = from_xml(element->getTagName());
  const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
  for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
    const xercesc::DOMNode* a = attributes->item(i);
    // Attributes are stored in the order the attribute map gives them.
    m_target->props.push_back({from_xml(a->getNodeName()), from_xml(a->getNodeValue())});
  }
  each_child(element, [&](const DOMElement* child) {
    // The child is appended before it is read, and its recursive read finishes before the next
    // sibling can grow the vector and move it.
    s_config_node& node = m_target->children.emplace_back();
    s_xml_devices_node(m_doc, m_data, node, m_depth + 1).read(child);
  });
}

void s_xml_devices_node::write(DOMElement* element) {
  // An empty or otherwise invalid name makes the XML library throw.
  DOMElement* self = append(element, s_xml_text(m_source->name).c_str());
  // Each prop becomes an attribute in stored order; setAttribute with a repeated name keeps the
  // later value.
  for (const auto& prop : m_source->props)
    self->setAttribute(s_xml_text(prop.name).c_str(), s_xml_text(prop.value).c_str());
  for (const auto& child : m_source->children)
    s_xml_devices_node(m_doc, m_data, child).write(self);
}

void s_xml_devices_group_prop::read(const DOMElement* element) {
  const std::wstring module = attr(element, u"module");
  // Unlike links groups, a device group with an empty module is kept.
  m_data.add_device_group(module);
  each_child(element, [&](const DOMElement* device) {
    if (!is(device, u"device"))
      return;
    s_device_entry entry;
    entry.id = attr(device, u"id");
    // The whole device element, id attribute included, goes into entry.node; entry.id is a copy of
    // that attribute.
    s_xml_devices_node(m_doc, m_data, entry.node).read(device);
    m_data.add_device(module, entry);
  });
}

void s_xml_devices_group_prop::on_devices_group(const s_device_group& group, DOMElement* devices) {
  DOMElement* element = append(devices, u"device_group");
  set_attr(element, u"module", group.module);
  group.enum_devices<DOMElement*, unsigned>(this, element, 0);
}

void s_xml_devices_group_prop::on_device(const s_device_entry& entry, DOMElement* group, unsigned) {
  // Only entry.node is written, so the saved id comes from the node's id prop, and a change to
  // entry.id alone is not saved.
  s_xml_devices_node(m_doc, m_data, entry.node).write(group);
}

void s_xml_devices_prop::read(const DOMElement* element) {
  if (is(element, u"device_group"))
    m_group.read(element);
}

void s_xml_devices_prop::write(DOMElement* element) {
  m_data.enum_device_groups<DOMElement*>(&m_group, element);
}

s_config_loader::s_config_loader(DOMDocument* document, s_config_data& data)
    : s_xml_elem_parser(document, data), m_main(document, data), m_theme(document, data),
      m_links(document, data), m_devices(document, data) {}

void s_config_loader::read(const DOMElement* element) {
  if (is(element, u"main")) {
    each_child(element, [&](const DOMElement* c) { m_main.read(c); });
  } else if (is(element, u"theme")) {
    m_data.theme_module = attr(element, u"module");
    each_child(element, [&](const DOMElement* c) { m_theme.read(c); });
  } else if (is(element, u"links")) {
    each_child(element, [&](const DOMElement* c) { m_links.read(c); });
  } else if (is(element, u"devices")) {
    each_child(element, [&](const DOMElement* c) { m_devices.read(c); });
  }
}

void s_config_loader::write(DOMElement* element) {
  // Always main, theme, links, devices in that order, each written even when empty.
  m_main.write(append(element, u"main"));
  DOMElement* theme = append(element, u"theme");
  set_attr(theme, u"module", m_data.theme_module);
  m_theme.write(theme);
  m_links.write(append(element, u"links"));
  m_devices.write(append(element, u"devices"));
}

} // namespace s_core::s_xml_config_struct
