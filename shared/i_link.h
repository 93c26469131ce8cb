#pragma once
#include <string>

#include "shared/config_records.h"
#include "shared/i_ref.h"
#include "shared/s_guid.h"

namespace s_core::s_io {

class s_recieve_delegate;

// Bits of the open flags; the devices pass both.
constexpr unsigned link_flag_receive = 1;
constexpr unsigned link_flag_transmit = 2;
constexpr unsigned link_flags_both = link_flag_receive | link_flag_transmit;

// A byte-stream transport. Devices write to it and subscribe to its receive
// event without knowing what carries the bytes.
class i_link : public i_ref {
public:
  // Writes this kind's identifier into `guid` and returns it.
  virtual s_guid* get_type_guid(s_guid* guid) = 0;
  // Copies id, port and parameter text into the link's entry.
  virtual void configure(const s_link_entry* entry) = 0;
  // Flags: bit 0 receive, bit 1 transmit (the devices pass 3). false when the
  // link is already open; the parameter text is applied first.
  virtual bool open(unsigned flags) = 0;
  // Does nothing on a closed link. Once it returns, the receive event of
  // this link does not fire again until the next open.
  virtual void close() = 0;
  // Hands the bytes to the transmit side; 0, or -1 where the kind knows at
  // once that they cannot leave (the LAN link: a destination no datagram can
  // reach, or a full queue).
  virtual int write(const unsigned char* data, unsigned size) = 0;
  // The receive event, the same for the whole life of the link; subscribers
  // get (data, size, source) on the link's receive thread.
  virtual s_recieve_delegate* get_delegate() = 0;
  virtual bool is_open() = 0;
  virtual unsigned get_flags() = 0;
  virtual const s_link_entry* get_entry() = 0;
  // Sets one named parameter; keys the kind does not know are ignored.
  virtual bool set_param(const wchar_t* key, const wchar_t* value) = 0;
  virtual void set_flags(unsigned flags) = 0;
  // The parameter of the configured entry that keeps this kind from opening
  // the link as written (a value it cannot read or use, or a key given
  // twice), as "key:value" (each pair of a key given twice, joined by ";");
  // empty when there is none. Start-up leaves such a link out and says so,
  // rather than have it carry bytes elsewhere, or none.
  virtual std::wstring unreadable_param() { return {}; }
  // What the link would receive, as text that two links of a kind give
  // alike when only one of them can receive it (a LAN link: its listen port
  // and sender filter); empty when it receives nothing of its own. Start-up
  // leaves the later of two such links out and says so: the other would
  // take everything, and a device on it would send for nothing.
  virtual std::wstring receive_key() { return {}; }
};

} // namespace s_core::s_io
