#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace s_core::s_nmea {

// The sentences the NMEA device writes out: for every output formatter, the
// newest sentence of each talker, kept until the next output period. Filled
// on the packet dispatcher thread, written on the housekeeping thread.
class s_nmea_outputs {
public:
  // Talkers seen on outside lines are not trusted to be few: past this many
  // entries a new talker is refused with a log line.
  static constexpr size_t max_entries = 64;

  // Adds {any talker, formatter} unless an entry with that formatter exists.
  void add_formatter(const std::wstring& formatter);
  bool empty() const;

  // A sentence published by any device: kept when its formatter is an
  // output; each talker gets its own entry on its first sentence.
  void on_sentence(const std::wstring& talker, const std::wstring& formatter, const uint8_t* bytes,
                   uint32_t size);

  // Hands every entry that received a sentence since the last call to
  // `write(const uint8_t*, uint32_t)`, in the order the entries were made.
  // Lock order: the outputs' lock, then whatever `write` takes (the link's
  // own lock); nothing that holds a link lock calls in here.
  template <class W> void write_pending(W&& write) {
    std::lock_guard<std::mutex> hold(m_lock);
    for (s_entry& e : m_entries) {
      if (e.pending && !e.bytes.empty())
        write(e.bytes.data(), static_cast<uint32_t>(e.bytes.size()));
      e.pending = false;
    }
  }

private:
  struct s_entry {
    std::wstring talker; // L"*": the template for any talker
    std::wstring formatter;
    bool pending = false;
    std::vector<uint8_t> bytes; // reused; grows only for a longer sentence
  };

  mutable std::mutex m_lock;
  std::vector<s_entry> m_entries;
  bool m_full_logged = false;
};

} // namespace s_core::s_nmea
