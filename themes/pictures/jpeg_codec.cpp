#include "themes/pictures/jpeg_codec.h"

// clang-format off
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <new>

#include "shared/s_logger.h"

namespace s_core::s_resources {
namespace {
using namespace s_logger;

// libjpeg's error manager with the place a fatal error returns to. libjpeg
// hands the manager's address back, so it comes first.
struct s_jpeg_error {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void log_message(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  log_f(L"JPEG: %S", L"", 0, WARNING, text);
}

// Only C frames of libjpeg lie between here and the setjmp, so the jump
// skips no destructor.
[[noreturn]] void end_coding(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<s_jpeg_error*>(cinfo->err)->jump, 1);
}

[[noreturn]] void fatal_error(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  end_coding(cinfo);
}

// libjpeg's standard manager, its messages logged and its fatal errors
// returning to the setjmp of `error`.
jpeg_error_mgr* error_manager(s_jpeg_error& error) {
  jpeg_std_error(&error.mgr);
  error.mgr.error_exit = fatal_error;
  error.mgr.output_message = log_message;
  return &error.mgr;
}

struct s_scan_guard {
  jpeg_progress_mgr mgr;
  int max_scans = 0;
};

void count_scans(j_common_ptr cinfo) {
  // Installed on decompressors only.
  const auto* guard = reinterpret_cast<const s_scan_guard*>(cinfo->progress);
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > guard->max_scans) {
    log_f(L"JPEG: more than %d scans", L"", 0, WARNING, guard->max_scans);
    end_coding(cinfo);
  }
}

// Compressed bytes go to a vector that grows a piece at a time.
struct s_vector_destination {
  jpeg_destination_mgr mgr;
  std::vector<uint8_t>* out = nullptr;
};

constexpr size_t destination_piece = 16384;

void grow_destination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<s_vector_destination*>(cinfo->dest);
  const size_t used = dest->out->size();
  bool grown = true;
  try {
    dest->out->resize(used + destination_piece);
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  if (!grown)
    ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
  dest->mgr.next_output_byte = dest->out->data() + used;
  dest->mgr.free_in_buffer = destination_piece;
}

void start_destination(j_compress_ptr cinfo) {
  grow_destination(cinfo);
}

boolean empty_destination(j_compress_ptr cinfo) {
  // libjpeg calls this with the whole piece filled.
  cinfo->dest->free_in_buffer = 0;
  grow_destination(cinfo);
  return TRUE;
}

void finish_destination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<s_vector_destination*>(cinfo->dest);
  dest->out->resize(dest->out->size() - dest->mgr.free_in_buffer);
}

} // namespace

bool decode_jpeg(const uint8_t* data, size_t size, s_jpeg_image& image, const s_jpeg_limits& limits,
                 int reach_width, int reach_height) {
  image = {};
  if (!data || size == 0)
    return false;
  jpeg_decompress_struct cinfo{};
  s_jpeg_error error{};
  s_scan_guard guard{};
  cinfo.err = error_manager(error);
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&cinfo);
    image = {};
    return false;
  }
  jpeg_create_decompress(&cinfo);
  // Work memory past this needs a backing store, which is an error here.
  cinfo.mem->max_memory_to_use = long(limits.max_bytes);
  guard.mgr.progress_monitor = count_scans;
  guard.max_scans = limits.max_scans;
  cinfo.progress = &guard.mgr;
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);

  // The smallest eighth that still reaches the size asked for: libjpeg
  // scales in its inverse DCT, at a fraction of the work and memory.
  if (reach_width > 0 && reach_height > 0) {
    cinfo.scale_denom = 8;
    for (unsigned eighths = 1; eighths <= 8; ++eighths) {
      cinfo.scale_num = eighths;
      jpeg_calc_output_dimensions(&cinfo);
      if (cinfo.output_width >= unsigned(reach_width) && cinfo.output_height >= unsigned(reach_height))
        break;
    }
  }
  // The header is outside input: check the sizes before anything is allocated.
  jpeg_calc_output_dimensions(&cinfo);
  const size_t row_bytes = size_t(cinfo.output_width) * size_t(cinfo.output_components);
  if (cinfo.image_width > limits.max_side || cinfo.image_height > limits.max_side ||
      row_bytes * size_t(cinfo.output_height) > limits.max_bytes) {
    log_f(L"JPEG: a picture of %u x %u is too large", L"", 0, WARNING, unsigned(cinfo.image_width),
          unsigned(cinfo.image_height));
    end_coding(reinterpret_cast<j_common_ptr>(&cinfo));
  }
  jpeg_start_decompress(&cinfo);
  bool allocated = true;
  try {
    image.rows.resize(row_bytes * size_t(cinfo.output_height));
  } catch (const std::bad_alloc&) {
    allocated = false;
  }
  if (!allocated)
    ERREXIT(&cinfo, JERR_OUT_OF_MEMORY);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = image.rows.data() + row_bytes * cinfo.output_scanline;
    // A memory source never suspends; no line read means no progress.
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
      end_coding(reinterpret_cast<j_common_ptr>(&cinfo));
  }
  image.width = int(cinfo.output_width);
  image.height = int(cinfo.output_height);
  image.bits_per_pixel = 8 * cinfo.num_components;
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

bool encode_jpeg(const uint8_t* rgb, int width, int height, std::vector<uint8_t>& out) {
  out.clear();
  if (!rgb || width < 1 || height < 1 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
    return false;
  jpeg_compress_struct cinfo{};
  s_jpeg_error error{};
  s_vector_destination dest{};
  cinfo.err = error_manager(error);
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&cinfo);
    out.clear();
    return false;
  }
  jpeg_create_compress(&cinfo);
  dest.mgr.init_destination = start_destination;
  dest.mgr.empty_output_buffer = empty_destination;
  dest.mgr.term_destination = finish_destination;
  dest.out = &out;
  cinfo.dest = &dest.mgr;
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // Table 0 the standard luminance table, table 1 the chrominance table, both at half scale.
  jpeg_set_linear_quality(&cinfo, 50, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const size_t row_bytes = size_t(width) * 3;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(rgb + row_bytes * cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

} // namespace s_core::s_resources
