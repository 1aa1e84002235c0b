#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quillora");
  QMainWindow w;
  w.setWindowTitle("Quillora");
  w.setCentralWidget(new QLabel("Quillora"));
  w.resize(800, 600);
  w.show();
  return app.exec();
}
