// The extension probes and the frame-buffer switch, against fake windows: no GL.
#include <gmock/gmock.h>

#include "graphics/fbo_probe.h"
#include "graphics/program_probe.h"
#include "graphics/tests/fake_gl_target.h"
#include "shared/i_frame_buffer_object.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_graph;
using s_core::s_test::s_fake_gl_target;
using testing::ElementsAreArray;

namespace {

// The fourteen framebuffer entry points, in the order the probe is expected to ask for them.
const std::vector<std::string> fbo_names = {
    "glGenFramebuffersEXT",
    "glDeleteFramebuffersEXT",
    "glBindFramebufferEXT",
    "glCheckFramebufferStatusEXT",
    "glGetFramebufferAttachmentParameterivEXT",
    "glGenerateMipmapEXT",
    "glFramebufferTexture2DEXT",
    "glFramebufferRenderbufferEXT",
    "glGenRenderbuffersEXT",
    "glDeleteRenderbuffersEXT",
    "glBindRenderbufferEXT",
    "glRenderbufferStorageEXT",
    "glGetRenderbufferParameterivEXT",
    "glIsRenderbufferEXT",
};
const std::vector<std::string> program_names = {
    "glGenProgramsARB",   "glDeleteProgramsARB", "glBindProgramARB",
    "glProgramStringARB", "glActiveTextureARB",  "glProgramEnvParameter4fARB",
};
// Exact log lines the probes write when refusing.
const std::string fbo_refusal = "Unsupported GL extension: GL_EXT_framebuffer_object";
const std::string program_refusal = "Unsupported program extension: 'GL_ARB_fragment_program'";

} // namespace

// has_extension matches only whole space-separated names: a longer name, a name with a leading
// prefix, empty text and null text all fail.
TEST(graphics_probe, extensions_are_matched_as_whole_names) {
  const struct {
    const char* text;
    bool found;
  } rows[] = {
      {"GL_ARB_fragment_program", true},
      {"GL_A GL_ARB_fragment_program GL_B", true},
      {"GL_A GL_ARB_fragment_program", true},
      {"GL_ARB_fragment_program_shadow", false}, // a longer name is another extension
      {"GL_ARB_fragment_program_shadow GL_ARB_fragment_programs", false},
      {"XGL_ARB_fragment_program", false},
      {"", false},
      {nullptr, false},
  };
  for (const auto& r : rows)
    EXPECT_EQ(has_extension(r.text, "GL_ARB_fragment_program"), r.found) << (r.text ? r.text : "(null)");
}

// The framebuffer probe needs both the extension's name and every one of its fourteen entry
// points, and it caches its answer.
TEST(graphics_probe, frame_buffers_need_the_extension_named_and_all_fourteen_entry_points) {
  s_test::s_log_capture log;
  {
    // Resolvable entry points prove nothing without the extension's name.
    s_fake_gl_target window;
    // The text names only the program extension, not the framebuffer one.
    window.extension_text = "GL_ARB_fragment_program";
    window.resolve_all(fbo_names);
    s_fbo_probe probe;
    EXPECT_FALSE(probe.answer(&window));
    // Without the name, the probe asks for no entry point at all.
    EXPECT_TRUE(window.asked.empty());
    // The second answer comes from the cache: the extension string is read once and the refusal is
    // logged once.
    EXPECT_FALSE(probe.answer(&window)); // answered once
    EXPECT_EQ(window.extension_reads, 1);
    EXPECT_EQ(log.count(fbo_refusal), 1u);
  }
  // missing equal to the list size is the one case with every entry point resolvable; each other
  // value removes one.
  for (size_t missing = 0; missing <= fbo_names.size(); ++missing) {
    s_fake_gl_target window;
    window.extension_text = "GL_EXT_framebuffer_object GL_ARB_fragment_program";
    window.resolve_all(fbo_names);
    if (missing < fbo_names.size())
      window.procs.erase(fbo_names[missing]);
    s_fbo_probe probe;
    EXPECT_EQ(probe.answer(&window), missing == fbo_names.size()) << "without " << missing;
    // All fourteen are asked for, in list order, even after one fails.
    EXPECT_THAT(window.asked, ElementsAreArray(fbo_names)); // all, in order
  }
  // One refusal from the first block plus one per failing iteration: 1 + 14; the successful
  // iteration logs nothing.
  EXPECT_EQ(log.count(fbo_refusal), 1u + fbo_names.size());
  s_fbo_probe no_window;
  EXPECT_FALSE(no_window.answer(nullptr));
}

TEST(graphics_probe, frame_buffer_probe_repeats_after_reset_and_refuse_touches_nothing) {
  s_test::s_log_capture log;
  s_fake_gl_target window;
  window.extension_text = "GL_EXT_framebuffer_object";
  s_fbo_probe probe;
  // The name is present but nothing resolves yet, and this false is cached.
  EXPECT_FALSE(probe.answer(&window)); // no entry points yet
  window.resolve_all(fbo_names);
  // Still false although the entry points now resolve, because the earlier answer stands.
  EXPECT_FALSE(probe.answer(&window));
  // reset clears the cached answer, so the next question probes again.
  probe.reset();
  EXPECT_TRUE(probe.answer(&window));
  EXPECT_NE(probe.api().bind_framebuffer, nullptr);

  const int reads = window.extension_reads;
  // refuse forces false without reading the window's extensions again.
  probe.refuse();
  EXPECT_FALSE(probe.answer(&window));
  EXPECT_EQ(window.extension_reads, reads);
  // A failed probe keeps the entry points, so frame buffers made before can still go.
  probe.reset();
  // A fresh probe that now fails keeps the entry points from the earlier success.
  window.extension_text.clear();
  EXPECT_FALSE(probe.answer(&window));
  EXPECT_NE(probe.api().delete_framebuffers, nullptr);
}

// The fragment-program probe needs its extension's name and all six entry points, asked for in
// order.
TEST(graphics_probe, fragment_programs_need_the_extension_named_and_all_six_entry_points) {
  s_test::s_log_capture log;
  {
    s_fake_gl_target window;
    window.extension_text = "GL_EXT_framebuffer_object";
    window.resolve_all(program_names);
    s_program_probe probe;
    EXPECT_FALSE(probe.answer(&window));
    EXPECT_FALSE(probe.answer(&window));
    EXPECT_TRUE(window.asked.empty());
    EXPECT_EQ(log.count(program_refusal), 1u);
  }
  for (size_t missing = 0; missing <= program_names.size(); ++missing) {
    s_fake_gl_target window;
    window.extension_text = "GL_ARB_fragment_program";
    window.resolve_all(program_names);
    if (missing < program_names.size())
      window.procs.erase(program_names[missing]);
    s_program_probe probe;
    EXPECT_EQ(probe.answer(&window), missing == program_names.size()) << "without " << missing;
    EXPECT_THAT(window.asked, ElementsAreArray(program_names));
  }
  // A missing entry point is not worth a line of its own.
  EXPECT_EQ(log.count(program_refusal), 1u);
  // The whole test logs one line: a missing entry point logs nothing of its own.
  EXPECT_EQ(log.messages().size(), 1u) << log.text();
}

// With frame buffers switched off, neither the support question nor create_frame_buffer reads the
// window or logs anything; switched back on, the next question probes.
TEST(graphics_probe, frame_buffers_switched_off_are_never_probed) {
  s_test::s_log_capture log;
  s_fake_gl_target window; // lacks the extension, so no entry point of it is ever kept
  i_gl_target* const before = gl_target();
  // The fake window becomes the process's window for this test and is swapped back at the end.
  set_gl_target(&window);
  try_use_fbo(false);
  EXPECT_FALSE(is_frame_buffer_supported());
  EXPECT_EQ(create_frame_buffer(), nullptr);
  EXPECT_EQ(window.extension_reads, 0);
  EXPECT_EQ(log.count(fbo_refusal), 0u);
  // Allowed again, the next question probes.
  try_use_fbo(true);
  // The window lacks the extension, so this probe reads once, refuses and logs once.
  EXPECT_FALSE(is_frame_buffer_supported());
  EXPECT_EQ(window.extension_reads, 1);
  EXPECT_EQ(log.count(fbo_refusal), 1u);
  // Restores the previous window and leaves frame buffers allowed for later tests.
  set_gl_target(before);
  try_use_fbo(true);
}
