/*
 * Checks that one settings file serves both the machine's configuration and the program's own
 * settings. The first test writes a file with both sections, loads a PlatformConfig from it and
 * builds the real Services on that config, so reads, writes and path mapping run against the same
 * file. The second starts from a file that does not exist and checks the defaults.
 */
#include "platform/services.h"

#include <gtest/gtest.h>

#include <fstream>

#include "testsupport/files.h"

namespace dravik::platform {
namespace {

TEST(PlatformConfig, TheMachineSectionMapsDrivesAndProgramsAndRealServicesUseIt) {
  testsupport::TempDir dir;
  const auto file = dir / "Ruzedore.ini";
  {
    std::ofstream out(file);
    out << "[平台]\ndrives=" << (dir / "drives").string() << "\ndrive.d=" << (dir / "报告").string()
        << "\nviewer=gedit %f\nworkbook=E:\\表.xlsx\n\n[参数设定]\nFilepath=E:\\\n";
  }
  const PlatformConfig config = PlatformConfig::FromFile(file);
  EXPECT_EQ(config.drivesRoot, dir / "drives");
  ASSERT_EQ(config.drives.count('D'), 1u);
  EXPECT_EQ(config.drives.at('D'), dir / "报告");
  EXPECT_EQ(config.viewer, "gedit %f");
  EXPECT_EQ(config.browser, "");
  EXPECT_EQ(config.workbook, "E:\\表.xlsx");

  Services real = Services::Real(config);
  EXPECT_EQ(real.settings->Read("FILEPATH"), "E:\\");
  // The lower-case "d" finds the drive.d entry, which is held under 'D'. C has no entry of its
  // own, so the next path falls under drivesRoot in a folder named after the letter.
  EXPECT_EQ(real.paths->ToNative("d:\\watch.txt"), dir / "报告" / "watch.txt");
  EXPECT_EQ(real.paths->ToNative("C:\\x"), dir / "drives" / "C" / "x");
  // The settings go to the program's section and leave the machine's alone.
  real.settings->Write("QiTa3", "114.30");
  EXPECT_EQ(PlatformConfig::FromFile(file).viewer, "gedit %f");
  EXPECT_EQ(IniSettingsStore(file).Read("qita3"), "114.30");
}

TEST(PlatformConfig, DefaultsLiveUnderTheHomeFolder) {
  testsupport::TempDir dir;
  const PlatformConfig config = PlatformConfig::FromFile(dir / "none.ini");
  EXPECT_EQ(config.drivesRoot.filename(), "Dravik");
  EXPECT_EQ(config.workbook, "D:\\Dravik表格.xlsx");
  ::setenv("DRAVIK_CONFIG_DIR", dir.path().c_str(), 1);
  // The variable names the folder itself, so no application folder comes between it and the file
  // name.
  EXPECT_EQ(DefaultSettingsFile(), dir / "Ruzedore.ini");
  ::unsetenv("DRAVIK_CONFIG_DIR");
}

}  // namespace
}  // namespace dravik::platform
