#pragma once
// What the frequency panels' tests share: a pool of recording holders, a
// real packet store with watches, the two bundles with a recorder of their
// events, a language and a tooltip that keep what they are given, and echo
// packets made from generated lines.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devices/pingnode/echo_restore_table.h"
#include "panelset/controls/s_gui_ctrl.h"
#include "panelset/echogram/i_ground.h"
#include "panelset/echogram/i_gui_draw_texture_data.h"
#include "panelset/echogram/s_gui_freq_panel.h"
#include "panelset/tests/echogram/fake_textures.h"
#include "panelset/tests/echogram/recording_holder.h"
#include "shared/control_delegates.h"
#include "shared/packet_types.h"
#include "shared/sounder_delegates.h"
#include "storage/s_storage_packets.h"
#include "tests/support/echo_synth.h"
#include "tests/support/hub_recorder.h"
#include "tests/support/packet_watch.h"
#include "tests/support/panel_language.h"

namespace s_core::s_test {

// Hands out a new recording holder at every acquire, in order: a panel's
// views and graph take theirs in the order they are built.
class s_recording_pool final : public s_gui::i_storage_draw_texture_data {
public:
  ~s_recording_pool() {
    for (auto* holder : holders)
      holder->i_ref::release();
  }
  s_gui::i_gui_draw_texture_data* acquire() override {
    auto* holder = new s_recording_holder();
    holders.push_back(holder);
    holder->add_ref();
    return holder;
  }
  size_t committed(size_t holder) const { return holders.at(holder)->committed.size(); }

  std::vector<s_recording_holder*> holders; // one reference each
};

// A tooltip that keeps what it is told.
class s_kept_tooltip final : public s_gui::s_gui_ctrl<s_gui::i_gui_tooltip_ctrl> {
public:
  std::wstring text;
  unsigned shown_by = 0;
  s_gui::s_point at;

  void set_skin(s_graph::i_bitmap*, short, short, short, short, const s_gui::s_rect*) override {}
  using s_gui::s_gui_ctrl<s_gui::i_gui_tooltip_ctrl>::set_pos; // the control's place, beside the pointer's
  void set_pos(const s_gui::s_point* pointer) override { at = *pointer; }
  void show(unsigned owner) override { shown_by = owner; }
  void hide(unsigned owner) override {
    if (owner == shown_by)
      shown_by = 0;
  }
  void close() override { shown_by = 0; }
  void set_font(s_graph::i_font*) override {}
  void set_text(const wchar_t* t) override { text = t; }
  void set_text_color(const s_graph::tpl_s_color<uint8_t>*) override {}
};

// Keeps a copy of every payload of one type a real store hands it.
template <class T> class s_payload_watch final : public s_proto::i_listener_event_packet {
public:
  void on_packet(s_proto::i_packet* packet) override {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_seen.push_back(*static_cast<const T*>(packet->get_data()));
    }
    m_changed.notify_all();
  }
  // The payloads once `count` came in (fewer after 5 s).
  std::vector<T> wait_for(size_t count) {
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait_for(hold, std::chrono::seconds(5), [&] { return m_seen.size() >= count; });
    return m_seen;
  }

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<T> m_seen;
};

struct s_store_releaser {
  void operator()(s_proto::i_storage_packets* store) const { store->release(); }
};
using s_store_ptr = std::unique_ptr<s_proto::i_storage_packets, s_store_releaser>;

// A generated echo line as a packet payload thinned through the
// transceiver's table: `range_m` metres and a bottom (0 none).
template <class P>
P echo_payload(const wchar_t* device, uint32_t range_m, double bottom_m, uint32_t ping = 0) {
  s_synth_line scene;
  scene.range_m = range_m;
  scene.bottom_m = bottom_m;
  scene.hardness = 0.9;
  s_sounder::s_table_restore_echodata table;
  table.assign(s_devices::s_ktrb_network::echo_restore_rows, s_devices::s_ktrb_network::echo_restore_table);
  s_data::s_sounder_struct sounder;
  fill_echo_payload(s_echo_synth(3).line(scene, ping), table, sounder);
  P payload;
  payload.source_id = device;
  payload.samples = sounder.samples;
  payload.restore = sounder.restore;
  payload.range = uint16_t(range_m);
  return payload;
}

// A bottom search that only keeps what it is given: the test answers for it
// through the panel's i_ground_listener, at the moment it chooses.
struct s_kept_search {
  std::mutex lock;
  std::vector<int> lines;                 // the count of every line put
  std::vector<uint32_t> line_generations; // and its generation
  uint32_t generation = 0;                // of lines put from now on
  // The generation of the line the test answers for (by default, the
  // newest).
  std::optional<uint32_t> answering;
  int mode = -1;
  s_sounder::s_ground_settings settings;
  int params = 0;
  int type = -1;
  uint16_t level = 0;

  size_t line_count() {
    std::lock_guard<std::mutex> hold(lock);
    return lines.size();
  }

  s_gui::s_ground_factory factory() {
    class s_search final : public s_sounder::i_ground {
    public:
      explicit s_search(s_kept_search& kept) : m_kept(kept) {}
      bool init(s_sounder::i_ground_listener*, int mode) override {
        m_kept.mode = mode;
        return true;
      }
      void put_data(const uint16_t*, int count) override {
        std::lock_guard<std::mutex> hold(m_kept.lock);
        m_kept.lines.push_back(count);
        m_kept.line_generations.push_back(m_kept.generation);
      }
      void set_generation(uint32_t generation) override {
        std::lock_guard<std::mutex> hold(m_kept.lock);
        m_kept.generation = generation;
      }
      uint32_t answer_generation() const override {
        std::lock_guard<std::mutex> hold(m_kept.lock);
        return m_kept.answering.value_or(m_kept.generation);
      }
      void set_params(bool, const s_sounder::s_ground_settings* settings) override {
        std::lock_guard<std::mutex> hold(m_kept.lock);
        m_kept.settings = *settings;
        ++m_kept.params;
      }
      void set_search_type(int type, uint16_t level) override {
        std::lock_guard<std::mutex> hold(m_kept.lock);
        m_kept.type = type;
        m_kept.level = level;
      }

    private:
      s_kept_search& m_kept;
    };
    return [this]() -> s_sounder::i_ground* { return new s_search(*this); };
  }
};

// Puts a payload into a real store and waits until its listeners have had
// it (a watch subscribed after them has).
template <class T>
void deliver(s_proto::i_storage_packets& store, s_proto::s_packet_type<T> type, const T& payload,
             int32_t tag = 0) {
  s_packet_watch watch;
  store.add_listener(type.code, &watch, 0xFFFFFFFFu);
  store.put_data(type, payload, tag);
  EXPECT_TRUE(watch.wait_for(1)) << "not delivered";
  store.remove_listener(type.code, &watch);
}

// The two bundles, with a recorder of every event fired on them.
struct s_bundles {
  s_gui::s_gui_sounder_delegates snd;
  s_gui::s_gui_ctrl_delegates ctrl;
  s_hub_recorder events{snd, ctrl};
};

inline std::vector<std::string> matching(std::vector<std::string> events, const std::string& prefix) {
  std::vector<std::string> out;
  for (auto& e : events)
    if (e.rfind(prefix, 0) == 0)
      out.push_back(std::move(e));
  return out;
}

} // namespace s_core::s_test
