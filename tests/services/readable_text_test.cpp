// Text of the service windows reads in every theme, the dark ones included: the about box's
// version line, the error window's link that copies the report and the help pages' headings
// stand out from the colour they are painted on by at least 4.5 : 1, measured on the windows'
// own pictures.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "controls/theme.h"
#include "platform/help/help.h"
#include "services/frm_about.h"
#include "services/frm_error_window.h"
#include "tests/support/dialog_answers.h"
#include "tests/support/find_by_name.h"

namespace {

// Relative luminance of a colour on the screen (sRGB).
double Luminance(QRgb c) {
  const auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double ContrastRatio(QRgb a, QRgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How well the text in area of a window's picture reads: the background is the area's most
// common colour, the text's colour the pixel that stands out from it most (the inside of a
// stroke, where the glyph is drawn in its full colour).
struct TReading {
  QRgb Background = 0;
  QRgb Text = 0;
  double Ratio = 0;
};

TReading Reading(const QImage& picture, const QRect& area) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  const QRect r = area.intersected(image.rect());
  QMap<QRgb, int> counts;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = r.left(); x <= r.right(); ++x) ++counts[line[x] | 0xff000000u];
  }
  TReading reading;
  int most = 0;
  for (auto it = counts.begin(); it != counts.end(); ++it)
    if (it.value() > most) {
      most = it.value();
      reading.Background = it.key();
    }
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    const double ratio = ContrastRatio(it.key(), reading.Background);
    if (ratio > reading.Ratio) {
      reading.Ratio = ratio;
      reading.Text = it.key();
    }
  }
  return reading;
}

// The area of a child as it lies in its window's picture.
QRect InWindow(const QWidget* child) { return QRect(child->mapTo(child->window(), QPoint(0, 0)), child->size()); }

std::string Describe(const TReading& r) {
  return QStringLiteral("text %1 on %2: %3 : 1")
      .arg(QColor(r.Text).name(), QColor(r.Background).name())
      .arg(r.Ratio, 0, 'f', 2)
      .toStdString();
}

// An object whose event handler throws: the program's error window comes up.
class Faulty : public QObject {
 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("The picture is damaged");
    return QObject::event(e);
  }
};

class ReadableText : public ::testing::TestWithParam<QString> {
 protected:
  void SetUp() override { ApplyTheme(GetParam()); }
  void TearDown() override { ApplyTheme("Vista"); }
};

constexpr double kReadable = 4.5;

}  // namespace

TEST_P(ReadableText, TheAboutBoxsVersionLineReads) {
  TReading version;
  bool shown = false;
  {
    testsupport::ScopedModalAnswer<TfrmAbout> answer([&](TfrmAbout& box) {
      auto* line = testsupport::FindByName<QLabel>(box, "Label2");
      shown = line && line->isVisible() && !line->text().isEmpty();
      if (shown) version = Reading(box.grab().toImage(), InWindow(line));
      box.reject();
    }, "about box");
    AAboutExecute();
  }
  ASSERT_TRUE(shown) << "the version line is shown";
  EXPECT_GE(version.Ratio, kReadable) << Describe(version);
}

TEST_P(ReadableText, TheErrorWindowsCopyLinkReads) {
  ForgetRememberedForTesting();
  TReading link;
  bool shown = false;
  {
    testsupport::ScopedModalAnswer<TfrmErrorWindow> answer([&](TfrmErrorWindow& w) {
      QTest::mouseClick(testsupport::FindByName<QPushButton>(w, "Button3"), Qt::LeftButton);  // the details
      QApplication::processEvents();
      auto* copy = testsupport::FindByName<QLabel>(w, "Label9");
      shown = copy && copy->isVisible();
      // The details' panel as it paints itself and the link on it (a small screen may cut the
      // window's lower edge off).
      if (shown) link = Reading(copy->parentWidget()->grab().toImage(), copy->geometry());
      QTest::mouseClick(testsupport::FindByName<QPushButton>(w, "Button1"), Qt::LeftButton);  // Don't Send
    }, "error window");
    Faulty faulty;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&faulty, &event);
  }
  ASSERT_TRUE(shown) << "the details with the copy link are shown";
  EXPECT_GE(link.Ratio, kReadable) << Describe(link);
}

// Also when the theme changes while a page shows: the page is read again in the new colours.
TEST_P(ReadableText, TheHelpPagesHeadingsRead) {
  const QString other = CurrentTheme().Data().Dark ? QStringLiteral("Vista") : QStringLiteral("Dark");
  for (bool switched : {false, true}) {
    SCOPED_TRACE(switched ? "the theme chosen while the page shows" : "the page opened in the theme");
    if (switched) ApplyTheme(other);
    help::ShowHelp(0);  // the contents: a heading of each level
    if (switched) ApplyTheme(GetParam());
    ASSERT_NE(help::HelpWindow(), nullptr);
    auto* browser = testsupport::FindByName<QTextBrowser>(help::HelpWindow(), "Browser");
    ASSERT_NE(browser, nullptr);
    QApplication::processEvents();
    const QImage page = browser->viewport()->grab().toImage();
    int headings = 0;
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
      const int level = block.blockFormat().headingLevel();
      if (level == 0) continue;
      const QRect area = browser->document()->documentLayout()->blockBoundingRect(block).toAlignedRect().translated(
          -browser->horizontalScrollBar()->value(), -browser->verticalScrollBar()->value());
      if (!page.rect().contains(area)) continue;  // not on the screen
      ++headings;
      const TReading heading = Reading(page, area);
      EXPECT_GE(heading.Ratio, kReadable) << "heading " << level << " \"" << block.text().toStdString()
                                          << "\": " << Describe(heading);
    }
    EXPECT_GE(headings, 2);
    help::CloseHelp();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryTheme, ReadableText, ::testing::ValuesIn(ThemeNames().toVector()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                           QString name = info.param;
                           name.remove(' ');
                           return name.toStdString();
                         });
