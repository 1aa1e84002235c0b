// The kind names of print layouts come from the language layer: the print dialog's texts for
// PrintKindName and the element names of written files, the main window's part captions for
// the kinds a layout file brings along.
#include <gtest/gtest.h>

#include "platform/lang/lang.h"
#include "printing/print_layout.h"

namespace {

struct EnglishAfterwards {
  ~EnglishAfterwards() { lang::SetCurrentLanguage(lang::kEnglish); }
};

TEST(PrintKindNamesLanguage, NamesFollowTheCurrentLanguage) {
  EnglishAfterwards restore;
  struct Case {
    int kind;
    const char* english;
    const char* serbian;
    const char* serbianPart;  // the main window's caption
  };
  const Case cases[] = {
      {1, "Front", "Prednja", "Prednja"},          {2, "Inside", "Unutrašnja", "Unutrašnja"},
      {3, "Back", "Zadnja", "Zadnja"},             {4, "Disk", "Disk", "Disk"},
      {5, "DVDBox", "DVD kutija", "DVD kutija"},   {6, "Booklet", "Knjižica", "Knjižica"},
      {7, "Bus.Card", "Vizitk.", "Vizitkarta"},  {8, "Sleeve", "Omot", "Omot"},
  };
  for (const Case& c : cases) {
    lang::SetCurrentLanguage(lang::kEnglish);
    EXPECT_EQ(PrintKindName(c.kind), QString::fromUtf8(c.english));
    lang::SetCurrentLanguage(lang::kSerbian);
    EXPECT_EQ(PrintKindName(c.kind), QString::fromUtf8(c.serbian));
  }
  EXPECT_TRUE(PrintKindName(0).isEmpty());
  EXPECT_TRUE(PrintKindName(9).isEmpty());

  // A layout's own kinds are named as the main window names the parts.
  auto own = TPrintLayout::CreateFromFile(QString());
  ASSERT_EQ(own->FItems.size(), 8u);
  for (const Case& c : cases) EXPECT_EQ(own->FItems[c.kind - 1]->FName, QString::fromUtf8(c.serbianPart));
}

TEST(PrintKindNamesLanguage, ElementNamesAreWrittenInTheLanguageInUse) {
  EnglishAfterwards restore;
  lang::SetCurrentLanguage(lang::kSerbian);
  TPrintItemArray kinds;
  for (int k = 1; k <= 8; ++k) kinds.push_back(std::make_shared<TPrintItem>(k, 4.75, 4.7, 0, PrintKindName(k)));
  auto l = TPrintLayout::CreateNew("sr", 1, 0, kinds);
  l->AddItem(2, 0, 1, 1, 0, 0, 0, 0);
  l->AddItem(5, 0, 2, 2, 0, 0, 0, 0);
  const QByteArray bytes = l->SaveToBytes();
  EXPECT_TRUE(bytes.contains("<Unutra_nja ID=\"2\"")) << bytes.constData();
  EXPECT_TRUE(bytes.contains("<DVD_kutija ID=\"5\"")) << bytes.constData();
}

}  // namespace
