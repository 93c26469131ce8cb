#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "devices/nmea/s_nmea_sentence.h"

namespace s_core::s_nmea {

// The sentences the NMEA device writes out: for every output formatter, the
// newest sentence of each talker, kept until the next output period. Filled
// on the packet dispatcher thread, written on the housekeeping thread.
//
// Sentences come from any device, a sharing peer or a record file, so only a
// well-formed one is kept: "$" or "!", an address that agrees with the
// packet's talker and formatter, printable fields, a correct checksum when
// there is one, CR LF, at most 82 characters in all.
//
// A talker and formatter the station composes from its own measurement (its
// bottom depth as "SDDBT") belong to it from its first such sentence on: a
// sentence of the same pair relayed from an input line (a ship bus's own
// sounder) is not written in its place, also while the station has nothing
// to say (no bottom found).
class s_nmea_outputs {
public:
  // Talkers seen on outside lines are not trusted to be few: past this many
  // entries a new talker is refused with a log line.
  static constexpr size_t max_entries = 64;
  // The longest sentence NMEA 0183 allows, "$" through LF.
  static constexpr uint32_t max_sentence = 82;

  enum e_taken { taken, not_an_output, malformed, held_by_own };

  // Adds {any talker, formatter} unless an entry with that formatter exists.
  void add_formatter(const std::wstring& formatter);
  bool empty() const;

  // A sentence published by any device: kept when its formatter is an
  // output and it is well-formed; each talker gets its own entry on its first
  // sentence. `own`: composed from the station's own measurement; a relayed
  // one is refused for an entry that an own sentence holds.
  e_taken on_sentence(const std::wstring& talker, const std::wstring& formatter, const uint8_t* bytes,
                      uint32_t size, bool own);

  // Forgets what waits to be written, as when recorded data starts to flow.
  void drop_pending();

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
    bool own = false;           // an own sentence came: relayed ones are refused
    bool held_told = false;     // the log was told of a relayed one refused
    std::vector<uint8_t> bytes; // reused; grows only for a longer sentence
  };

  bool well_formed(const std::wstring& talker, const std::wstring& formatter, const uint8_t* bytes,
                   uint32_t size); // with m_lock held

  mutable std::mutex m_lock; // guards what follows
  std::vector<s_entry> m_entries;
  bool m_full_logged = false;
  s_nmea_sentence m_check; // the parser of the input, for the form
};

} // namespace s_core::s_nmea
