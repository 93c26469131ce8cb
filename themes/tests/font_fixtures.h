#pragma once

namespace s_core::s_test {

// A digit font described as the themes describe theirs: 12 characters, some
// taking their spacing from the character before, rectangles with blanks.
inline constexpr char digit_font_xml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<!-- digits of a large readout -->
<font img="sns_font_72" cnt="12" ascent="70" descent="0" leading="3">
  <char code="45" r="0,0,20,70" w="22" _o="1" o_="2"/>
  <char code="46" r="20, 0, 32, 70" w="14"/>
  <char code='48' r='32,0,72,70' w='42' _o='0'/>
  <char code="49" r="72,0,100,70" w="30"/>
  <char code="50" r="100,0,140,70" w="42"/>
  <char code="51" r="140,0,180,70"/>
  <char code="52" r="180,0,224,70" w="46"/>
  <char code="53" r="224,0,264,70" w="42"/>
  <char code="54" r="264,0,304,70"/>
  <char code="55" r="304,0,344,70"/>
  <char code="56" r="344,0,384,70"/>
  <char code="57" r="384,0,424,68" w="42" o_="0"/>
</font>
)";

} // namespace s_core::s_test
