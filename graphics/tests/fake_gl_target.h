/*
 * A GL target test double that makes no GL calls. Each set-up call succeeds unless fail_at names
 * its step, in which case it writes `error` through the out-parameter and returns false. Text
 * queries answer from the public strings. extensions() counts its reads, get_proc_address records
 * each name in `asked` and answers from `procs`, and close() counts its calls. Tests set the
 * public fields before handing the target over.
 */
#pragma once
#include <map>
#include <string>
#include <vector>

#include "shared/i_gl_target.h"

namespace s_core::s_test {

// A window that makes no GL call: it fails at a chosen set-up step, answers
// chosen GL texts and entry points, and counts what it was asked.
class s_fake_gl_target final : public s_graph::i_gl_target {
public:
  // Each step but none names one set-up call that fail_at can make fail; none lets all of them
  // pass.
  enum e_step { none, drawable, choose, set, context, thread_context, current, describe };

  e_step fail_at = none;
  uint32_t error = 0x3003;
  std::string vendor_text = "Mesa";
  std::string version_text = "4.5 (Compatibility Profile) Mesa";
  std::string renderer_text = "fake";
  std::string extension_text;
  std::map<std::string, void*> procs;

  int closed = 0;
  int extension_reads = 0;
  std::vector<std::string> asked; // get_proc_address names in order

  bool open_drawable(uint32_t* e) override { return step(drawable, e); }
  bool choose_format(uint32_t* e) override { return step(choose, e); }
  bool set_format(uint32_t* e) override { return step(set, e); }
  bool create_context(uint32_t* e) override { return step(context, e); }
  bool create_thread_context(uint32_t* e) override { return step(thread_context, e); }
  bool make_current(uint32_t* e) override { return step(current, e); }
  bool describe_format(uint32_t* e) override { return step(describe, e); }
  bool make_thread_context_current() override { return true; }
  void release_thread_context() override {}
  bool swap_buffers() override { return true; }
  bool can_present_region() override { return false; }
  bool present_region(int, int, int, int) override { return false; }
  void close() override { ++closed; }
  void* get_proc_address(const char* name) override {
    asked.push_back(name);
    const auto found = procs.find(name);
    // A name never put in procs answers null, so the caller sees that entry point as absent.
    return found == procs.end() ? nullptr : found->second;
  }
  const char* vendor() override { return vendor_text.c_str(); }
  const char* version() override { return version_text.c_str(); }
  const char* renderer() override { return renderer_text.c_str(); }
  const char* extensions() override {
    ++extension_reads;
    return extension_text.c_str();
  }

  // Answers every name with a distinct non-null pointer.
  void resolve_all(const std::vector<std::string>& names) {
    for (const auto& name : names)
      procs[name] = &procs;
  }

private:
  bool step(e_step which, uint32_t* e) {
    // Only the step equal to fail_at fails, and it writes through e without a null check.
    if (fail_at != which)
      return true;
    *e = error;
    return false;
  }
};

} // namespace s_core::s_test
