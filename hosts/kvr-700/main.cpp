// The display program.
#include "hosts/kvr-700/s_kvr700_app.h"

int main(int argc, char** argv) {
  return s_core::s_kvr700::run_display_program(argc, argv);
}
