// The part every tuner shares: taking a lent link, listening to it and
// handing it back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/pingnode/s_device_tuner.h"
#include "shared/i_link.h"
#include "shared/s_recieve_delegate.h"
#include "shared/s_variant.h"
#include "tests/support/null_store.h"

using namespace s_core;
using namespace s_core::s_devices;

namespace {

// A link that only counts opens and closes; the test fires its receive event.
class s_counting_link final : public s_io::i_link {
public:
  s_guid* get_type_guid(s_guid* guid) override { return guid; }
  void configure(const s_link_entry*) override {}
  bool open(unsigned flags) override {
    ++opens;
    opened_with = flags;
    if (m_open || !can_open)
      return false;
    m_open = true;
    return true;
  }
  void close() override {
    ++closes;
    m_open = false;
  }
  int write(const unsigned char*, unsigned) override { return 0; }
  s_io::s_recieve_delegate* get_delegate() override { return &m_event; }
  bool is_open() override { return m_open; }
  unsigned get_flags() override { return 0; }
  const s_link_entry* get_entry() override { return &m_entry; }
  bool set_param(const wchar_t*, const wchar_t*) override { return false; }
  void set_flags(unsigned) override {}

  // What the link's receive thread would do.
  void deliver(std::string bytes, unsigned source) {
    m_event.invoke(reinterpret_cast<unsigned char*>(bytes.data()), unsigned(bytes.size()), source);
  }

  bool can_open = true;
  int opens = 0;
  int closes = 0;
  unsigned opened_with = 0;

private:
  bool m_open = false;
  s_io::s_recieve_delegate m_event;
  s_link_entry m_entry;
};

class s_probe_tuner final : public s_device_tuner {
public:
  bool get_param(const wchar_t*, s_variant*) override { return false; }
  void on_receive(unsigned char* data, unsigned size, unsigned source) override {
    received.emplace_back(reinterpret_cast<char*>(data), size);
    sources.push_back(source);
  }
  bool request(const wchar_t* name, s_variant* value) override {
    requests.push_back(name);
    request_values.push_back(value);
    return answer;
  }

  using s_device_tuner::link;
  using s_device_tuner::storage;

  bool answer = true;
  std::vector<std::string> received;
  std::vector<unsigned> sources;
  std::vector<std::wstring> requests;
  std::vector<s_variant*> request_values;
};

} // namespace

TEST(device_tuner_base, attach_opens_listens_and_sends_the_first_request) {
  for (const bool answer : {true, false}) {
    SCOPED_TRACE(answer ? "request sent" : "request refused");
    s_counting_link link;
    s_test::s_null_store store;
    auto* tuner = new s_probe_tuner;
    tuner->answer = answer;
    tuner->set_storage(&store);
    EXPECT_EQ(store.ref_count(), 1); // kept without a reference
    EXPECT_EQ(tuner->storage(), &store);

    s_variant search;
    search.set_uint(0);
    EXPECT_EQ(tuner->attach(&link, L"search", &search), answer);
    EXPECT_EQ(link.opens, 1);
    EXPECT_EQ(link.opened_with, 3u);
    EXPECT_EQ(tuner->requests, std::vector<std::wstring>{L"search"});
    EXPECT_EQ(tuner->request_values[0], &search);

    link.deliver("reply", 0x7F000001u); // the concrete tuner's handler runs
    ASSERT_EQ(tuner->received.size(), 1u);
    EXPECT_EQ(tuner->received[0], "reply");
    EXPECT_EQ(tuner->sources[0], 0x7F000001u);

    EXPECT_EQ(tuner->detach(), &link);
    EXPECT_EQ(link.closes, 1);
    EXPECT_FALSE(link.is_open());
    EXPECT_EQ(tuner->link(), nullptr);
    link.deliver("late", 1); // no longer listened to
    EXPECT_EQ(tuner->received.size(), 1u);
    EXPECT_EQ(link.ref_count(), 1); // the caller's one reference, handed back
    tuner->release();
  }
}

TEST(device_tuner_base, attach_to_an_open_link_does_not_open_it_again) {
  s_counting_link link;
  ASSERT_TRUE(link.open(3));
  auto* tuner = new s_probe_tuner;
  EXPECT_TRUE(tuner->attach(&link, L"search", nullptr));
  EXPECT_EQ(link.opens, 1);
  link.deliver("x", 0);
  EXPECT_EQ(tuner->received.size(), 1u);
  EXPECT_EQ(tuner->detach(), &link);
  tuner->release();
}

TEST(device_tuner_base, attach_to_a_link_that_cannot_open_fails_without_listening) {
  s_counting_link link;
  link.can_open = false;
  auto* tuner = new s_probe_tuner;
  EXPECT_FALSE(tuner->attach(&link, L"search", nullptr));
  EXPECT_TRUE(tuner->requests.empty());
  link.deliver("x", 0);
  EXPECT_TRUE(tuner->received.empty());
  EXPECT_EQ(tuner->link(), &link); // kept: the caller gets it back from detach
  EXPECT_EQ(tuner->detach(), &link);
  EXPECT_EQ(tuner->detach(), nullptr);
  tuner->release();
}

TEST(device_tuner_base, detach_without_a_link_hands_back_nothing) {
  auto* tuner = new s_probe_tuner;
  EXPECT_EQ(tuner->detach(), nullptr);
  EXPECT_EQ(tuner->link(), nullptr);
  tuner->release();
}

// A link the tuner still holds is never left calling it: attaching another
// or releasing the tuner closes it, unhooks it and releases the reference the
// tuner took over.
TEST(device_tuner_base, a_held_link_is_let_go_on_a_new_attach_and_on_the_last_release) {
  s_counting_link first, second;
  first.add_ref(); // the references the caller hands over
  second.add_ref();
  auto* tuner = new s_probe_tuner;
  ASSERT_TRUE(tuner->attach(&first, L"search", nullptr));
  ASSERT_TRUE(tuner->attach(&second, L"search", nullptr));
  EXPECT_FALSE(first.is_open());
  EXPECT_EQ(first.ref_count(), 1);
  first.deliver("late", 0);
  EXPECT_TRUE(tuner->received.empty());
  EXPECT_EQ(tuner->link(), &second);

  i_device_tuner* const released = tuner; // compared by address only once freed
  tuner->release();
  EXPECT_FALSE(second.is_open());
  EXPECT_EQ(second.ref_count(), 1);
  // Nothing of the freed tuner is left on the link to call it.
  EXPECT_FALSE(second.get_delegate()->remove(released, &i_device_tuner::on_receive));
  second.deliver("after", 0);
}
