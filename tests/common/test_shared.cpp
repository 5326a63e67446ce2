// What the two programs share: the help file and the font substitutes.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>

#include "common/fonts/Fonts.h"
#include "common/help/HelpShow.h"
#include "platform/shell/Folders.h"
#include "platform/shell/ShellFakes.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(HelpShow, OpensHelpChmOfTheProgramFolder) {
  shell::RecordingDesktop desktop;
  shell::ScopedInstall<shell::Desktop> installed(desktop);
  HelpShow::ShowHelp();
  ASSERT_EQ(desktop.files.size(), 1u);
  EXPECT_EQ(desktop.files[0], shell::ProgramFolder() + "/Help.chm");
  EXPECT_TRUE(desktop.urls.empty());
}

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
