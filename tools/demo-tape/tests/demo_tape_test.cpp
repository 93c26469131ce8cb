// The demo's tape, read back by the tape player's reader: every ping a frame
// of both hull sounder channels with the ship's fix and the water
// temperature, a two-channel sounder's configuration, and the same tape for
// the same request.
#include <gtest/gtest.h>

#include <filesystem>

#include "devices/archdeck/reader/s_ktrb_file.h"
#include "devices/recorder/format/s_io_file.h"
#include "tools/demo-tape/demo_tape.h"
#include "tools/sim/demo_clock.h"

using namespace s_core;
using namespace s_core::s_sim;

TEST(demo_tape, the_tape_reader_reads_every_frame_of_it) {
  s_tape_request request;
  request.seconds = 4;
  request.start = demo_morning();
  EXPECT_EQ(demo_tape_name(request.start), "1206-0530-00.ech");
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "demo-tape-test.ech";
  s_test::write_tape_file(file, demo_tape(request));
  EXPECT_EQ(s_test::write_tape(demo_tape(request)), s_test::write_tape(demo_tape(request)));

  s_recorder::s_io_file io;
  ASSERT_TRUE(io.open_read(file.wstring()));
  s_ktrb_file reader;
  s_result result;
  ASSERT_TRUE(reader.open(io, result));
  EXPECT_EQ(reader.start_text(), L"05:30:00");
  EXPECT_EQ(reader.duration_text(), L"00:00");
  reader.scan(result);
  EXPECT_EQ(result.code, 0u);
  ASSERT_EQ(reader.frame_count(), 20u);
  s_data::s_cfg_sounder_struct config;
  ASSERT_EQ(reader.build_configuration(&config, 1), 1u);
  EXPECT_NE(config.lf_channel_kind, 0u);
  EXPECT_NE(config.hf_channel_kind, 0u);
  EXPECT_EQ(config.trawl_type, 0u);
  for (size_t i = 0; i < reader.frame_count(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(reader.read_frame());
    s_frame_payloads p;
    reader.decode(p);
    ASSERT_EQ(p.sounder_lines.count, 2u);
    for (size_t c = 0; c < 2; ++c) {
      const s_data::s_sounder_struct& line = p.sounder_lines.items[c];
      EXPECT_EQ(line.channel, c);
      EXPECT_EQ(line.samples.count, 5000u);
      // The bottom (35 to 70 m) is there: a strong echo in the line.
      uint16_t strongest = 0;
      for (uint32_t s = 0; s < line.samples.count; ++s)
        strongest = std::max(strongest, line.samples.data[s]);
      EXPECT_GT(strongest, 400);
    }
    EXPECT_TRUE(p.has_position);
    EXPECT_GT(p.position.latitude, 60.0);
    EXPECT_EQ(p.own_temperatures.count, 1u);
    EXPECT_EQ(p.trawl_lines.count, 0u);
    reader.next_frame();
  }
  io.close();
  std::filesystem::remove(file);
}
