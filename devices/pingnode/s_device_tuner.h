#pragma once
#include "shared/i_device_tuner.h"

namespace s_core::s_devices {

// What every tuner shares: the packet store its replies go to and the link it
// talks over, which the caller lends for one attach/detach span. The concrete
// tuner answers the link's receive event and sends the requests; its handler
// runs on the link's receive thread and keeps its own state consistent.
class s_device_tuner : public i_device_tuner {
public:
  s_device_tuner() = default;

  bool attach(s_io::i_link* link, const wchar_t* request_name, s_variant* request_value) override;
  s_io::i_link* detach() override;
  void set_storage(s_proto::i_storage_packets* storage) override { m_storage = storage; }

protected:
  // A tuner released while attached lets go of its link as detach would, and
  // releases the reference it took over.
  void last_release() override;

  s_proto::i_storage_packets* storage() const { return m_storage; }
  s_io::i_link* link() const { return m_link; }

private:
  s_proto::i_storage_packets* m_storage = nullptr; // not referenced
  s_io::i_link* m_link = nullptr;                  // the caller's reference, taken over
};

} // namespace s_core::s_devices
