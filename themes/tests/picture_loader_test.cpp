// The picture loader thread, without GL: JPEG files answered on the loader
// thread through the manager, and, with loads the tests control, what a
// release or a new request during a decode does, callbacks that call back
// in, and the end of the thread.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/poll_until.h"
#include "tests/support/recording_surface.h"
#include "tests/support/thread_count.h"
#include "themes/manager/s_picture_loader.h"
#include "themes/manager/s_theme_res_mgr.h"
#include "themes/pictures/picture_file.h"
#include "themes/tests/jpeg_fixtures.h"
#include "themes/tests/loader_fixtures.h"

using namespace s_core;
using namespace s_core::s_resources;
using namespace s_core::s_test;
namespace fs = std::filesystem;

namespace {

// A call stuck on a lock cannot be freed: the process ends instead of hanging.
void must_finish(std::function<void()> call) {
  // Runs the call on its own thread so that a blocked call can be timed. On a timeout the future's
  // destructor would wait forever, so the process aborts instead.
  auto done = std::async(std::launch::async, std::move(call));
  if (done.wait_for(loader_patience) == std::future_status::ready)
    return done.get();
  std::fprintf(stderr, "picture loader deadlocked\n");
  std::abort();
}

class themes_loader : public ::testing::Test {
protected:
  themes_loader() {
    static int serial = 0;
    m_dir = fs::temp_directory_path() /
            ("kvr-loader-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::create_directories(m_dir);
  }
  ~themes_loader() override {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_dir, ec);
  }

  // Writes a quadrant fixture of the given size and returns its path in the wide form that the
  // loader takes.
  std::wstring jpeg(const std::string& name, int width, int height) {
    const fs::path path = m_dir / name;
    const std::vector<uint8_t> bytes = make_jpeg(width, height);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.wstring();
  }

  fs::path m_dir;
};

// Loads that give counted pictures of the requested size (or 64 x 48),
// holding at a gate while the path is the one named.
struct s_controlled_load {
  // Empty by default, so no load is held.
  std::wstring hold_path;
  s_gate entered;
  s_gate release_load;
  std::atomic<int> loads{0};

  // The returned function captures this, so the s_controlled_load must outlive any loader that
  // calls it.
  s_picture_loader::load_fn function() {
    return [this](const wchar_t* path, int width, int height, s_bitmap_error* error) -> i_bitmap_resource* {
      ++loads;
      if (path == hold_path) {
        entered.open();
        // Keeps the loader thread inside this load until the test opens release_load, which gives
        // the test a window while a decode runs.
        release_load.wait();
      }
      *error = {};
      // A zero side falls back to 64 or 48, so 100 x 0 gives 100 x 48. s_counted_picture::alive
      // counts these pictures for the leak checks.
      return new s_counted_picture(width ? width : 64, height ? height : 48);
    };
  }
};

} // namespace

TEST_F(themes_loader, pictures_reach_their_requesters_on_the_loader_thread_and_again_at_once) {
  const std::wstring small = jpeg("small.jpg", 320, 200);
  const std::wstring missing = (m_dir / "missing.jpg").wstring();
  s_recording_surface surface;
  s_theme_res_mgr manager(L"/nonexistent/", false);
  s_requester requester;
  manager.request_picture(small.c_str(), &requester, 0, 0);
  manager.request_picture(small.c_str(), &requester, 200, 150); // replaces this requester's own request
  manager.request_picture(missing.c_str(), &requester, 0, 0);
  // Requests made before start wait in the queue. Only two answers are expected, because the
  // replaced request is never answered.
  manager.start_loader(&surface);
  ASSERT_TRUE(requester.wait_for(2));
  auto answers = requester.answers();
  ASSERT_EQ(answers.size(), 2u);
  // The two answers can arrive in either order, so they are matched by path.
  const auto& loaded = answers[0].path == small ? answers[0] : answers[1];
  const auto& failed = answers[0].path == small ? answers[1] : answers[0];
  EXPECT_TRUE(loaded.has_picture);
  EXPECT_EQ(loaded.width, 200);
  EXPECT_EQ(loaded.height, 150);
  EXPECT_EQ(loaded.error.code, 0u);
  EXPECT_EQ(failed.path, missing);
  EXPECT_FALSE(failed.has_picture);
  EXPECT_EQ(failed.width, 0);
  EXPECT_EQ(failed.error.code, picture_cannot_read);
  EXPECT_EQ(failed.error.detail, int32_t(picture_cannot_open));
  const std::thread::id self = std::this_thread::get_id();
  for (const auto& answer : answers)
    EXPECT_NE(answer.thread, self);
  // The loader thread makes its context current once.
  EXPECT_EQ(surface.count(e_surface_op::make_thread_context_current), 1u);

  // The same size again: answered at once on this thread.
  manager.request_picture(small.c_str(), &requester, 200, 150);
  answers = requester.answers();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[2].thread, self);
  EXPECT_EQ(answers[2].width, 200);
  // Another size, and the failed file again, go to the loader.
  manager.request_picture(small.c_str(), &requester, 0, 0);
  manager.request_picture(missing.c_str(), &requester, 0, 0);
  // A failed file is not remembered, so it is loaded again. The 0 x 0 request decodes at the
  // file's own 320 x 200.
  ASSERT_TRUE(requester.wait_for(5));
  answers = requester.answers();
  for (size_t i = 3; i < 5; ++i) {
    EXPECT_NE(answers[i].thread, self);
    if (answers[i].path == small) {
      EXPECT_EQ(answers[i].width, 320);
      EXPECT_EQ(answers[i].height, 200);
    }
  }
  manager.done();
}

TEST_F(themes_loader, start_loader_twice_starts_one_thread_and_nothing_is_served_before_it) {
  const std::wstring small = jpeg("small.jpg", 32, 16);
  s_recording_surface surface;
  s_theme_res_mgr manager(L"/nonexistent/", false);
  s_requester requester;
  // Counted once the process's threads have settled, so the loader's thread is the only one added.
  const size_t threads = settled_thread_count();
  manager.request_picture(small.c_str(), &requester, 0, 0);
  EXPECT_TRUE(requester.answers().empty());
  manager.start_loader(&surface);
  manager.start_loader(&surface);
  // Later calls start nothing more, even with a null surface.
  manager.start_loader(nullptr);
  ASSERT_TRUE(requester.wait_for(1));
  EXPECT_EQ(thread_count(), threads + 1);
  EXPECT_EQ(surface.count(e_surface_op::make_thread_context_current), 1u);
  // Two references: the test's and the manager's.
  EXPECT_EQ(surface.ref_count(), 2); // the manager holds it until done
  manager.done();
  EXPECT_EQ(surface.count(e_surface_op::release_thread_context), 1u); // before the thread ended
  EXPECT_EQ(surface.ref_count(), 1);
  EXPECT_TRUE(wait_thread_count(threads));
}

TEST_F(themes_loader, two_requesters_of_one_path_each_get_their_own_answer) {
  s_controlled_load load;
  s_picture_loader loader(load.function());
  s_requester first, second;
  loader.request(L"shot.jpg", &first, 0, 0);
  // The same path with another requester and size is kept as a separate entry, which is why
  // entry_count reaches 2.
  loader.request(L"shot.jpg", &second, 100, 50);
  ASSERT_TRUE(loader.start(nullptr));
  ASSERT_TRUE(first.wait_for(1));
  ASSERT_TRUE(second.wait_for(1));
  EXPECT_EQ(first.answers()[0].width, 64);
  EXPECT_EQ(second.answers()[0].width, 100);
  EXPECT_EQ(loader.entry_count(), 2u);

  // A release names the path: the loader thread lets both pictures go.
  loader.release(L"shot.jpg");
  // Released pictures are freed on the loader thread, so the count is polled rather than read at
  // once.
  EXPECT_TRUE(poll_until([&] { return loader.entry_count() == 0; }));
  EXPECT_EQ(s_counted_picture::alive, 0);
  loader.stop();
}

TEST_F(themes_loader, a_release_or_a_new_request_during_the_decode_makes_its_result_stale) {
  const struct {
    const char* what;
    bool release; // otherwise the requester asks again with another size
  } rows[] = {{"release", true}, {"new request", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    s_controlled_load load;
    load.hold_path = L"slow.jpg";
    s_picture_loader loader(load.function());
    s_requester requester;
    ASSERT_TRUE(loader.start(nullptr));
    loader.request(L"slow.jpg", &requester, 0, 0);
    // Waits until the loader thread is inside the held load, so that the release or new request
    // lands during the decode.
    ASSERT_TRUE(load.entered.wait());
    // The release runs under must_finish: if it waited for the held load it could never return,
    // because release_load opens only after it.
    if (r.release)
      must_finish([&] { loader.release(L"slow.jpg"); });
    else
      loader.request(L"slow.jpg", &requester, 30, 20);
    load.release_load.open();
    // Gives the release case one answer to wait for; by the time it arrives, the stale picture
    // must already be gone.
    loader.request(L"after.jpg", &requester, 0, 0);
    ASSERT_TRUE(requester.wait_for(r.release ? 1 : 2));
    const auto answers = requester.answers();
    if (r.release) {
      ASSERT_EQ(answers.size(), 1u);
      EXPECT_EQ(answers[0].path, L"after.jpg");
      EXPECT_EQ(s_counted_picture::alive, 1); // the stale one is gone already
    } else {
      ASSERT_EQ(answers.size(), 2u);
      const auto& slow = answers[0].path == L"slow.jpg" ? answers[0] : answers[1];
      EXPECT_EQ(slow.path, L"slow.jpg");
      EXPECT_EQ(slow.width, 30); // only the new request's result is told
      // Three loads: the held one, the re-request at 30 x 20, and after.jpg.
      EXPECT_EQ(load.loads, 3);
    }
    loader.stop();
    // stop frees every picture still held.
    EXPECT_EQ(s_counted_picture::alive, 0);
  }
}

TEST_F(themes_loader, a_release_returns_only_when_a_running_callback_of_its_path_has_ended) {
  s_controlled_load load;
  s_picture_loader loader(load.function());
  s_requester requester;
  s_gate in_callback, leave_callback;
  // Keeps the loader thread inside the callback until leave_callback opens.
  requester.during = [&](const wchar_t*, i_bitmap_resource*) {
    in_callback.open();
    leave_callback.wait();
  };
  ASSERT_TRUE(loader.start(nullptr));
  loader.request(L"shown.jpg", &requester, 0, 0);
  ASSERT_TRUE(in_callback.wait());
  auto released = std::async(std::launch::async, [&] { loader.release(L"shown.jpg"); });
  loader.release(L"other.jpg"); // another path does not wait
  // The release of shown.jpg must still be blocked 100 ms later, while the callback runs.
  EXPECT_EQ(released.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  leave_callback.open();
  ASSERT_EQ(released.wait_for(loader_patience), std::future_status::ready);
  EXPECT_EQ(requester.answers().size(), 1u);
  loader.stop();
}

TEST_F(themes_loader, callbacks_may_request_and_release_pictures_on_either_thread) {
  s_controlled_load load;
  s_picture_loader loader(load.function());
  s_requester requester;
  std::atomic<int> firsts{0};
  requester.during = [&](const wchar_t* path, i_bitmap_resource*) {
    const std::wstring name = path;
    // The nested requests are made only on the first answer for first.jpg. The inner answer is
    // also for first.jpg, and the counter keeps it from recursing.
    if (name == L"first.jpg" && ++firsts == 1) {
      loader.request(L"second.jpg", &requester, 0, 0); // queued
      loader.request(L"first.jpg", &requester, 0, 0);  // loaded already: answered inside this call
    } else if (name == L"second.jpg") {
      loader.release(L"first.jpg");
    }
  };
  ASSERT_TRUE(loader.start(nullptr));
  std::thread::id asking;
  must_finish([&] {
    asking = std::this_thread::get_id();
    loader.request(L"first.jpg", &requester, 0, 0);
    // Three answers so far: first.jpg twice on the loader thread, then second.jpg.
    ASSERT_TRUE(requester.wait_for(3));
    // Answered at once on this thread, whose callback releases on the way.
    loader.request(L"second.jpg", &requester, 0, 0);
  });
  const auto answers = requester.answers();
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0].path, L"first.jpg"); // the inner answer is recorded first
  EXPECT_EQ(answers[1].path, L"first.jpg");
  EXPECT_EQ(answers[0].thread, answers[1].thread);
  EXPECT_EQ(answers[2].path, L"second.jpg");
  EXPECT_EQ(answers[3].path, L"second.jpg");
  // second.jpg is loaded already, so its second answer comes on the asking thread, inside the
  // request call.
  EXPECT_EQ(answers[3].thread, asking);
  // Wrapped in must_finish because stop follows callbacks that requested and released from inside.
  must_finish([&] { loader.stop(); });
  EXPECT_EQ(s_counted_picture::alive, 0);
}

TEST_F(themes_loader, stop_ends_the_thread_within_its_bound_and_serves_nothing_more) {
  s_picture_loader::load_fn slow = [](const wchar_t*, int, int, s_bitmap_error*) -> i_bitmap_resource* {
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a decode's work
    return new s_counted_picture(8, 8);
  };
  s_picture_loader loader(slow);
  s_requester requester;
  ASSERT_TRUE(loader.start(nullptr));
  // Each load takes 20 ms, so 100 requests leave work pending when stop is called.
  for (int i = 0; i < 100; ++i)
    loader.request((L"shot" + std::to_wstring(i) + L".jpg").c_str(), &requester, 0, 0);
  ASSERT_TRUE(requester.wait_for(1));
  const auto begun = std::chrono::steady_clock::now();
  loader.stop();
  // stop must return within stop_bound_ms even though work remains queued.
  EXPECT_LT(std::chrono::steady_clock::now() - begun,
            std::chrono::milliseconds(s_picture_loader::stop_bound_ms));
  const size_t told = requester.answers().size();
  // Some requests were never answered, and every picture still held was freed.
  EXPECT_LT(told, 100u);
  EXPECT_EQ(s_counted_picture::alive, 0);
  EXPECT_EQ(loader.entry_count(), 0u);

  loader.request(L"late.jpg", &requester, 0, 0); // after the end: ignored
  EXPECT_EQ(loader.entry_count(), 0u);
  // A stopped loader cannot be started again.
  EXPECT_FALSE(loader.start(nullptr));
  EXPECT_EQ(requester.answers().size(), told);

  // Stopping a loader that never started must simply return.
  s_picture_loader never_started;
  never_started.stop();
}
