#include "graphics/palette_program.h"

namespace s_core::s_graph {

// k holds the constants: an instruction may read only one parameter.
const char palette_program_text[] = "!!ARBfp1.0\n"
                                    "PARAM k = { 2.0, -1.0, 1.0, -0.5 };\n"
                                    "TEMP TexSrcColor;\n"
                                    "TEMP TexSrcColor1;\n"
                                    "TEMP Tmp;\n"
                                    "TEX TexSrcColor, fragment.texcoord[0], texture[0], 2D;\n"
                                    // lower half: (r, 1 - clamp(2 g E))
                                    "MUL Tmp, TexSrcColor.y, program.env[0].y;\n"
                                    "ADD_SAT Tmp, Tmp, Tmp;\n"
                                    "SUB Tmp.y, k.z, Tmp.y;\n"
                                    "MOV Tmp.x, TexSrcColor.x;\n"
                                    // upper half: (1, 2 g - 1)
                                    "MAD TexSrcColor1, TexSrcColor.y, k.x, k.y;\n"
                                    "MOV TexSrcColor1.x, k.z;\n"
                                    // g - 0.5 < 0 picks the lower half
                                    "ADD TexSrcColor.z, TexSrcColor.y, k.w;\n"
                                    "CMP Tmp, TexSrcColor.z, Tmp, TexSrcColor1;\n"
                                    "TEX result.color, Tmp, texture[1], 2D;\n"
                                    "END\n";

} // namespace s_core::s_graph
