/*
 * Exercises the settings center against a JSON store file in a temporary directory, then its value
 * list and conversions without a file. A typical test seeds the file or saves through one center,
 * then loads it through a second one, which stands for the next run of the program; a separate
 * registry::Store looks at the stored types in between. Named settings go through LoadValues,
 * Values() and SaveValues, while raw strings, binary records and the window position go past that
 * list. The default table is shared by the tests of the first start and of the round trip.
 */
#include "core/settings/registry_center.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <signal.h>
#include <sys/resource.h>

namespace {

// Written without a leading backslash, while Key() reports the same key with one; the store's own
// calls are given this form.
const QString kKey = QStringLiteral("SOFTWARE\\Mirefold Software\\Veltrane");

// Collects warnings while it lives.
class WarningCatcher {
 public:
  WarningCatcher() {
    // The message handler is a plain function pointer and cannot capture the object, so it finds
    // the list through a static pointer. Only one catcher may therefore live at a time. Messages
    // that are not warnings are dropped while it is installed, not passed on to the old handler.
    messages_ = &captured;
    old_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
      if (type == QtWarningMsg && messages_) messages_->append(m);
    });
  }
  ~WarningCatcher() {
    // The old handler comes back before the pointer is cleared, so a later message no longer
    // reaches the list of a destroyed object.
    qInstallMessageHandler(old_);
    messages_ = nullptr;
  }
  QStringList captured;

 private:
  static inline QStringList* messages_ = nullptr;
  QtMessageHandler old_;
};

// A file that cannot be opened reads the same as an empty one, so a test that compares contents
// must first make sure they are not empty.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The eight little-endian bytes in which a floating-point setting is stored: 1.5 gives six zero
// bytes, then F8 3F.
QByteArray DoubleBytes(double d) {
  QByteArray b(8, '\0');
  qToLittleEndian<double>(d, b.data());
  return b;
}

// The type of the value counts as much as the value itself: 1 and true, or 0 and 0.0, describe
// settings that are stored differently.
struct Expected {
  const char* name;
  const char* subKey;
  QVariant value;
};

// The program's settings with their sub-keys and defaults, in table order.
const std::vector<Expected>& ProgramDefaults() {
  // The position of a row is part of the expectation, as row i is compared with item i of the
  // center. A new setting has to be inserted here at the same place, and the count of 64 in the
  // test of unknown names has to follow.
  static const std::vector<Expected> table = {
      {"XPMenus", "", 1},
      {"BackColor", "", 15258821},
      {"DefaultZoom", "", 100},
      {"MaxUndoLevel", "", 30},
      {"ClearUndoAfterSave", "", 1},
      {"CDDrive", "", QString()},
      {"SpineDirLeft", "", 1},
      {"SpineDirRight", "", 0},
      {"SpineDirDVD", "", 1},
      {"PrintCutLine", "Print", 0},
      {"PrintFoldLine", "Print", 1},
      {"PrintDiskLabel", "Print", 0},
      {"Units", "Print", 0},
      {"Enabled", "CDDB", 1},
      {"Server", "CDDB", QString("gnudb.gnudb.org")},
      {"TitleOnSpine", "CDDB", 1},
      {"Numerate", "CDDB", 0},
      {"UseProxy", "CDDB", 0},
      {"ProxyServer", "CDDB", QString()},
      {"ProxyPort", "CDDB", 8080},
      {"ShowTipOfTheDay", "", false},
      {"NextTipIndex", "", 0},
      {"DefaultLargePictureAction", "", 1},
      {"ConfigWizard", "", false},
      {"ShowSimplePrint", "", false},
      {"LastPrintLayout", "", QString()},
      {"MeasUnit", "Display", 0},
      {"Style", "Display", QString("Vista")},
      {"XPStyle", "Display", true},
      {"DefaultDPI", "", 300},
      {"LastLockRatio", "", true},
      {"SnapToGrid", "", false},
      {"GridSize", "", 20},
      {"GridDots", "", true},
      {"FirstStart", "", true},
      {"AutoCheck", "CheckUpdates", false},
      {"LastAutoCheck", "CheckUpdates", 0.0},
      {"ToolboxStates", "", 31},
      {"PicDlgLeft", "WindowPos", 0},
      {"PicDlgTop", "WindowPos", 0},
      {"PicDlgWidth", "WindowPos", 0},
      {"PicDlgHeight", "WindowPos", 0},
      {"TextDlgLeft", "WindowPos", 0},
      {"TextDlgTop", "WindowPos", 0},
      {"TextDlgWidth", "WindowPos", 0},
      {"TextDlgHeight", "WindowPos", 0},
      {"PrintPageNumbers", "Print", true},
      {"PrintBothSides", "Print", true},
      {"PrintReverse", "Print", true},
      {"LastImgFilter", "", 0},
      {"ShowSizeWarning", "Print", true},
      {"Language", "", QString()},
      {"FileView", "ImageBrowser", 4},
      {"LastFolder", "ImageBrowser", QString()},
      {"NetHome", "ImageBrowser", QString("https://www.bing.com/images")},
      {"LastTab", "ImageBrowser", 0},
      {"KeepHistory", "ImageBrowser", true},
      {"AllowMoveOutside", "", true},
      {"SnapToEdges", "", true},
      {"LayoutsMoved", "", false},
      {"LastTextColor", "", 0},
      {"ExportBleed", "", true},
      {"TutStart", "Tutorials", true},
      {"TutPrint", "Tutorials", true},
  };
  return table;
}

// Settings with an empty sub-key lie directly in the program's key, so no backslash may be
// appended for them.
QString KeyOf(const Expected& e) {
  return *e.subKey ? kKey + "\\" + e.subKey : kKey;
}

// Gives each test a directory of its own. NewCenter and Seed look at path_ when they are called,
// so a test that runs through several cases points path_ at a new directory before it uses either.
class SettingsTest : public ::testing::Test {
 protected:
  // Must stay declared before path_, whose initializer asks it for the file name.
  QTemporaryDir dir_;
  // The config directory does not exist at first, so the first save also has to create it.
  QString path_ = dir_.filePath("config/registry.json");

  // The center comes back with the settings declared but LoadValues not yet called, so that a test
  // can choose when, or whether, stored values are read.
  std::unique_ptr<TRegistryCenter> NewCenter() {
    auto c = std::make_unique<TRegistryCenter>(path_);
    settings::SetupProgramSettings(*c);
    return c;
  }
  // Writes the given values straight into the store file, as an earlier run would have.
  void Seed(const std::function<void(registry::Store&)>& fill) {
    registry::Store s(path_);
    // The status is ignored because the file normally does not exist yet. If it does, loading
    // first keeps the values that fill does not touch.
    s.Load();
    fill(s);
    ASSERT_TRUE(s.Save());
  }
};

}  // namespace

TEST_F(SettingsTest, FirstStartGivesEveryDefaultAndCreatesTheKeys) {
  auto rc = NewCenter();
  EXPECT_EQ(rc->Key(), QString("\\SOFTWARE\\Mirefold Software\\Veltrane"));
  rc->LoadValues();
  const auto& table = ProgramDefaults();
  // Stops the test on a different count, since the loop below dereferences Items(i) for each row.
  ASSERT_EQ(rc->Values().Count(), static_cast<int>(table.size()));
  for (size_t i = 0; i < table.size(); ++i) {
    const Expected& e = table[i];
    SCOPED_TRACE(e.name);
    const TKeyValue* item = rc->Values().Items(static_cast<int>(i));
    EXPECT_EQ(item->Name(), QString(e.name));  // table order is load and save order
    // An item reports its sub-key with a leading backslash, as \Print, but an empty sub-key stays
    // empty.
    EXPECT_EQ(item->SubKey(), *e.subKey ? "\\" + QString(e.subKey) : QString());
    QVariant v;
    ASSERT_TRUE(rc->Values().GetValue(e.name, v));
    // QVariant compares numbers across types, so 1 equals true; the type has to be compared on its
    // own.
    EXPECT_EQ(v.typeId(), e.value.typeId());
    EXPECT_EQ(v, e.value);
    EXPECT_TRUE(rc->Store().KeyExists(KeyOf(e)));
  }

  // The window position is written at once on a first start.
  TFormPosition pos{10, 20, 800, 600, false};
  // The position already lies on the screen and nothing is stored, so it must come back unchanged.
  // The second store then reads the file to show that the five values were written without a call
  // of SaveValues or Flush.
  rc->LoadFormPosition(pos, {QRect(0, 0, 1920, 1080)});
  EXPECT_EQ(pos, (TFormPosition{10, 20, 800, 600, false}));
  registry::Store onDisc(path_);
  ASSERT_EQ(onDisc.Load(), registry::LoadStatus::Loaded);
  for (const char* name : {"Left", "Top", "Width", "Height", "Maximized"})
    EXPECT_TRUE(onDisc.ReadDWord(kKey + "\\WindowPos", name)) << name;
}

// Every setting is written with the type its default has and reads back as it was set.
TEST_F(SettingsTest, EverySettingRoundTripsThroughTheFile) {
  const auto& table = ProgramDefaults();
  // Gives every setting a value that differs from its default. An integer n becomes 3n + 7, so 20
  // turns into 67 and 0 into 7; no integer maps to itself, and the largest default, 15258821,
  // gives 45776470, which still fits 32 bits.
  auto changed = [](const Expected& e) -> QVariant {
    switch (e.value.typeId()) {
      case QMetaType::Bool: return !e.value.toBool();
      case QMetaType::Int: return e.value.toInt() * 3 + 7;
      case QMetaType::Double: return 46000.123456789012;  // a date and time, to the last bit
      // A letter outside Latin-1, braces and a backslash test the escaping in the file, and the
      // appended name makes values that were swapped between two settings show up.
      default: return QString::fromUtf8("Ђ{\\} ") + e.name;
    }
  };
  {
    auto rc = NewCenter();
    rc->LoadValues();
    for (const Expected& e : table) ASSERT_TRUE(rc->Values().SetValue(e.name, changed(e)));
    rc->SaveValues();
  }
  registry::Store onDisc(path_);
  ASSERT_EQ(onDisc.Load(), registry::LoadStatus::Loaded);
  for (const Expected& e : table) {
    SCOPED_TRACE(e.name);
    const auto stored = onDisc.ReadValue(KeyOf(e), e.name);
    ASSERT_TRUE(stored);
    switch (e.value.typeId()) {
      case QMetaType::Bool:
        EXPECT_EQ(stored->type, registry::ValueType::DWord);
        // A Boolean setting stores true as 1, unlike an integer setting that is given true, which
        // stores -1.
        EXPECT_EQ(stored->dword, changed(e).toBool() ? 1u : 0u);
        break;
      case QMetaType::Int:
        EXPECT_EQ(stored->type, registry::ValueType::DWord);
        break;
      case QMetaType::Double:
        EXPECT_EQ(stored->type, registry::ValueType::Binary);
        EXPECT_EQ(stored->binary.size(), 8);
        break;
      default:
        EXPECT_EQ(stored->type, registry::ValueType::String);
    }
  }
  auto rc = NewCenter();
  rc->LoadValues();
  for (const Expected& e : table) {
    SCOPED_TRACE(e.name);
    const QVariant v = rc->Values().GetValue(e.name);
    EXPECT_EQ(v, changed(e));
    if (e.value.typeId() == QMetaType::Double) {
      const double d = v.toDouble(), want = changed(e).toDouble();
      // Compares the bytes, so that even a change in the last bit is noticed, whatever rule
      // QVariant uses for equal doubles.
      EXPECT_EQ(std::memcmp(&d, &want, sizeof d), 0);
    }
  }
}

// What an earlier run (or a hand edit) left in the store, and what the setting reads.
TEST_F(SettingsTest, StoredValuesOfTheWrongKindReadTheDefault) {
  struct Case {
    const char* what;
    const char* name;
    const char* subKey;
    registry::Value stored;
    QVariant reads;
  };
  auto dword = [](uint32_t d) { registry::Value v; v.type = registry::ValueType::DWord; v.dword = d; return v; };
  auto sz = [](const QString& s) { registry::Value v; v.type = registry::ValueType::String; v.string = s; return v; };
  auto bin = [](const QByteArray& b) { registry::Value v; v.type = registry::ValueType::Binary; v.binary = b; return v; };
  // A stored value counts only if its registry type fits the setting. A DWORD is read as a signed
  // number, so 0xFFFFFFFF gives -1, and for a Boolean anything but 0 is true, so 7 reads true. A
  // string setting takes an empty string as not set. A double needs a binary value of exactly 8
  // bytes holding a finite number: 4 or 9 bytes, a NaN or a DWORD all give 0.0.
  const Case cases[] = {
      {"string where a DWORD is expected", "GridSize", "", sz("42"), 20},
      {"binary where a DWORD is expected", "MaxUndoLevel", "", bin(QByteArray(4, '\x01')), 30},
      {"DWORD holding -1", "ClearUndoAfterSave", "", dword(0xFFFFFFFF), -1},
      {"empty string", "Style", "Display", sz(""), QString("Vista")},
      {"DWORD where a string is expected", "Style", "Display", dword(5), QString("Vista")},
      {"stored string", "Style", "Display", sz("Office2003"), QString("Office2003")},
      {"Boolean stored as 7", "SnapToGrid", "", dword(7), true},
      {"Boolean stored as 0", "GridDots", "", dword(0), false},
      {"string where a Boolean is expected", "SnapToGrid", "", sz("1"), false},
      {"double of 4 bytes", "LastAutoCheck", "CheckUpdates", bin(QByteArray(4, '\x40')), 0.0},
      {"double of 9 bytes", "LastAutoCheck", "CheckUpdates", bin(DoubleBytes(1.5) + '\0'), 0.0},
      {"double that is not finite", "LastAutoCheck", "CheckUpdates",
       bin(DoubleBytes(std::numeric_limits<double>::quiet_NaN())), 0.0},
      {"double as a DWORD", "LastAutoCheck", "CheckUpdates", dword(3), 0.0},
      {"double of 8 bytes", "LastAutoCheck", "CheckUpdates", bin(DoubleBytes(45000.25)), 45000.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    // Set before Seed and NewCenter, which both use it. The center is declared after the directory
    // and so is destroyed before the directory is removed.
    path_ = dir.filePath("registry.json");
    const QString key = *c.subKey ? kKey + "\\" + c.subKey : kKey;
    Seed([&](registry::Store& s) { s.WriteValue(key, c.name, c.stored); });
    auto rc = NewCenter();
    rc->LoadValues();
    const QVariant v = rc->Values().GetValue(c.name);
    EXPECT_EQ(v, c.reads);
    EXPECT_EQ(v.typeId(), c.reads.typeId());
  }
}

// A check box that writes True into an integer setting stores -1; every reader of a flag
// tests for non-zero.
TEST_F(SettingsTest, TrueInAnIntegerSettingReadsMinusOne) {
  const char* names[] = {"ClearUndoAfterSave", "Enabled", "TitleOnSpine", "Numerate", "UseProxy"};
  {
    auto rc = NewCenter();
    rc->LoadValues();
    for (const char* n : names) {
      rc->Values().SetValue(n, true);
      // The conversion to -1 happens when the value is set, so code that reads it in the same run
      // sees what the next run will load.
      EXPECT_EQ(rc->Values().GetInt(n), -1) << n;  // the same before a save as after it
      EXPECT_TRUE(rc->Values().GetFlag(n)) << n;
    }
    rc->SaveValues();
  }
  registry::Store onDisc(path_);
  onDisc.Load();
  // Only this one of the five names lies directly in the program's key; the others are in the CDDB
  // sub-key and are checked through the second center.
  EXPECT_EQ(onDisc.ReadDWord(kKey, "ClearUndoAfterSave"), 0xFFFFFFFFu);
  auto rc = NewCenter();
  rc->LoadValues();
  for (const char* n : names) {
    SCOPED_TRACE(n);
    EXPECT_EQ(rc->Values().GetValue(n), QVariant(-1));
    EXPECT_TRUE(rc->Values().GetFlag(n));
  }
  struct FlagCase {
    QVariant value;
    bool flag;
  };
  // Covers the values a flag may hold, whether set as a number or as a Boolean: 0 and false are
  // off, while 1, -1, 2 and true are on.
  for (const FlagCase& c : {FlagCase{0, false}, FlagCase{1, true}, FlagCase{-1, true},
                            FlagCase{2, true}, FlagCase{false, false}, FlagCase{true, true}}) {
    rc->Values().SetValue("UseProxy", c.value);
    EXPECT_EQ(rc->Values().GetFlag("UseProxy"), c.flag) << qPrintable(c.value.toString());
  }
}

TEST_F(SettingsTest, RawBinaryValuesOfTheWrongSizeAreIgnored) {
  struct Case {
    const char* name;
    qsizetype stored;
    qsizetype expected;
    bool accepted;
  };
  // The size must match exactly: one byte less or more is refused, as are an empty value and one
  // of twice the size. A record is never cut or padded to fit.
  const Case cases[] = {
      {"NewWizardData", 708, 708, true},  {"NewWizardData", 707, 708, false},
      {"NewWizardData", 709, 708, false}, {"DefaultTextFont", 68, 68, true},
      {"DefaultTextFont", 0, 68, false},  {"DefaultTextFont", 136, 68, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.stored));
    QTemporaryDir dir;
    path_ = dir.filePath("registry.json");
    {
      auto rc = NewCenter();
      rc->WriteBinary("", c.name, QByteArray(c.stored, '\x5A'));
      // Raw values are written past the settings list, so no SaveValues follows; Flush brings them
      // to the file before the second center reads it.
      rc->Flush();
    }
    auto rc = NewCenter();
    const auto read = rc->ReadBinary("", c.name, c.expected);
    EXPECT_EQ(read.has_value(), c.accepted);
    if (read) {
      EXPECT_EQ(*read, QByteArray(c.stored, '\x5A'));
    }
    // A string in the place of a binary value is no record either.
    rc->WriteString("", c.name, "not a record");
    EXPECT_FALSE(rc->ReadBinary("", c.name, c.expected));
  }
  // Recent files and toolbar positions live in sub-keys of the same key.
  auto rc = NewCenter();
  // A sub-key may be given with or without its leading backslash. The store finds keys and values
  // regardless of case, which is why Software and mru1 lead to the same string.
  rc->WriteString("MRU", "MRU1", "/home/u/a.qmx");
  rc->WriteBinary("\\Toolbars\\Free", "State", QByteArray("xyz"));
  EXPECT_EQ(rc->Store().ReadString("Software\\Mirefold Software\\Veltrane\\MRU", "mru1"),
            QString("/home/u/a.qmx"));
  // Without an expected size a binary value of any length is accepted.
  EXPECT_EQ(rc->ReadBinary("Toolbars\\Free", "State"), QByteArray("xyz"));
  EXPECT_TRUE(rc->DeleteValue("MRU", "MRU1"));
  EXPECT_FALSE(rc->ReadString("MRU", "MRU1"));
}

// A name that is not in the table is reported and answers a neutral value; nothing is
// read or written through it.
TEST_F(SettingsTest, UnknownSettingNamesAreReportedNeverFollowed) {
  auto rc = NewCenter();
  rc->LoadValues();
  // Setting names must match exactly, in case and down to a trailing space, although the store
  // beneath ignores case.
  for (const char* name : {"gridsize", "GRIDSIZE", "GridSize ", "NoSuchSetting", ""}) {
    SCOPED_TRACE(name);
    WarningCatcher warnings;
    EXPECT_FALSE(rc->ValueExists(name));
    // Starts with a valid value, to show that a failed GetValue clears it rather than leaving the
    // old one in place.
    QVariant v = 123;
    EXPECT_FALSE(rc->Values().GetValue(name, v));
    EXPECT_FALSE(v.isValid());
    EXPECT_FALSE(rc->Values().SetValue(name, 99));
    EXPECT_EQ(rc->Values().GetInt(name), 0);
    EXPECT_FALSE(rc->Values().GetFlag(name));
    EXPECT_EQ(rc->Values().GetString(name), QString());
    EXPECT_EQ(rc->Values().GetDouble(name), 0.0);
    // Six warnings for seven calls: ValueExists is a mere question and stays silent, while the two
    // GetValue and SetValue calls and the four typed getters each report the name.
    EXPECT_EQ(warnings.captured.size(), 6);
    EXPECT_TRUE(warnings.captured.value(0).contains(QString(name)));
  }
  // The misspelt names neither changed the real setting nor added entries to the list.
  EXPECT_EQ(rc->Values().GetValue("GridSize"), QVariant(20));
  EXPECT_EQ(rc->Values().Count(), 64);
}

TEST_F(SettingsTest, DamagedStoreFileReadsAsDefaultsAndIsKeptAside) {
  // QFile does not create directories, and here the file is written before any store has saved.
  QDir().mkpath(QFileInfo(path_).path());
  // Valid JSON up to a point, broken off inside the name of a member, as after an interrupted
  // write.
  const QByteArray damaged("{\"format\":\"Quillora registry\",\"version\":1,\"keys\":[{\"pa");
  {
    QFile f(path_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(damaged);
  }
  {
    // Installed before the center is made, so the warning is caught whether it comes from the
    // constructor or from LoadValues.
    WarningCatcher warnings;
    auto rc = NewCenter();
    rc->LoadValues();
    EXPECT_FALSE(warnings.captured.isEmpty());
    EXPECT_EQ(rc->Values().GetValue("GridSize"), QVariant(20));
    EXPECT_EQ(rc->Values().GetValue("Style"), QVariant(QString("Vista")));
    EXPECT_EQ(ReadAll(path_), damaged);  // reading leaves it alone
    rc->Values().SetValue("GridSize", 12);
    rc->SaveValues();
  }
  // The save moves the unreadable contents to a file beside the store instead of losing them, and
  // then writes a good file that the next center loads.
  EXPECT_EQ(ReadAll(path_ + ".damaged"), damaged);
  auto rc = NewCenter();
  rc->LoadValues();
  EXPECT_EQ(rc->Values().GetValue("GridSize"), QVariant(12));
}

TEST_F(SettingsTest, FailedSaveThrowsAndKeepsThePreviousFile) {
  {
    auto rc = NewCenter();
    rc->LoadValues();
    rc->Values().SetValue("GridSize", 11);
    rc->SaveValues();
  }
  const QByteArray before = ReadAll(path_);
  // Without this check, two failed reads would compare as equal at the end.
  ASSERT_FALSE(before.isEmpty());
  {
    auto rc = NewCenter();
    rc->LoadValues();
    rc->Values().SetValue("GridSize", 12);
    // Makes the file far larger than the 4096 bytes allowed below, so the save cannot succeed.
    rc->Values().SetValue("LastFolder", QString(100000, QChar('x')));
    struct rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Only the soft limit is lowered, so the process may raise it again without special rights.
    struct rlimit small = old;
    small.rlim_cur = 4096;  // the disc is full after 4 KiB
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. When it is ignored,
    // the write fails with an error that the store can report.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is only noted here and checked once the limit is lifted, because the limit holds
    // for every file this process writes, including any test output.
    bool threw = false;
    try {
      rc->SaveValues();
    } catch (const TRegistryError&) {
      threw = true;
    }
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threw);
    bool threwOnPosition = false;
    setrlimit(RLIMIT_FSIZE, &small);
    signal(SIGXFSZ, SIG_IGN);
    try {
      // Saving the position writes the file by itself, so it has to report a failure in the same
      // way.
      rc->SaveFormPosition({1, 2, 3, 4, false});
    } catch (const TRegistryError&) {
      threwOnPosition = true;
    }
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(threwOnPosition);
  }
  // Two failed saves must leave the old file byte for byte, so the next run still reads 11 and not
  // 12.
  EXPECT_EQ(ReadAll(path_), before);
  auto rc = NewCenter();
  rc->LoadValues();
  EXPECT_EQ(rc->Values().GetValue("GridSize"), QVariant(11));
}

TEST_F(SettingsTest, WindowPosition) {
  // Two screens side by side: the second begins at x = 1920, so a left edge of 2000 is a valid
  // place on it.
  const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
  struct Case {
    const char* what;
    std::function<void(registry::Store&)> stored;
    TFormPosition before;   // the window's own position
    TFormPosition after;    // what LoadFormPosition gives
    bool writesAll;         // all five values exist afterwards
  };
  const QString wp = kKey + "\\WindowPos";
  // Negative coordinates are stored as unsigned DWORDs and must come back signed: -3000 is written
  // as 4294964296. The returned function copies its arguments because it runs only later, in Seed.
  auto all = [wp](int l, int t, int w, int h, uint32_t max) {
    return [=](registry::Store& s) {
      s.WriteDWord(wp, "Left", static_cast<uint32_t>(l));
      s.WriteDWord(wp, "Top", static_cast<uint32_t>(t));
      s.WriteDWord(wp, "Width", static_cast<uint32_t>(w));
      s.WriteDWord(wp, "Height", static_cast<uint32_t>(h));
      s.WriteDWord(wp, "Maximized", max);
    };
  };
  // Values that are missing or of the wrong type keep the window's own: with only Left stored as
  // 300, the rest stays 6, 640, 480. The result is then fitted to a screen. At 5000, -3000 an 800
  // x 600 window lies on none and moves to 1120, 0, since 1920 - 800 = 1120. A window of 4000 x
  // 3000 is first cut to 1920 x 1080, which leaves only 0, 0. A top edge of -20 becomes 0, so the
  // title bar can be reached.
  const Case cases[] = {
      {"stored position", all(100, 50, 900, 700, 0), {0, 0, 640, 480, false},
       {100, 50, 900, 700, false}, true},
      {"second screen", all(2000, 10, 800, 600, 0), {}, {2000, 10, 800, 600, false}, true},
      {"maximized (stored as -1)", all(100, 50, 900, 700, 0xFFFFFFFF), {}, {100, 50, 900, 700, true}, true},
      {"only some values", [wp](registry::Store& s) { s.WriteDWord(wp, "Left", 300); },
       {5, 6, 640, 480, false}, {300, 6, 640, 480, false}, true},
      {"a value of the wrong type is skipped",
       [=](registry::Store& s) { all(100, 50, 900, 700, 0)(s); s.WriteString(wp, "Top", "50"); },
       {5, 6, 640, 480, false}, {100, 6, 900, 700, false}, true},
      {"off every screen", all(5000, -3000, 800, 600, 0), {}, {1120, 0, 800, 600, false}, true},
      {"title above the screen", all(100, -20, 800, 600, 0), {}, {100, 0, 800, 600, false}, true},
      {"larger than any screen", all(-50000, 40, 4000, 3000, 0), {}, {0, 0, 1920, 1080, false}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    path_ = dir.filePath("registry.json");
    Seed(c.stored);
    auto rc = NewCenter();
    TFormPosition pos = c.before;
    rc->LoadFormPosition(pos, screens);
    EXPECT_EQ(pos.Left, c.after.Left);
    EXPECT_EQ(pos.Top, c.after.Top);
    EXPECT_EQ(pos.Width, c.after.Width);
    EXPECT_EQ(pos.Height, c.after.Height);
    EXPECT_EQ(pos.Maximized, c.after.Maximized);
    registry::Store onDisc(path_);
    onDisc.Load();
    // All five are present as DWORDs even where only Left was stored, or where Top was a string:
    // loading writes the complete position back.
    for (const char* name : {"Left", "Top", "Width", "Height", "Maximized"})
      EXPECT_EQ(onDisc.ReadDWord(wp, name).has_value(), c.writesAll) << name;
  }
}

TEST_F(SettingsTest, MaximizedWindowKeepsItsNormalPosition) {
  auto rc = NewCenter();
  rc->SaveFormPosition({100, 50, 900, 700, false});
  // For a maximized window only the flag is saved. Storing 0, 0, 1920, 1080 as well would lose the
  // size to which the window returns when it is restored.
  rc->SaveFormPosition({0, 0, 1920, 1080, true});
  registry::Store onDisc(path_);
  onDisc.Load();
  const QString wp = kKey + "\\WindowPos";
  EXPECT_EQ(onDisc.ReadDWord(wp, "Maximized"), 1u);
  EXPECT_EQ(onDisc.ReadDWord(wp, "Left"), 100u);
  EXPECT_EQ(onDisc.ReadDWord(wp, "Width"), 900u);
  TFormPosition pos;
  rc->LoadFormPosition(pos, {QRect(0, 0, 1920, 1080)});
  EXPECT_EQ(pos, (TFormPosition{100, 50, 900, 700, true}));
}

TEST_F(SettingsTest, WithoutGivenScreensTheApplicationsScreensAreUsed) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) GTEST_SKIP() << "no screen";
  const QRect avail = screen->availableGeometry();
  Seed([](registry::Store& s) {
    const QString wp = kKey + "\\WindowPos";
    s.WriteDWord(wp, "Left", 100000);
    s.WriteDWord(wp, "Top", 100000);
    s.WriteDWord(wp, "Width", 100);
    s.WriteDWord(wp, "Height", 100);
    s.WriteDWord(wp, "Maximized", 0);
  });
  auto rc = NewCenter();
  TFormPosition pos;
  // With no list given, a window at 100000, 100000 must be brought onto a screen of the
  // application. The exact place depends on the machine, so only an overlap with the primary
  // screen is required.
  rc->LoadFormPosition(pos);
  EXPECT_TRUE(avail.intersects(pos.Rect()));
}

TEST(KeyValues, NamesKeysAndDefaultTypes) {
  TRegistryCenter rc(QStringLiteral("/nonexistent/never-written.json"));
  EXPECT_EQ(rc.Key(), QString("\\SOFTWARE\\MyCompanyName\\MyProductName"));
  EXPECT_EQ(rc.RootKey(), RC_HKEY_CURRENT_USER);
  // The handles are the numbers the Windows API assigns to these root keys.
  EXPECT_EQ(rc.RootHandle(), 0x80000001u);
  EXPECT_EQ(RootKeyHandle(RC_HKEY_DYN_DATA), 0x80000006u);
  struct KeyCase {
    const char* set;
    const char* key;
  };
  // A missing leading backslash is added and exactly one trailing backslash is removed, so a key
  // that ends in two keeps one.
  for (const KeyCase& c : {KeyCase{"SOFTWARE\\A\\", "\\SOFTWARE\\A"}, KeyCase{"\\B", "\\B"},
                           KeyCase{"\\C\\\\", "\\C\\"}}) {
    rc.SetKey(c.set);
    EXPECT_EQ(rc.Key(), QString(c.key)) << c.set;
  }

  TKeyValues& v = rc.Values();
  EXPECT_EQ(v.Add()->Name(), QString("KeyValue1"));
  EXPECT_EQ(v.Add()->Name(), QString("KeyValue2"));
  // Renaming the first item frees the number 1, so the next unnamed item takes it although
  // KeyValue2 exists.
  v.Items(0)->SetName("Other");
  EXPECT_EQ(v.Add()->Name(), QString("KeyValue1"));  // the smallest free number

  TKeyValue* item = v.Add("Grid", 20, "Print\\");
  EXPECT_EQ(item->SubKey(), QString("\\Print"));
  EXPECT_EQ(item->GetDisplayName(), QString("\\Print\\Grid"));
  item->SetSubKey("");
  EXPECT_EQ(item->GetDisplayName(), QString("Grid"));

  struct DefaultCase {
    QVariant given;
    TValueKind kind;
  };
  // The default decides the kind of a setting. Integers of any width become Integer and a float
  // becomes Float; null values and byte arrays, which have no kind of their own, become String.
  const DefaultCase defaults[] = {
      {QVariant(), TValueKind::String},       {QVariant::fromValue(nullptr), TValueKind::String},
      {QByteArray("x"), TValueKind::String},  {QVariant::fromValue<uchar>(3), TValueKind::Integer},
      {qint64(5), TValueKind::Integer},       {2.5f, TValueKind::Float},
      {true, TValueKind::Boolean},            {QString("s"), TValueKind::String},
  };
  for (const DefaultCase& c : defaults) {
    item->SetDefaultValue(c.given);
    EXPECT_EQ(item->Kind(), c.kind) << c.given.typeName();
    // A current value of another type follows the new default.
    EXPECT_EQ(item->Value().typeId(), item->DefaultValue().typeId());
  }
  item->SetDefaultValue(7);
  item->SetValue(9);
  item->SetDefaultValue(8);  // same type: the current value stays
  EXPECT_EQ(item->Value(), QVariant(9));

  TKeyValues copy;
  copy.Assign(v);
  ASSERT_EQ(copy.Count(), v.Count());
  // Grid is at index 3, after Other, KeyValue2 and the second KeyValue1.
  EXPECT_EQ(copy.Items(3)->Name(), QString("Grid"));
  EXPECT_EQ(copy.Items(3)->Value(), QVariant());  // names only
  // An index out of range answers null rather than failing.
  EXPECT_EQ(copy.Items(99), nullptr);
}

// Under another root nothing can be read, so LoadValues replaces the 3 just set with the default
// 20. Saving throws instead of quietly writing to the per-user store, and no file appears.
TEST_F(SettingsTest, OnlyThePerUserRootIsBacked) {
  auto rc = NewCenter();
  rc->SetRootKey(RC_HKEY_LOCAL_MACHINE);
  rc->Values().SetValue("GridSize", 3);
  rc->LoadValues();
  EXPECT_EQ(rc->Values().GetValue("GridSize"), QVariant(20));
  EXPECT_THROW(rc->SaveValues(), TRegistryError);
  EXPECT_FALSE(QFile::exists(path_));
}

TEST(ValueConversion, CurrentValuesConvertToTheStoredType) {
  struct Case {
    QVariant v;
    std::optional<int32_t> asInt;
    std::optional<bool> asBool;
  };
  // An empty result means that the value does not convert. True becomes -1 as an integer. A 64-bit
  // number is accepted while it fits 32 bits, signed or unsigned, so 4294967295 becomes -1 and
  // 4294967296 has no integer. The two conversions are independent: "True" and infinity are both
  // true as Booleans but give no integer.
  const Case cases[] = {
      {true, -1, true},
      {false, 0, false},
      {2.5, 2, true},  // rounded half to even
      {3.5, 4, true},
      {QString(" 42 "), 42, true},
      {QString("True"), std::nullopt, true},
      {QString("abc"), std::nullopt, std::nullopt},
      {qint64(4294967295LL), -1, true},
      {qint64(4294967296LL), std::nullopt, true},
      {std::numeric_limits<double>::infinity(), std::nullopt, true},
      {QVariant(), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qPrintable(c.v.toString()));
    EXPECT_EQ(VariantToInt32(c.v), c.asInt);
    EXPECT_EQ(VariantToBool(c.v), c.asBool);
  }
}

TEST_F(SettingsTest, AValueThatDoesNotConvertWritesTheDefault) {
  {
    auto rc = NewCenter();
    rc->Values().SetValue("GridSize", QString("wide"));
    rc->Values().SetValue("SnapToGrid", QString("maybe"));
    rc->Values().SetValue("LastAutoCheck", QString("yesterday"));
    // Installed after the values are set, so the three warnings come from the save alone, one for
    // each setting that does not convert.
    WarningCatcher warnings;
    rc->SaveValues();
    EXPECT_EQ(warnings.captured.size(), 3);
  }
  auto rc = NewCenter();
  rc->LoadValues();
  EXPECT_EQ(rc->Values().GetValue("GridSize"), QVariant(20));
  EXPECT_EQ(rc->Values().GetValue("SnapToGrid"), QVariant(false));
  EXPECT_EQ(rc->Values().GetValue("LastAutoCheck"), QVariant(0.0));
}

// Values set by name for bound controls take the setting's own type; a value that does not
// convert, or a name not in the table, changes nothing and warns about nothing.
TEST(KeyValuesTyped, SetTypedValueConvertsToTheSettingsType) {
  struct Case {
    const char* name;
    QVariant value;
    bool accepted;
    QVariant after;
  };
  // A refused value leaves the starting one, here 7, 0.5 or true. An integer setting takes 1e12 as
  // 2147483647, the nearest value it can hold, whereas VariantToInt32 gives no result for
  // 4294967296.
  const Case cases[] = {
      {"Int", true, true, QVariant(qint32(-1))},
      {"Int", QStringLiteral(" 12 "), true, QVariant(qint32(12))},
      {"Int", 2.5, true, QVariant(qint32(2))},  // half to even
      {"Int", QStringLiteral("abc"), false, QVariant(7)},
      {"Int", 1e12, true, QVariant(std::numeric_limits<qint32>::max())},  // saturated
      {"Float", 3, true, QVariant(3.0)},
      {"Float", std::numeric_limits<double>::infinity(), false, QVariant(0.5)},
      {"Flag", -1, true, QVariant(true)},
      {"Flag", QStringLiteral("false"), true, QVariant(false)},
      {"Flag", QStringLiteral("maybe"), false, QVariant(true)},
      {"Text", 42, true, QVariant(QStringLiteral("42"))},
      {"Missing", 1, false, QVariant()},
  };
  for (const Case& c : cases) {
    // A new list for each case, so that a refused value is compared with the starting value and
    // not with what an earlier case left.
    TKeyValues v;
    v.Add("Int", 7);
    v.Add("Float", 0.5);
    v.Add("Flag", true);
    v.Add("Text", QStringLiteral("x"));
    WarningCatcher warnings;
    EXPECT_EQ(v.SetTypedValue(c.name, c.value), c.accepted) << c.name << " " << c.value.toString().toStdString();
    // A name not in the list has no typed value; value_or turns that into the invalid QVariant
    // which the last case expects.
    EXPECT_EQ(v.TypedValue(c.name).value_or(QVariant()), c.after) << c.name;
    EXPECT_TRUE(warnings.captured.isEmpty()) << c.name;
  }
}
