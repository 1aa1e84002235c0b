#include "controls/plain_text.h"

#include <QRegularExpression>
#include <QTextDocument>

QString PlainToolTip(const QString& text) {
  // A tool tip is rich text exactly when Qt would take it for rich text; then its escaped form
  // shows the same characters.
  return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

QString LimitedRichText(const QString& text) {
  static const QRegularExpression kept(QStringLiteral("&lt;(/?[bi]|br ?/?)&gt;"),
                                       QRegularExpression::CaseInsensitiveOption);
  QString out = text.toHtmlEscaped();
  out.replace(kept, QStringLiteral("<\\1>"));
  return out;
}
