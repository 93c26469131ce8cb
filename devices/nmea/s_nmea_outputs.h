#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "devices/nmea/s_nmea_sentence.h"

namespace s_core::s_nmea {

// The sentences the NMEA device writes out: for every output formatter, the
// newest sentence of its talker, kept until the next output period. Filled
// on the packet dispatcher thread, written on the housekeeping thread.
//
// Sentences come from any device, a sharing peer or a record file, so only a
// well-formed one is kept: "$" or "!", an address that agrees with the
// packet's talker and formatter, printable fields, a correct checksum when
// there is one, CR LF, at most 82 characters in all; and only one the input
// would take: a sentence with a value out of range (a latitude beyond 90
// degrees, a negative depth) is not passed on.
//
// A formatter goes out from one talker: the first one heard (until it has
// been quiet for talker_release_periods output periods), unless the
// station composes that formatter from its own measurement (its bottom depth
// as "SDDBT", its water temperature as "SDMTW" and the trawl's as "TSMTW"):
// then from the station's own talkers alone, from their first sentence on.
// A sentence relayed from an input line under another talker, or under the
// station's own address (a ship bus's own sounder), is then not written,
// also while the station has nothing to say (no bottom found).
class s_nmea_outputs {
public:
  // The station's own talkers are few, but a sharing peer's packets are not
  // trusted to be: past this many entries a new talker is refused with a log
  // line.
  static constexpr size_t max_entries = 64;
  static constexpr uint8_t talker_release_periods = 10;
  // The longest sentence NMEA 0183 allows, "$" through LF.
  static constexpr uint32_t max_sentence = 82;

  enum e_taken { taken, not_an_output, malformed, held_by_own, other_talker, out_of_range };

  // Adds {any talker, formatter} unless an entry with that formatter exists.
  void add_formatter(const std::wstring& formatter);
  bool empty() const;

  // A sentence published by any device: kept when its formatter is an
  // output, its talker is the formatter's, and it is well-formed with every
  // value in range. `own`: composed from the station's own measurement; a
  // relayed one is refused for a formatter that own sentences hold.
  e_taken on_sentence(const std::wstring& talker, const std::wstring& formatter, const uint8_t* bytes,
                      uint32_t size, bool own);

  // Forgets what waits to be written, as when recorded data starts to flow.
  void drop_pending();

  // Hands every entry that received a sentence since the last call to
  // `write(const uint8_t*, uint32_t)`, in the order the entries were made.
  // Lock order: the outputs' lock, then whatever `write` takes (the link's
  // own lock); nothing that holds a link lock calls in here.
  // A relayed talker that sent nothing for `talker_release_periods` of them
  // lets its formatter go to the next talker heard (a receiver that turned
  // from "GN" to "GP").
  template <class W> void write_pending(W&& write) {
    std::lock_guard<std::mutex> hold(m_lock);
    for (s_entry& e : m_entries) {
      if (e.pending && !e.bytes.empty())
        write(e.bytes.data(), static_cast<uint32_t>(e.bytes.size()));
      e.quiet_periods = e.pending ? 0 : uint8_t(e.quiet_periods + (e.quiet_periods < talker_release_periods));
      e.pending = false;
    }
    release_quiet_talkers();
  }

private:
  struct s_entry {
    std::wstring talker; // L"*": the template of the formatter
    std::wstring formatter;
    bool pending = false;
    bool own = false;           // an own sentence came: relayed ones are refused
    bool held_told = false;     // the log was told of a relayed one refused
    std::vector<uint8_t> bytes; // reused; grows only for a longer sentence
    uint8_t quiet_periods = 0;  // output periods without a sentence
  };

  void release_quiet_talkers(); // with m_lock held

  // With m_lock held.
  e_taken check(const std::wstring& talker, const std::wstring& formatter, const uint8_t* bytes,
                uint32_t size);
  // The talker's entry for the formatter, or the template when none.
  s_entry* entry_of(const std::wstring& talker, const std::wstring& formatter);
  // Whether another talker's entry holds the formatter.
  bool held_by_other(const std::wstring& talker, const std::wstring& formatter) const;
  void tell_other_talker(s_entry& formatter_template, const std::wstring& talker);

  mutable std::mutex m_lock; // guards what follows
  std::vector<s_entry> m_entries;
  bool m_full_logged = false;
  s_nmea_sentence m_check; // the parser of the input, for the form
};

} // namespace s_core::s_nmea
