#pragma once
#include <cwchar>
#include <string>

namespace s_core::s_gui {

// Names one channel of one transceiver: the device's id text and the channel
// number (0 low frequency, 1 high frequency). Passed by pointer with the sounder
// events and valid only during the call; receivers compare it with their own
// channel and copy the text and number if they need them later. No reference count.
class i_id_trn_channel {
public:
  virtual ~i_id_trn_channel() = default;
  virtual const wchar_t* get_device_id() const = 0;
  virtual int get_channel() const = 0;
  virtual bool is_equal(const wchar_t* device_id, int channel) const = 0;
  virtual bool is_equal_to(const i_id_trn_channel* other) const = 0;
};

// The one implementation, compiled into every module that builds identifiers.
// The id is compared as text, case and length included, never parsed; a null
// text counts as empty.
class s_id_trn_channel : public i_id_trn_channel {
public:
  s_id_trn_channel(const wchar_t* device_id, int channel)
      : m_device_id(text_or_empty(device_id)), m_channel(channel) {}

  const wchar_t* get_device_id() const override { return m_device_id.c_str(); }
  int get_channel() const override { return m_channel; }

  bool is_equal(const wchar_t* device_id, int channel) const override {
    return channel == m_channel && m_device_id == text_or_empty(device_id);
  }

  bool is_equal_to(const i_id_trn_channel* other) const override {
    return other != nullptr && is_equal(other->get_device_id(), other->get_channel());
  }

  virtual void set_device_id(const wchar_t* device_id) { m_device_id = text_or_empty(device_id); }
  virtual void set_channel(int channel) { m_channel = channel; }

private:
  static const wchar_t* text_or_empty(const wchar_t* text) { return text ? text : L""; }

  std::wstring m_device_id;
  int m_channel;
};

} // namespace s_core::s_gui
