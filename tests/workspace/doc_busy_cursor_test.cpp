// The program's label host shows the wait cursor while the model reads pictures and folders,
// and takes it away however the work ends.
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/document/label_host.h"
#include "tests/support/dialog_answers.h"
#include "workspace/document/doc_host.h"
#include "workspace/document/doc_label_host.h"
#include "workspace/document/frm_doc.h"

TEST(DocLabelHost, TheWaitCursorComesAndGoesAlsoWhenAPictureDoesNotLoad) {
  TDocLabelHost host;
  TScopedLabelHost scope(&host);
  {
    TBusyCursor busy;
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  QTemporaryDir dir;
  const QString bad = dir.filePath(QStringLiteral("broken.png"));
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("\x89PNG\r\n\x1a\n not a picture");
  f.close();
  TfrmDoc doc;
  testsupport::ScopedMessageAnswers answers({dialogs::mrOk}, true);
  EXPECT_FALSE(doc.InsertPictureFile(bad));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
