#pragma once
// A main window in a private corner: its own settings file, user folder and program folder,
// built without the half-second start question, and torn down without a save question.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "core/document/cd_label.h"
#include "core/objects/cd_text.h"
#include "platform/shell/folders.h"
#include "workspace/document/frm_doc.h"
#include "workspace/main/frm_veltrane_main.h"

namespace maintest {

class Corner {
 public:
  Corner() {
    shell::SetUserDataFolderForTesting(dir.filePath(QStringLiteral("user")));
    shell::SetProgramFolderForTesting(QStringLiteral(QUILLORA_SOURCE_DIR "/resources"));
  }
  ~Corner() {
    shell::SetUserDataFolderForTesting(QString());
    shell::SetProgramFolderForTesting(QString());
  }
  QString Path(const QString& name) const { return dir.filePath(name); }
  QString StoreFile() const { return Path(QStringLiteral("registry.json")); }

  // A main window on this corner's settings; it never asks the start question.
  std::unique_ptr<TfrmVeltraneMain> Window(bool show = false) const {
    TMainWindowOptions o;
    o.storeFile = StoreFile();
    o.startTimer = false;
    o.show = show;
    return std::make_unique<TfrmVeltraneMain>(o);
  }

  // Writes a design file with n text objects on the given part.
  QString WriteDesign(const QString& name, int part = siFront, int n = 1) const {
    TCDLabel label;
    for (int i = 0; i < n; ++i) {
      auto* t = new TCDText(label.GetSide(part));
      t->FBounds = {10 * i, 10, 10 * i + 80, 40};
      t->SetText(QStringLiteral("Text %1").arg(i));
      label.GetSide(part)->FObjects->Add(t);
    }
    QFile f(Path(name));
    f.open(QIODevice::WriteOnly);
    f.write(label.SaveToBytes(false));
    return Path(name);
  }

  QTemporaryDir dir;
};

inline QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace maintest
