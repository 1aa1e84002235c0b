// The recent-files list and its values in the settings store.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/settings/registry_center.h"
#include "workspace/main/recent_files.h"

TEST(RecentFiles, NewestFirstNineAtMostNoDuplicates) {
  TRecentFiles r;
  // Ten names are one more than the list holds, so the oldest, /d/1.vrx, drops off the end.
  for (int i = 1; i <= 10; ++i) r.Add(QStringLiteral("/d/%1.vrx").arg(i));
  ASSERT_EQ(r.Count(), 9);
  EXPECT_EQ(r.Items().first(), "/d/10.vrx");
  EXPECT_EQ(r.Items().last(), "/d/2.vrx");
  r.Add("/d/5.vrx");  // moves to the top, nothing falls off
  EXPECT_EQ(r.Count(), 9);
  EXPECT_EQ(r.Items().first(), "/d/5.vrx");
  EXPECT_EQ(r.Items().count("/d/5.vrx"), 1);
  // The first call takes the list from 9 to 8; the second finds nothing and reports false.
  EXPECT_TRUE(r.Remove("/d/5.vrx"));
  EXPECT_FALSE(r.Remove("/d/5.vrx"));
  // An empty name is ignored, so the count stays at 8.
  r.Add(QString());
  EXPECT_EQ(r.Count(), 8);
}

TEST(RecentFiles, StoredAsNumberedValuesAndShortenedLists) {
  QTemporaryDir dir;
  const QString file = dir.filePath("registry.json");
  TRegistryCenter rc(file);
  settings::SetupProgramSettings(rc);
  TRecentFiles r;
  for (int i = 1; i <= 9; ++i) r.Add(QStringLiteral("/d/%1.vrx").arg(i));
  r.Save(rc);
  // The numbers start at 1 with the newest file, so the last one added is MRU1.
  EXPECT_EQ(rc.ReadString("\\MRU", "MRU1"), QStringLiteral("/d/9.vrx"));
  EXPECT_EQ(rc.ReadString("\\MRU", "MRU9"), QStringLiteral("/d/1.vrx"));
  TRecentFiles shorter;
  shorter.Add("/only.vrx");
  shorter.Save(rc);
  EXPECT_FALSE(rc.ReadString("\\MRU", "MRU2").has_value()) << "the values beyond the list go";
  // Empty values are skipped in the order of their numbers.
  rc.WriteString("\\MRU", "MRU2", QString());
  rc.WriteString("\\MRU", "MRU3", "/three.vrx");
  // Written out first, because the second registry center reads the same file.
  rc.Flush();
  TRegistryCenter again(file);
  settings::SetupProgramSettings(again);
  TRecentFiles loaded;
  loaded.Load(again);
  EXPECT_EQ(loaded.Items(), (QStringList{"/only.vrx", "/three.vrx"}));
}
