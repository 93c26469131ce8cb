#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "devices/nmea/s_nmea_sentence.h"

using s_core::s_nmea::s_nmea_sentence;

namespace {

// Printable field text of the kind sensors send: digits, letters, sign, point.
rc::Gen<std::string> field_text() {
  return rc::gen::container<std::string>(
      rc::gen::element('0', '1', '5', '9', 'A', 'N', 'W', 'T', 'M', '.', '-'));
}

unsigned char xor_of(const std::string& body) {
  unsigned char sum = 0;
  for (char c : body)
    sum ^= static_cast<unsigned char>(c);
  return sum;
}

} // namespace

// For every sentence and every stated sum, the sentence is taken exactly when
// the sum is the XOR of its bytes: a sum wrong in either digit, or in both, is
// a wrong sum.
RC_GTEST_PROP(checksum_property, a_sentence_is_valid_exactly_when_both_digits_of_its_sum_hold, ()) {
  const auto formatter = *rc::gen::container<std::string>(3, rc::gen::inRange<char>('A', 'Z' + 1));
  const auto fields = *rc::gen::resize(12, rc::gen::container<std::vector<std::string>>(field_text()));
  const bool lower_case = *rc::gen::arbitrary<bool>();
  std::string body = "GP" + formatter;
  for (const auto& f : fields)
    body += "," + f;
  const unsigned char right = xor_of(body);
  const unsigned char stated = *rc::gen::oneOf(rc::gen::just(right), rc::gen::arbitrary<unsigned char>(),
                                               rc::gen::just(static_cast<unsigned char>(right ^ 0x10)),
                                               rc::gen::just(static_cast<unsigned char>(right ^ 0x01)));
  char sum[3];
  std::snprintf(sum, sizeof sum, lower_case ? "%02x" : "%02X", stated);
  const std::string text = "$" + body + "*" + sum + "\r\n";

  s_nmea_sentence s;
  RC_ASSERT(s.parse_header(text.data(), static_cast<unsigned>(text.size())));
  bool valid = false;
  s.parse_fields(text.data(), static_cast<unsigned>(text.size()), valid);
  RC_ASSERT(valid == (stated == right));
  RC_ASSERT(s.computed_checksum() == right);
  if (!valid)
    RC_ASSERT(s.fault() == s_nmea_sentence::fault_checksum);
}
