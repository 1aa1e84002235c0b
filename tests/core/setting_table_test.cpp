// The typed accessors of the settings: every read answers the table's default while nothing is
// stored, wherever it reads from, and a value set through an accessor is the one stored.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/common/globals.h"
#include "core/document/label_host.h"
#include "core/settings/registry_center.h"
#include "tests/core/fake_host.h"

namespace {

// Installs a settings store (nullptr: none) while it lives.
class ScopedStore {
 public:
  explicit ScopedStore(TRegistryCenter* store) : previous_(SetSettings(store)) {}
  ~ScopedStore() { SetSettings(previous_); }
  ScopedStore(const ScopedStore&) = delete;
  ScopedStore& operator=(const ScopedStore&) = delete;

 private:
  TRegistryCenter* previous_;
};

// The program's settings on an empty store file, every value loaded.
struct EmptyStore {
  QTemporaryDir dir;
  TRegistryCenter center{dir.filePath(QStringLiteral("registry.json"))};
  EmptyStore() {
    settings::SetupProgramSettings(center);
    center.LoadValues();
  }
};

template <class S>
constexpr bool ReadByTheModel = S::kType == settings::TSettingType::Int ||
                                S::kType == settings::TSettingType::Flag ||
                                S::kType == settings::TSettingType::Bool;

// Every way of reading S with nothing stored; the failures name the setting and the way.
template <class S>
void ExpectEveryReadGivesTheDefault(EmptyStore& empty) {
  SCOPED_TRACE(S::kName);
  const typename S::Value expected = S::Default();
  // The store's own default, which is what it writes when nothing was ever set.
  const TKeyValue* item = empty.center.Values().FindValue(QLatin1String(S::kName));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Index(), static_cast<int>(S::kId));
  const settings::TSettingRow& row = settings::Row(S::kId);
  EXPECT_EQ(item->DefaultValue(), row.storedDefault);
  EXPECT_EQ(item->SubKey(), row.folder);

  EXPECT_EQ(settings::Get<S>(empty.center.Values()), expected) << "from the empty store";
  EXPECT_EQ(settings::Get<S>(static_cast<const TRegistryCenter*>(nullptr)), expected)
      << "without a store";
  const TKeyValues noTable;
  EXPECT_EQ(settings::Get<S>(noTable), expected) << "from a table without the setting";
  if constexpr (ReadByTheModel<S>) {
    {
      const ScopedStore none(nullptr);
      EXPECT_EQ(settings::Get<S>(LabelHost()), expected) << "through the host without a store";
      const FakeHost fake;  // a test's host that sets nothing
      EXPECT_EQ(settings::Get<S>(LabelHost()), expected) << "through a test's host";
    }
    const ScopedStore installed(&empty.center);
    EXPECT_EQ(settings::Get<S>(LabelHost()), expected) << "through the host from the empty store";
  }
}

TEST(SettingTable, EveryReadAnswersTheTablesDefaultWhileNothingIsStored) {
  EmptyStore empty;
  ASSERT_EQ(empty.center.Values().Count(), static_cast<int>(settings::SettingRows().size()));
#define QUILLORA_CHECK_SETTING(name, type, value, folder) \
  ExpectEveryReadGivesTheDefault<settings::name>(empty);
  QUILLORA_SETTINGS(QUILLORA_CHECK_SETTING)
#undef QUILLORA_CHECK_SETTING
}

// One setting of each type, set through its accessor, saved and read back by a new store; a
// flag set on is stored as a check box stores it (-1), a Boolean as 1.
TEST(SettingTable, AValueSetThroughItsAccessorIsStoredAndReadBack) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("registry.json"));
  {
    TRegistryCenter center(file);
    settings::SetupProgramSettings(center);
    center.LoadValues();
    settings::Set<settings::GridSize>(&center, 35);
    settings::Set<settings::UseProxy>(&center, true);
    settings::Set<settings::SnapToGrid>(center.Values(), true);
    settings::Set<settings::LastAutoCheck>(center.Values(), 45123.5);
    settings::Set<settings::Style>(center.Values(), QStringLiteral("Office2003"));
    center.SaveValues();
  }
  TRegistryCenter center(file);
  settings::SetupProgramSettings(center);
  center.LoadValues();
  const TKeyValues& v = center.Values();
  EXPECT_EQ(settings::Get<settings::GridSize>(v), 35);
  EXPECT_TRUE(settings::Get<settings::UseProxy>(v));
  EXPECT_TRUE(settings::Get<settings::SnapToGrid>(v));
  const auto stored = [&center](settings::TSettingId id) {
    const settings::TSettingRow& row = settings::Row(id);
    return center.Store().ReadDWord(center.KeyPath(row.folder), QLatin1String(row.name));
  };
  EXPECT_EQ(stored(settings::UseProxy::kId), 0xFFFFFFFFu);
  EXPECT_EQ(stored(settings::SnapToGrid::kId), 1u);
  EXPECT_EQ(settings::Get<settings::LastAutoCheck>(v), 45123.5);
  EXPECT_EQ(settings::Get<settings::Style>(v), QStringLiteral("Office2003"));
  // Without a store a write goes nowhere and a read gives the default.
  settings::Set<settings::GridSize>(static_cast<TRegistryCenter*>(nullptr), 50);
  EXPECT_EQ(settings::Get<settings::GridSize>(static_cast<const TRegistryCenter*>(nullptr)), 20);
}

// A table not made by SetupProgramSettings holds its settings in another order: each accessor
// still finds its own setting by name, never the one that sits at its row number.
TEST(SettingTable, AccessorsFindTheirSettingInATableOfAnotherOrder) {
  TKeyValues v;
  v.Add(QStringLiteral("GridSize"), 40);                       // row 0 is "XPMenus"
  v.Add(QStringLiteral("XPMenus"), 0);
  v.Add(QStringLiteral("Server"), QStringLiteral("cddb.example.test"));
  EXPECT_EQ(settings::Get<settings::GridSize>(v), 40);
  EXPECT_FALSE(settings::Get<settings::XPMenus>(v));
  EXPECT_EQ(settings::Get<settings::Server>(v), QStringLiteral("cddb.example.test"));
  EXPECT_EQ(settings::Get<settings::MaxUndoLevel>(v), 30);  // not in the table: its default
  settings::Set<settings::XPMenus>(v, true);
  EXPECT_EQ(v.GetInt(QStringLiteral("GridSize")), 40);
  EXPECT_TRUE(v.GetFlag(QStringLiteral("XPMenus")));
}

}  // namespace
