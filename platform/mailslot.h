#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Named local message slots: AF_UNIX datagram sockets in a per-user folder
// ($XDG_RUNTIME_DIR/kvr700/, mode 0700; else /tmp/kvr700-<uid>/). A slot exists
// while its owner holds it: a connect succeeds. The file of a dead owner is
// stale (connect refused); it is removed only by a create of the same name,
// under a lock on the folder (".lock"), so two processes that both find it
// stale never both bind it. An owner removes its file before it closes the
// socket, so a file it removes is always its own.
namespace s_core::s_platform {

constexpr size_t mailslot_max_message = 64 * 1024;

// Names are limited to [A-Za-z0-9_.-]{1,64} so a name can never leave the folder.
bool mailslot_name_valid(const std::wstring& name);

// The folder, created 0700 on first use; empty when it cannot be made safe
// (another user's, open to others, or not a folder).
std::string mailslot_folder();

// Why no folder can be used, for the user; empty when one can.
std::wstring mailslot_folder_problem();

bool mailslot_exists(const std::wstring& name);

// The owner's side: receives messages sent to the name.
class s_mailslot {
public:
  s_mailslot() = default;
  ~s_mailslot() { close(); }
  s_mailslot(const s_mailslot&) = delete;
  s_mailslot& operator=(const s_mailslot&) = delete;

  // false with error() set to the system error number (EADDRINUSE when the
  // name is held by a live owner, EINVAL for a bad name, EACCES when no safe
  // folder is there: mailslot_folder_problem() says why).
  bool create(const std::wstring& name);
  void close();
  bool is_open() const { return m_fd >= 0; }
  int error() const { return m_error; }
  int fd() const { return m_fd; }

  // Size of the next waiting message; -1 when none waits, or when the query
  // failed (error() then holds the system error number, else 0).
  long next_size();

  enum class e_read { none, message, too_long };
  // Reads the next waiting message whole. Any local process of the user may
  // write, so a message over mailslot_max_message is taken off and dropped
  // (too_long) instead of sizing the buffer.
  e_read read(std::vector<uint8_t>& message);

private:
  int m_fd = -1;
  int m_error = 0;
  std::string m_path;
};

// A writer to another owner's slot.
class s_mailslot_writer {
public:
  s_mailslot_writer() = default;
  ~s_mailslot_writer() { close(); }
  s_mailslot_writer(const s_mailslot_writer&) = delete;
  s_mailslot_writer& operator=(const s_mailslot_writer&) = delete;

  // false when the name is invalid or no owner holds it.
  bool open(const std::wstring& name);
  void close();
  bool is_open() const { return m_fd >= 0; }
  // One message, at most mailslot_max_message bytes. An owner that does not
  // read holds the writer at most send_wait_ms; a readable `stop_fd` ends
  // the wait at once.
  static constexpr int send_wait_ms = 2000;
  bool send(const void* data, size_t size, int stop_fd = -1);

private:
  int m_fd = -1;
};

} // namespace s_core::s_platform
