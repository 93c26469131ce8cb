#pragma once
#include <memory>
#include <string>
#include <utility>

#include "rigtune/tests/core/rigtune_fixture.h"
#include "shared/i_link.h"
#include "shared/i_link_enumerator.h"
#include "shared/i_wirehub.h"
#include "tests/support/fake_dialog_view.h"

namespace s_core::s_test {

// The real link controller, except that the serial module is the one in the
// program folder's links/rigtune/, which lists ports 3, 5 and 100 whatever
// the machine has (rigtune/tests/pages/listed_serial_module.cpp).
class s_listed_serial_hub final : public s_io::i_wirehub {
public:
  static s_io::i_wirehub* create() { return new s_listed_serial_hub(s_io::create_wirehub()); }
  ~s_listed_serial_hub() override { m_inner->release(); }

  bool load_module(const wchar_t* path) override { return m_inner->load_module(file(path).c_str()); }
  s_io::i_link_enumerator* get_enumerator(const wchar_t* path) override {
    return m_inner->get_enumerator(file(path).c_str());
  }
  bool is_module_loaded(const wchar_t* path) override {
    return m_inner->is_module_loaded(file(path).c_str());
  }
  s_io::i_link* get_link(const wchar_t* id) override { return m_inner->get_link(id); }
  bool has_link(const wchar_t* id) override { return m_inner->has_link(id); }
  bool add_link(s_io::i_link_enumerator* enumerator, const s_link_entry* entry) override {
    return m_inner->add_link(enumerator, entry);
  }
  void remove_link(const wchar_t* id) override { m_inner->remove_link(id); }
  bool get_param(const wchar_t* path, const wchar_t* name, s_variant* value) override {
    return m_inner->get_param(file(path).c_str(), name, value);
  }

private:
  explicit s_listed_serial_hub(s_io::i_wirehub* inner) : m_inner(inner) {}

  static std::wstring file(const wchar_t* path) {
    std::wstring out = path ? path : L"";
    const std::wstring serial = L"links/comwire.lci";
    if (out.size() >= serial.size() && out.compare(out.size() - serial.size(), serial.size(), serial) == 0)
      out.replace(out.size() - serial.size(), serial.size(), L"links/rigtune/comwire.lci");
    return out;
  }

  s_io::i_wirehub* m_inner;
};

// A page on a started core, its view, and the dialogs it opens.
class page_fixture : public rigtune_fixture {
protected:
  page_fixture() { m_controllers.links = s_listed_serial_hub::create; }

  // Opens the page as the sheet does when it is first shown, and lets what
  // it posted run.
  s_fake_view& open(s_rigtune::i_dialog_logic& page) {
    m_view = std::make_unique<s_fake_view>(&page);
    page.open(*m_view);
    m_view->run_posted();
    return *m_view;
  }

  void TearDown() override {
    EXPECT_TRUE(m_runner.all_shown());
    rigtune_fixture::TearDown();
  }

  // The core's port of this link id: its entry and its user (empty when
  // there is no such port).
  std::pair<s_link_entry, std::wstring> port(const std::wstring& link_id) {
    struct s_find final : s_rigtune::i_links_enumerator_listener {
      void on_port_record(s_rigtune::s_port_record& record) override {
        if (record.link && record.link->get_entry()->id == id)
          found = {*record.link->get_entry(), record.user};
      }
      std::wstring id;
      std::pair<s_link_entry, std::wstring> found;
    } find;
    find.id = link_id;
    m_core->enum_ports(&find);
    return find.found;
  }

  s_fake_runner m_runner;
  std::unique_ptr<s_fake_view> m_view;
};

} // namespace s_core::s_test
