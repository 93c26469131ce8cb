/*
 * Lists the links of NMEA devices that have a claimed port, opens the one chosen, and shows what
 * arrives on it. start() subscribes on_recieve to the link's delegate, so bytes reach the feed on
 * the link's thread; the feed's callback posts show_lines, which moves finished lines into the
 * list on the dialog's thread. stop() ends the subscription before closing and releasing the link,
 * and runs from Start, on_close and the destructor, so the link is closed however the dialog ends.
 * on_close clears m_view, after which the callback posts nothing and a posted show_lines returns
 * at once.
 */
#include "rigtune/pages/port_monitor.h"

#include "rigtune/core/s_main_tuner.h"
#include "shared/i_link.h"
#include "shared/i_wirehub.h"
#include "shared/s_logger.h"
#include "shared/s_recieve_delegate.h"

namespace s_core::s_rigtune {
using namespace s_logger;

// The view pointer is read once into a local, so a view cleared by on_close between the test and
// the post is not used.
s_port_monitor_dialog::s_port_monitor_dialog(s_main_tuner& core, s_io::i_wirehub& links,
                                             std::wstring preferred_port)
    : m_core(core), m_links(links), m_preferred(std::move(preferred_port)), m_feed([this] {
        // On the link's thread: the lines wait in the feed, the list takes them later.
        if (i_dialog_view* view = m_view)
          view->post([this] { show_lines(); });
      }) {}

s_port_monitor_dialog::~s_port_monitor_dialog() {
  stop();
}

void s_port_monitor_dialog::on_nmea_device(s_nmea_device_record& record) {
  // Device records whose link id is free_id are left out, so only ports that name a link can be
  // chosen.
  if (record.link_id != free_id)
    m_ports.push_back(record.link_id);
}

void s_port_monitor_dialog::open(i_dialog_view& view) {
  m_view = &view;
  m_ports.clear();
  m_core.enum_nmea_devices(this);
  // With no ports, a placeholder item is shown and Start is disabled, so start() is not reached
  // through it with an empty list.
  if (m_ports.empty()) {
    view.set_items(id_port, {L"Not available Ports"});
    view.select(id_port, 0);
    view.enable(id_start, false);
    view.enable(id_port, false);
    return;
  }
  view.set_items(id_port, m_ports);
  // The first port is selected unless the preferred one is listed; for example, ports {A, B} with
  // B preferred select index 1.
  int selected = 0;
  for (size_t i = 0; i < m_ports.size(); ++i)
    if (m_ports[i] == m_preferred) {
      selected = int(i);
      break;
    }
  view.select(id_port, selected);
}

void s_port_monitor_dialog::on_command(int id) {
  switch (id) {
  case id_log: m_feed.set_log(m_view->checked(id_log)); break;
  case id_show_time: m_feed.set_show_time(m_view->checked(id_show_time)); break;
  case id_clear:
    m_view->set_items(id_lines, {});
    // The count restarts with the list, so the next line is selected at row 0.
    m_line_count = 0;
    break;
  case id_start:
    if (started())
      stop();
    else
      start();
    break;
  default: break;
  }
}

void s_port_monitor_dialog::on_close() {
  stop();
  m_view = nullptr;
}

void s_port_monitor_dialog::start() {
  const int index = m_view->selection(id_port);
  // A selection of -1 or past the list gives no link, and nothing starts.
  s_io::i_link* link = index >= 0 && size_t(index) < m_ports.size()
                           ? m_links.get_link(m_ports[size_t(index)].c_str())
                           : nullptr;
  if (!link) {
    // The Start check box goes back to unchecked, since started() stays false.
    m_view->set_checked(id_start, false);
    return;
  }
  m_feed.reset();
  // m_link is set before open(), so stop() can remove the subscription and release the link when
  // open() fails.
  m_link = link;
  link->get_delegate()->add(
      new tpl_s_methode_delegate_object3<s_port_monitor_dialog, unsigned char*, unsigned, unsigned>(
          this, &s_port_monitor_dialog::on_recieve));
  if (!link->open(s_io::link_flags_both)) {
    stop();
    m_view->set_checked(id_start, false);
  }
}

void s_port_monitor_dialog::stop() {
  if (!m_link)
    return;
  // Removing the subscription waits for a delivery in progress; the link's
  // thread never waits for this one, so neither waits for the other.
  m_link->get_delegate()->remove(this, &s_port_monitor_dialog::on_recieve);
  m_link->close();
  safe_release(m_link);
  // The feed's drop counts are logged each time a started link stops.
  if (const uint64_t dropped = m_feed.dropped_long())
    log_f(L"Port monitor: %I64u sentences longer than %u bytes were not shown", L"", 0, WARNING, dropped,
          s_monitor_feed::sentence_capacity);
  if (const uint64_t dropped = m_feed.dropped_full())
    log_f(L"Port monitor: %I64u lines came faster than they could be shown and were dropped", L"", 0, WARNING,
          dropped);
}

void s_port_monitor_dialog::on_recieve(unsigned char* data, unsigned size, unsigned) {
  m_feed.receive(data, size);
}

void s_port_monitor_dialog::show_lines() {
  // A show_lines posted before on_close can run after the view has gone.
  if (!m_view)
    return;
  for (const std::wstring& line : m_feed.take_lines()) {
    // The test is greater-than, so rows 0 to 100 fill first; when the count has reached 101 the
    // list is emptied and the next line goes in at row 0.
    if (m_line_count > max_lines) {
      m_view->set_items(id_lines, {});
      m_line_count = 0;
    }
    m_view->add_item(id_lines, line);
    m_view->select(id_lines, m_line_count++);
  }
}

} // namespace s_core::s_rigtune
