#include <gtest/gtest.h>

#include "profile/password_verifier.h"

using namespace s_core;

TEST(password_verifier, fields_for_a_password) {
  std::wstring field = L"stale";
  ASSERT_TRUE(make_password_field(L"", field));
  EXPECT_EQ(field, L"");
  ASSERT_TRUE(make_password_field(L"Пароль \U0001F41F", field));
  EXPECT_EQ(field.rfind(L"$pbkdf2-sha256$", 0), 0u);
  EXPECT_EQ(field.find(L"Пароль"), std::wstring::npos);
  EXPECT_TRUE(password_matches(L"Пароль \U0001F41F", field));
  EXPECT_FALSE(password_matches(L"пароль \U0001F41F", field));
  EXPECT_FALSE(password_matches(L"", field));
  EXPECT_TRUE(password_matches(L"anything", L""));
}

TEST(password_verifier, text_that_is_not_a_verifier_is_an_old_clear_password) {
  std::wstring good;
  ASSERT_TRUE(make_password_field(L"pw", good));
  const size_t salt_at = good.find(L'$', 15) + 1;
  const std::wstring broken[] = {
      L"$pbkdf2-sha256$",
      L"$pbkdf2-sha256$0$" + good.substr(salt_at),           // no work at all
      L"$pbkdf2-sha256$4294967295$" + good.substr(salt_at),  // far too much work
      L"$pbkdf2-sha256$99999999999$" + good.substr(salt_at), // overflows
      L"$pbkdf2-sha256$310000$" + good.substr(salt_at + 2),  // short salt
      good.substr(0, good.size() - 1),                       // short digest
      good.substr(0, good.size() - 1) + L"G",                // not hex
      L"$PBKDF2-SHA256$310000$" + good.substr(salt_at),      // another marker
  };
  for (const auto& field : broken) {
    SCOPED_TRACE(std::string(field.begin(), field.end()));
    EXPECT_FALSE(password_matches(L"pw", field));
    EXPECT_TRUE(password_matches(field, field));
  }
  EXPECT_TRUE(password_matches(L"plain", L"plain"));
  EXPECT_TRUE(password_matches(L"plain", L"plain", 1));
  EXPECT_FALSE(password_matches(L"plain", L"Plain"));
  EXPECT_FALSE(password_matches(L"plai", L"plain"));
}

TEST(password_verifier, a_field_may_ask_for_at_most_twice_the_work) {
  // Small factors keep the test quick; the rule is the same at the real one.
  std::wstring field;
  ASSERT_TRUE(make_password_field(L"pw", field, 2001));
  EXPECT_EQ(field.rfind(L"$pbkdf2-sha256$2001$", 0), 0u);
  EXPECT_TRUE(password_matches(L"pw", field, 1001));
  EXPECT_TRUE(password_matches(L"pw", field, 5000)); // less work than ours is still taken
  // Past the bound the field is no verifier: only its text itself matches.
  EXPECT_FALSE(password_matches(L"pw", field, 1000));
  EXPECT_TRUE(password_matches(field, field, 1000));
}
