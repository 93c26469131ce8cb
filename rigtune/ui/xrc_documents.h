#pragma once

namespace s_core::s_rigtune {

// The dialog resources, built into the program from rigtune/ui/xrc/.
struct s_xrc_document {
  const char* name;
  const char* text;
};
extern const s_xrc_document xrc_documents[];
extern const unsigned xrc_document_count;

} // namespace s_core::s_rigtune
