// The pool of echogram texture holders: reuse of holders let go by their
// views, the kind the driver allows, the texture width, clearing, the ring
// textures of holders not on the screen let go, and a holder that cannot be
// built.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panelset/controls/s_gui_ctrl.h"
#include "panelset/echogram/s_gui_fbo_draw_texture_data.h"
#include "panelset/echogram/s_gui_sw_draw_texture_data.h"
#include "panelset/echogram/s_storage_draw_texture_data.h"
#include "panelset/tests/echogram/fake_textures.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_gui;

TEST(texture_pool, a_holder_let_go_by_its_view_is_handed_out_again_at_the_origin) {
  s_test::s_fake_textures textures;
  s_storage_draw_texture_data pool(textures.factory());
  i_gui_draw_texture_data* first = pool.acquire();
  i_gui_draw_texture_data* second = pool.acquire();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->ref_count(), 2); // the pool's and the view's
  EXPECT_EQ(first->get_width(), 1024);
  EXPECT_EQ(first->get_height(), 1000);

  first->set_pos(30, 40);
  first->i_ref::release(); // its view goes
  i_gui_draw_texture_data* again = pool.acquire();
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->get_rect()->x, 0);
  EXPECT_EQ(again->get_rect()->y, 0);
  EXPECT_EQ(pool.size(), 2u) << "no new holder";
  again->i_ref::release();
  second->i_ref::release();
  EXPECT_EQ(first->ref_count(), 1) << "the pool keeps it until it goes";
}

TEST(texture_pool, every_holder_is_of_the_kind_the_driver_allows) {
  for (const bool supported : {true, false}) {
    s_test::s_fake_textures textures;
    textures.frame_buffers_supported = supported;
    s_storage_draw_texture_data pool(textures.factory());
    i_gui_draw_texture_data* holders[] = {pool.acquire(), pool.acquire(), pool.acquire()};
    for (i_gui_draw_texture_data*& holder : holders) {
      EXPECT_EQ(dynamic_cast<s_gui_fbo_draw_texture_data*>(holder) != nullptr, supported);
      EXPECT_EQ(dynamic_cast<s_gui_sw_draw_texture_data*>(holder) != nullptr, !supported);
      safe_release(holder);
    }
  }
}

TEST(texture_pool, the_texture_width_reaches_every_holder_and_clearing_keeps_them) {
  s_test::s_fake_textures textures;
  s_storage_draw_texture_data pool(textures.factory());
  i_gui_draw_texture_data* early = pool.acquire();
  pool.set_texture_width(1500);
  EXPECT_EQ(early->texture_width(), 1500);
  // A holder made later gets the width too, so it is not narrower than
  // those made before.
  i_gui_draw_texture_data* late = pool.acquire();
  EXPECT_EQ(late->texture_width(), 1500);
  EXPECT_EQ(late->get_width(), 1500);

  safe_release(early);
  safe_release(late);
  pool.clear_all();
  EXPECT_EQ(pool.size(), 2u);
  s_test::s_recording_surface surface;
  i_gui_draw_texture_data* reused = pool.acquire();
  reused->draw(&surface);
  EXPECT_EQ(surface.count(s_test::e_surface_op::begin_fbo), 1u) << "cleared at its next draw";
  safe_release(reused);
}

// Holders in a view (a parent control), drawn once, then the view hidden
// and of no size: each keeps its texture (the render-to-texture kind has its
// columns nowhere else; the pixels are checked on the real GL in the
// sounder panel's test). One hidden itself (its view starts it blank when
// shown again) and one let go by its view let their textures go; the one let
// go makes it anew with the columns its queue still holds when it is drawn
// again.
TEST(texture_pool, holders_in_views_keep_their_ring_textures_hidden_or_not) {
  for (const bool frame_buffers : {true, false}) {
    SCOPED_TRACE(frame_buffers ? "render-to-texture" : "software");
    s_test::s_fake_textures textures;
    textures.frame_buffers_supported = frame_buffers;
    s_storage_draw_texture_data pool(textures.factory());
    auto* view = new s_gui_ctrl<i_gui_ctrl>();
    view->set_size(1024, 1000);
    i_gui_draw_texture_data* holders[] = {pool.acquire(), pool.acquire(), pool.acquire()};
    for (i_gui_draw_texture_data* holder : holders)
      holder->set_parent(view);
    // The ring bitmap is the first bitmap each holder asked for.
    std::vector<s_test::s_fake_bitmap*> rings;
    for (s_test::s_fake_bitmap* bitmap : textures.bitmaps)
      rings.push_back(bitmap);
    ASSERT_EQ(rings.size(), 3u);
    s_test::s_recording_surface surface;
    holders[2]->fill_line_part(0, int8_t(7 - 128), 1000);
    holders[2]->commit_line();
    for (i_gui_draw_texture_data* holder : holders)
      holder->draw(&surface);
    pool.release_unused();
    view->set_visible(false);
    pool.release_unused();
    view->set_visible(true);
    view->set_size(0, 1000);
    pool.release_unused();
    view->set_size(1024, 1000);
    for (s_test::s_fake_bitmap* ring : rings)
      EXPECT_EQ(ring->releases(), 0) << "kept";
    holders[1]->set_visible(false);
    pool.release_unused();
    EXPECT_EQ(rings[1]->releases(), 1) << "hidden itself";
    const int creates = rings[0]->creates();
    holders[0]->draw(&surface);
    EXPECT_EQ(rings[0]->creates(), creates) << "not made again";

    i_gui_draw_texture_data* const let_go = holders[2];
    safe_release(holders[2]); // its view lets it go
    pool.release_unused();
    EXPECT_EQ(rings[2]->releases(), 1);
    EXPECT_EQ(rings[2]->texture_id(), 0u);
    EXPECT_EQ(rings[0]->releases(), 0);
    i_gui_draw_texture_data* again = pool.acquire(); // another view takes it
    ASSERT_EQ(again, let_go);
    rings[2]->forget_uploads();
    again->draw(&surface);
    EXPECT_EQ(rings[2]->creates(), 2);
    EXPECT_NE(rings[2]->texture_id(), 0u);
    bool line_again = false;
    for (const auto& upload : rings[2]->uploads())
      line_again = line_again || (upload.x == 0 && upload.pixels.at(0) == 7);
    EXPECT_TRUE(line_again) << "the line the texture held comes again";
    safe_release(again);
    safe_release(holders[0]);
    safe_release(holders[1]);
    view->i_ref::release();
  }
}

TEST(texture_pool, a_holder_that_cannot_be_built_gives_null_and_a_log_line) {
  s_test::s_log_capture log;
  s_test::s_fake_textures textures;
  textures.frame_buffers_supported = false;
  textures.fail_bitmaps = true;
  s_storage_draw_texture_data pool(textures.factory());
  EXPECT_EQ(pool.acquire(), nullptr);
  EXPECT_EQ(pool.size(), 0u);
  EXPECT_EQ(log.count_lines("|-ERROR-|\tEchogram texture not made: null class id 'p_bmp_render'"), 1u)
      << log.text();
}
