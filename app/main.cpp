// Until the main window exists, the program shows a new design's parts as the label model
// renders them, one tab per part.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QScrollArea>
#include <QTabWidget>

#include "core/document/cd_label.h"
#include "core/document/cd_side.h"

namespace {

// The design view of one part: a canvas sized to the part's extent with room for its caption.
QImage RenderPartView(TCDLabel& label, canvas::Canvas& canvas, int index) {
  label.FCurrentSide = static_cast<uint8_t>(index);
  TCDSide* side = label.CurrentSide();
  int right = 0, bottom = 0;
  side->GetExtent(right, bottom);
  QImage image(right + 40, bottom + 60, QImage::Format_RGB32);
  canvas.SetTarget(&image);
  label.SetZoom(label.FZoom);
  label.Redraw();
  canvas.SetTarget(nullptr);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quillora");

  canvas::Canvas canvas;
  TCDLabel label(&canvas);

  QMainWindow window;
  window.setWindowTitle("Quillora");
  auto* tabs = new QTabWidget(&window);
  for (int i = 0; i < kSideCount; ++i) {
    auto* picture = new QLabel;
    picture->setPixmap(QPixmap::fromImage(RenderPartView(label, canvas, i)));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* scroll = new QScrollArea;
    scroll->setWidget(picture);
    tabs->addTab(scroll, label.GetSide(i)->GetCaption());
  }
  window.setCentralWidget(tabs);
  window.resize(1100, 800);
  window.show();
  return app.exec();
}
