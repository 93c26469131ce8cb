// Reads every packet type from arbitrary bytes, as record files and sharing
// peers deliver them. The first two bytes choose the type (and the channel
// of an echo type); the rest is the archive form. Whatever was read must
// measure and write consistently and survive a second round unchanged.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "shared/fourcc.h"
#include "shared/i_packet.h"

using namespace s_core;
using namespace s_core::s_proto;

namespace {

const uint32_t types[] = {
    fourcc("POS1"), fourcc("DAT1"), fourcc("TME1"),  fourcc("SPD1"),  fourcc("HDG1"),
    fourcc("TPW1"), fourcc("DPH1"), fourcc("TDS1"),  fourcc("TFI1"),  fourcc("NMA1"),
    fourcc("MES1"), fourcc("CFS1"), fourcc("SC1\0"), fourcc("TC1\0"), fourcc("SSN1"),
    fourcc("SCN1"), fourcc("SIS1"), fourcc("SSR1"),  fourcc("SSS1"),  fourcc("RSP1"),
};

std::vector<uint8_t> write_form(i_packet* p) {
  s_archive m{nullptr, 0, 0, archive_measure};
  p->serialize(&m, p->get_type());
  std::vector<uint8_t> out(m.limit);
  s_archive w{out.data(), 0, m.limit, archive_write};
  p->serialize(&w, p->get_type());
  if (w.pos != m.limit)
    std::abort();
  return out;
}

i_packet* read_form(uint32_t type, const uint8_t* data, size_t size, uint32_t* pos) {
  i_packet* p = create_packet(type, 0, nullptr, 0);
  if (!p)
    std::abort();
  s_archive r{const_cast<uint8_t*>(data), 0, uint32_t(size), archive_read};
  p->serialize(&r, type);
  if (r.pos > size)
    std::abort();
  *pos = r.pos;
  return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > UINT32_MAX)
    return 0;
  uint32_t type = types[data[0] % (sizeof types / sizeof types[0])];
  if ((type & 0xFF) == 0)
    type |= data[1];
  uint32_t pos = 0;
  i_packet* first = read_form(type, data + 2, size - 2, &pos);
  const std::vector<uint8_t> form = write_form(first);
  first->release();

  i_packet* second = read_form(type, form.data(), form.size(), &pos);
  if (pos != form.size() || write_form(second) != form)
    std::abort();
  second->release();
  return 0;
}
