/*
 * Feeds the packet store's data and state packets into an s_kosval_exchange and writes the frames
 * it returns to whichever of two links is active. set_storage subscribes to the data types and
 * then to the state type. on_packet sends the state packet to on_server_state, which may swap the
 * active link and its peer and then write the state frame, and sends data to the exchange, which
 * forwards marks at once. tick writes the accumulated blocks once a period. on_receive filters
 * deliveries by the active peer, then turns each frame into an event or a rate-limited log line.
 * configure, bind_links and set_storage must run before any packet or delivery arrives.
 */
#include "devices/kosval/s_kosval_device.h"

#include <utility>

#include "shared/delegates.h"
#include "shared/i_link.h"
#include "shared/i_packet.h"
#include "shared/i_wirehub.h"
#include "shared/packet_types.h"
#include "shared/s_recieve_delegate.h"
#include "shared/s_variant.h"

namespace s_core::s_devices {

using namespace s_kosval;
using s_logger::ERROR;
using s_logger::WARNING;

namespace {

// The data packets the blocks and marks are made of.
constexpr uint32_t data_types[] = {
    s_proto::packet_type::tme1.code, s_proto::packet_type::dat1.code, s_proto::packet_type::pos1.code,
    s_proto::packet_type::spd1.code, s_proto::packet_type::hdg1.code, s_proto::packet_type::dph1.code,
    s_proto::packet_type::tpw1.code, s_proto::packet_type::tfi1.code, s_proto::packet_type::tds1.code,
    s_proto::packet_type::rsp1.code,
};
// Subscribed after every data type and removed before them, so in the store's listener list it
// sits last.
constexpr uint32_t state_type = s_proto::packet_type::sss1.code;

using receive_handler = tpl_s_methode_delegate_object3<s_kosval_device, unsigned char*, unsigned, unsigned>;

// An empty id asks the hub for nothing; the reference the hub returns for a found link is released
// in the destructor.
s_io::i_link* get_link(s_io::i_wirehub* wirehub, const std::wstring& id) {
  return id.empty() ? nullptr : wirehub->get_link(id.c_str());
}

// A default peer has filter and destination 0, so it accepts only deliveries whose source is 0.
s_link_peer peer_of(s_io::i_link* link) {
  return link ? s_link_peer(*link->get_entry()) : s_link_peer();
}

} // namespace

s_kosval_device::~s_kosval_device() {
  // Listeners go first, so no further packet can switch links while the active one is being
  // detached.
  unsubscribe();
  s_io::i_link* active = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // The active pointer is cleared under the lock, and its handler is removed only after the lock
    // is left.
    active = std::exchange(m_active, nullptr);
  }
  // Left open: the link controller closes its links when it goes.
  if (active)
    active->get_delegate()->remove(this, &s_kosval_device::on_receive);
  safe_release(m_built_in);
  safe_release(m_external);
}

// Each "link" child overwrites the id of its kind, so the last one of each kind wins; a block is
// enabled if any child of its name appears.
void s_kosval_device::apply_config() {
  bool navigation = false, sounder = false;
  for (const s_config_node& child : entry().node.children) {
    if (child.name == L"link") {
      (child.get_prop(L"inbuild").empty() ? m_external_id : m_built_in_id) = child.get_prop(L"id");
    } else if (child.name == L"navblock") {
      navigation = true;
    } else if (child.name == L"trnblock") {
      sounder = true;
    }
  }
  // The exchange is shared with the dispatcher and tick, so its configuration is also set under
  // the lock.
  std::lock_guard<std::mutex> hold(m_lock);
  m_exchange.configure(navigation, sounder);
}

void s_kosval_device::bind_links(s_io::i_wirehub* wirehub) {
  // Once: the active link is one of these, and stays valid only while they do.
  if (!wirehub || m_built_in || m_external)
    return;
  // A link id that is not configured or not found leaves its mode without a
  // link; the controller has already said which links it made.
  m_built_in = get_link(wirehub, m_built_in_id);
  m_external = get_link(wirehub, m_external_id);
  // Each peer is built once from its link's entry; a link that was not found gets the default
  // peer.
  m_built_in_peer = peer_of(m_built_in);
  m_external_peer = peer_of(m_external);
}

void s_kosval_device::set_storage(s_proto::i_storage_packets* store) {
  // Runs while storage() still returns the old store, so listeners are removed from the store they
  // were added to and a second call does not subscribe twice.
  unsubscribe();
  s_device::set_storage(store);
  if (!store)
    return;
  for (uint32_t type : data_types)
    store->add_listener(type, this, 0xFFFFFFFFu);
  store->add_listener(state_type, this, 0xFFFFFFFFu);
  m_subscribed = true;
}

void s_kosval_device::unsubscribe() {
  s_proto::i_storage_packets* store = storage();
  // m_subscribed keeps listeners from being removed from a store this device never subscribed to.
  if (!store || !m_subscribed)
    return;
  store->remove_listener(state_type, this);
  for (uint32_t type : data_types)
    store->remove_listener(type, this);
  m_subscribed = false;
}

bool s_kosval_device::set_param(const wchar_t* name, s_variant* value) {
  // A null name becomes empty and falls through to refuse_unknown_param, which logs it as ''.
  const std::wstring n = name ? name : L"";
  if (n == L"send_pallete") {
    // A missing value or one of another kind fails without writing anything.
    if (!value || value->kind != var_uchar)
      return false;
    const s_frame frame = palette_frame(value->value.uc);
    // Returns true even with no active link, when write_active writes nothing.
    write_active(&frame, 1);
    return true;
  }
  if (n == L"request_pallete") {
    const s_frame frame = palette_request_frame();
    write_active(&frame, 1);
    return true;
  }
  return refuse_unknown_param(name);
}

bool s_kosval_device::get_param(const wchar_t* name, s_variant*) {
  return refuse_unknown_param(name);
}

void s_kosval_device::tick(unsigned elapsed_ms) {
  s_frame frames[2];
  uint32_t count = 0;
  s_io::i_link* link = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // Without a link the fresh values wait for the next period that has one.
    if (m_exchange.tick(elapsed_ms) && m_active) {
      count = m_exchange.take_blocks(frames);
      link = m_active;
    }
  }
  write(link, frames, count);
  // The limiters are flushed on each tick, outside m_lock, as the lock order requires.
  for (s_input_log_limiter* l : {&m_foreign_log, &m_short_log, &m_cut_log, &m_palette_log, &m_unknown_log})
    l->flush();
}

void s_kosval_device::on_packet(s_proto::i_packet* packet) {
  if (!packet || !packet->get_data())
    return;
  const uint32_t type = packet->get_type();
  if (type == state_type) {
    // The state type's payload is read as s_server_state_struct.
    on_server_state(*static_cast<const s_data::s_server_state_struct*>(packet->get_data()));
    return;
  }
  s_frame mark;
  bool forward = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    forward = m_exchange.on_data(type, packet->get_data(), mark);
  }
  // Only marks come back with forward set; other data stays in the exchange's blocks until tick.
  if (forward)
    write_active(&mark, 1);
}

void s_kosval_device::on_server_state(const s_data::s_server_state_struct& state) {
  s_state_step step;
  s_io::i_link* from = nullptr;
  s_io::i_link* to = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    step = m_exchange.on_server_state(state);
    if (step.switch_link) {
      const bool built_in = step.link == e_link_choice::built_in;
      from = m_active;
      to = built_in ? m_built_in : m_external;
      m_active = to;
      // The peer changes together with the active link under the same lock, so on_receive checks
      // each sender against the peer of the link active at that moment.
      m_peer = built_in ? m_built_in_peer : m_external_peer;
    }
  }
  // State packets come from the dispatcher alone, so switches never overlap.
  if (step.switch_link)
    switch_link(from, to);
  // Written after the switch, so the state frame goes out on the new link, after its palette
  // request.
  if (step.send_state)
    write_active(&step.state, 1);
}

void s_kosval_device::switch_link(s_io::i_link* from, s_io::i_link* to) {
  if (from) {
    // The handler is removed before closing, so the old link reports nothing more to this device.
    from->get_delegate()->remove(this, &s_kosval_device::on_receive);
    from->close();
  }
  // A mode whose link was not found leaves the device with no active link and nothing opened.
  if (!to)
    return;
  // A new handler is added each time the link becomes active; it is removed by object and member
  // pointer.
  to->get_delegate()->add(new receive_handler(this, &s_kosval_device::on_receive));
  // Only a link that was not open yet has a bridge that has not heard from
  // us: it is asked for its palette.
  if (to->open(s_io::link_flags_both)) {
    const s_frame request = palette_request_frame();
    write(to, &request, 1);
  }
}

void s_kosval_device::write_active(const s_frame* frames, uint32_t count) {
  s_io::i_link* link = nullptr;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    link = m_active;
  }
  write(link, frames, count);
}

void s_kosval_device::write(s_io::i_link* link, const s_frame* frames, uint32_t count) {
  if (!link)
    return;
  // One link write per frame, of exactly that frame's size.
  for (uint32_t i = 0; i < count; ++i)
    link->write(frames[i].bytes.data(), frames[i].size);
}

void s_kosval_device::on_receive(unsigned char* data, unsigned size, unsigned source) {
  if (!data)
    return;
  bool from_peer = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    // The peer is read under the lock because on_server_state can replace it from the dispatcher
    // thread.
    from_peer = m_peer.accepts(source);
  }
  if (!from_peer) {
    m_foreign_log.log_f(WARNING, L"Kosval packet from %s dropped: not the link's peer",
                        s_link_peer::sender_text(source).c_str());
    return;
  }
  // read_frame classifies the whole delivery; each case either notifies or logs and returns.
  const s_incoming in = read_frame(data, size);
  switch (in.kind) {
  case e_incoming::palette_request: notify(L"get_pallete", nullptr); return;
  case e_incoming::palette: {
    s_variant palette;
    palette.set_uchar(in.palette);
    notify(L"set_pallete", &palette);
    return;
  }
  case e_incoming::header_cut:
    m_short_log.log_f(WARNING, L"Kosval packet of %u bytes dropped: shorter than a header", size);
    return;
  case e_incoming::body_cut:
    // The header's size field promises more than the delivery holds, as in an 8-byte delivery
    // whose size field is 4.
    m_cut_log.log_f(WARNING, L"Kosval packet dropped: type '%d', size '%d' in %u bytes", int(in.type),
                    int(in.size_field), size);
    return;
  case e_incoming::palette_out_of_range:
    // A palette number of at least palette_count, as 7 when there are 4, is logged and not passed
    // on.
    m_palette_log.log_f(WARNING, L"Kosval palette %u dropped: there are %u", unsigned(in.palette),
                        unsigned(palette_count));
    return;
  case e_incoming::unknown:
    m_unknown_log.log_f(ERROR, L"Unknown kosval packet: type '%d', size '%d'", int(in.type),
                        int(in.size_field));
    return;
  }
}

} // namespace s_core::s_devices
