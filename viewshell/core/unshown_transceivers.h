#pragma once
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace s_core {

// The transceivers whose echo lines a client's sharing server sends and
// which the client is not configured for: it draws none of them, and says
// so rather than nothing. Lines come on the store's dispatcher thread, the
// rest on the UI thread. A server's lines name their transceivers: the
// names kept are bounded in number and length.
class s_unshown_transceivers {
public:
  static constexpr size_t most = 16;
  static constexpr size_t name_chars = 32;

  // Served from now on by a server; `shown`: the transceivers this station
  // is configured for. What an earlier server sent is forgotten.
  void served(std::vector<std::wstring> shown);
  // Served by none: lines count no more (a server's own are its own).
  void unserved();
  // A line of transceiver `id` has come: true when it is one not shown,
  // the first of it since the station was served.
  bool line(std::wstring_view id);
  // Those not shown, in the order first heard.
  std::vector<std::wstring> unshown() const;

private:
  mutable std::mutex m_lock;
  bool m_served = false;
  std::vector<std::wstring> m_shown;
  std::vector<std::wstring> m_unshown;
};

} // namespace s_core
