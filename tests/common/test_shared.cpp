// What the two programs share: the font substitutes (the help file: test_help.cpp).
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>

#include "common/fonts/Fonts.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(Fonts, FontSubstitutesAreMetricCompatible) {
  TestApp();
  installFontSubstitutes();
  EXPECT_EQ(QFontInfo(QFont("Arial")).family(), QStringLiteral("Liberation Sans"));
  EXPECT_EQ(QFontInfo(QFont("Tahoma")).family(), QStringLiteral("Liberation Sans"));
  QFontInfo mono(QFont("Courier New"));
  EXPECT_EQ(mono.family(), QStringLiteral("Liberation Mono"));
  EXPECT_TRUE(mono.fixedPitch());
}

}  // namespace
