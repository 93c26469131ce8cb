// The cross-deliverable basics in shared/: reference counts, four-letter
// codes and the tagged parameter value.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "shared/fourcc.h"
#include "shared/i_ref.h"
#include "shared/s_result.h"
#include "shared/s_variant.h"

using namespace s_core;

namespace {
struct counted : i_ref {
  explicit counted(int& deaths) : m_deaths(deaths) {}
  ~counted() override { ++m_deaths; }
  int& m_deaths;
};
}  // namespace

TEST(shared, i_ref_count_survives_concurrent_release) {
  int deaths = 0;
  auto* obj = new counted(deaths);
  constexpr int threads = 8, per_thread = 10000;
  for (int i = 0; i < threads * per_thread; ++i)
    obj->add_ref();
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (int i = 0; i < per_thread; ++i)
        obj->release();
    });
  for (auto& th : pool)
    th.join();
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(obj->ref_count(), 1);
  safe_release(obj);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(obj, nullptr);
}

namespace {
// Checks itself in the last release and reports a broken state by throwing
// after it has gone.
struct self_checking : i_ref {
  explicit self_checking(int& deaths) : m_deaths(deaths) {}
  ~self_checking() override { ++m_deaths; }
  void last_release() override {
    const bool broken = m_broken;
    delete this;
    if (broken)
      throw std::runtime_error("broken");
  }
  int& m_deaths;
  bool m_broken = true;
};
} // namespace

TEST(shared, i_ref_last_release_may_report_after_deleting) {
  int deaths = 0;
  auto* obj = new self_checking(deaths);
  obj->add_ref();
  EXPECT_EQ(obj->release(), 1); // not the last: nothing is checked
  EXPECT_EQ(deaths, 0);
  EXPECT_THROW(safe_release(obj), std::runtime_error);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(obj, nullptr); // cleared although the release threw
}

TEST(shared, fourcc_reads_high_byte_first) {
  static_assert(fourcc("POS1") == 0x504F5331u);
  EXPECT_EQ(fourcc('S', 'C', '1', 2), 0x53433102u);
  EXPECT_EQ(fourcc_text(fourcc("PPNC")), "PPNC");
  EXPECT_EQ(fourcc_text(fourcc('S', 'C', '1', 2)), "SC1?");
}

TEST(shared, s_result_starts_clear) {
  s_result r;
  EXPECT_TRUE(r.ok());
  r.code = fourcc("DFMO");
  r.detail = -1;
  r.clear();
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.detail, 0);
}

TEST(shared, s_variant_owns_and_frees_its_blocks) {
  {
    s_variant v;
    EXPECT_EQ(v.kind, var_empty);
    v.set_wstring(L"");
    EXPECT_EQ(v.kind, var_wstring);
    EXPECT_TRUE(v.owns);
    EXPECT_EQ(v.size, sizeof(wchar_t));
    // A second text frees the first block (ASan reports the leak otherwise).
    v.set_wstring(L"192.168.1.255");
    EXPECT_STREQ(v.value.ws, L"192.168.1.255");
    EXPECT_EQ(v.size, 14 * sizeof(wchar_t));
  }
  {
    s_variant v;
    v.set_wstring(nullptr);
    EXPECT_EQ(v.kind, var_wstring);
    EXPECT_EQ(v.size, 0u);
    EXPECT_FALSE(v.owns);
  }
  {
    const wchar_t text[] = L"borrowed";
    s_variant v;
    v.kind = var_wstring;
    v.value.ws = text;
    v.reset();  // what the destructor does
    EXPECT_EQ(v.kind, var_empty);
    EXPECT_STREQ(text, L"borrowed");
  }
  {
    s_variant v;
    const uint8_t block[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(v.set_blob_copy(block, sizeof block));
    EXPECT_NE(v.blob(6), nullptr);
    EXPECT_EQ(v.blob(5), nullptr);  // one byte off: refused whole
    v.set_int(-7);                  // frees the block
    EXPECT_FALSE(v.owns);
    EXPECT_EQ(v.kind, var_int);
    EXPECT_EQ(v.value.i, -7);
    v.reset();
    EXPECT_EQ(v.kind, var_empty);
    EXPECT_EQ(v.size, 0u);
  }
}
