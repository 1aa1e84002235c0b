/*
 * Owns the print dialog's layouts and carries out the commands that create, change, save, delete
 * and transfer them. The commands work on the layout the host reports as selected and tell the
 * host afterwards what changed. At most one layout waits to be saved; it is held as a plain
 * pointer into the owned list, so it has to be cleared before that layout is destroyed. Save,
 * export and import failures arrive as exceptions and end as a message to the user.
 */
#include "printing/ui/layout_files.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include "core/common/globals.h"
#include "core/settings/registry_center.h"
#include "core/settings/web_proxy.h"
#include "platform/dialogs/message_dlg.h"
#include "platform/http/http_client.h"
#include "printing/layout_exchange.h"
#include "printing/ui/frm_print_texts.h"
#include "printing/ui/frm_progress.h"

namespace printdlg {

namespace {

QString Tr(int id) { return PrintFormText(id); }

// The unit new and imported layouts measure in: the user's display unit.
int NewLayoutUnits() { return GetSettings() ? CurrentMeasUnit() : 0; }

}  // namespace

TLayoutFiles::TLayoutFiles(THost& host, TPrintItemArray items, QWidget* parent)
    : FHost(host), FItems(std::move(items)), FParent(parent) {}

TLayoutFiles::~TLayoutFiles() = default;

void TLayoutFiles::Load(const QString& folder) {
  // Cleared before the list, whose layouts are destroyed with it; the pointer would otherwise
  // refer to a deleted layout.
  FModifiedLayout = nullptr;
  FLayouts.clear();
  QStringList warnings;
  FLayouts = LoadLayoutsFromFolder(folder.isEmpty() ? GetLayoutsFolder() : folder, FItems, &warnings);
  for (const QString& w : warnings) qWarning("%s", qPrintable(w));
}

void TLayoutFiles::SetModified(TPrintLayout* layout) {
  FModifiedLayout = layout;
  FHost.ModifiedChanged();
}

void TLayoutFiles::MarkModified() {
  if (TPrintLayout* layout = FHost.SelectedLayout()) SetModified(layout);
}

// With nothing waiting to be saved the answer is true and no question appears.
bool TLayoutFiles::AskSaveModified(bool canCancel) {
  bool answer = true;
  if (FModifiedLayout) {
    TPrintLayout* layout = FModifiedLayout;
    const QString text = Tr(IDS_20).arg(layout->FName) + u'\n' + Tr(IDS_21);
    const int r = dialogs::MessageDlg(text, dialogs::mtConfirmation,
                                      canCancel ? dialogs::mbYesNoCancel : dialogs::mbYesNo, FParent);
    if (r == dialogs::mrYes) {
      try {
        layout->Save();
      } catch (const std::exception& e) {
        dialogs::ShowError(QString::fromUtf8(e.what()), FParent);
        answer = false;
      }
    } else if (r == dialogs::mrNo) {
      // Without Cancel the dropped edits are undone by reading the file again. A failed reload is
      // only logged and does not change the answer.
      if (!canCancel) {
        try {
          layout->Reload();
        } catch (const std::exception& e) {
          qWarning("%s", e.what());
        }
        // The reload can bring back an earlier name, so the row is refreshed.
        FHost.LayoutRenamed(*layout);
      }
    } else {
      answer = false;
    }
  }
  // A cancelled question or failed save keeps the same layout marked; the host is told either way.
  SetModified(answer ? nullptr : FModifiedLayout);
  return answer;
}

void TLayoutFiles::AddNew(std::unique_ptr<TPrintLayout> layout) {
  layout->MarkNew();
  // Taken before the move, which leaves the unique_ptr empty. The host is called only once the
  // list owns the layout, so it can find and select it.
  TPrintLayout* raw = layout.get();
  FLayouts.push_back(std::move(layout));
  FHost.LayoutsChanged(raw);
}

void TLayoutFiles::New() {
  AddNew(TPrintLayout::CreateNew(Tr(IDS_48), 1, NewLayoutUnits(), FItems));
  // Relies on AddNew having made the host select the new layout. Imported layouts skip this step,
  // as they are already on disk.
  SetModified(FHost.SelectedLayout());
}

void TLayoutFiles::Delete() {
  TPrintLayout* layout = FHost.SelectedLayout();
  if (!layout) return;
  if (dialogs::MessageDlg(Tr(IDS_49).arg(layout->FName), dialogs::mtConfirmation, dialogs::mbYesNo,
                          FParent) != dialogs::mrYes)
    return;
  // A layout without a file, or whose file is already gone, is only taken off the list.
  const QString file = layout->FFileName;
  if (!file.isEmpty() && QFileInfo::exists(file)) {
    // Windows refuses to remove a read-only file, so write permission is added first.
    QFile::setPermissions(file, QFile::permissions(file) | QFile::WriteOwner);
    if (!QFile::remove(file)) {
      dialogs::ShowError(Tr(IDS_50).arg(file), FParent);
      // The layout stays listed as long as its file could not be removed.
      return;
    }
  }
  // Has to come before the erase, while the pointer still refers to a living layout; a mark on
  // another layout is kept.
  SetModified(FModifiedLayout == layout ? nullptr : FModifiedLayout);
  for (auto it = FLayouts.begin(); it != FLayouts.end(); ++it)
    if (it->get() == layout) {
      FLayouts.erase(it);
      // The erase invalidates the iterator, so the loop must not go on.
      break;
    }
  FHost.LayoutsChanged(nullptr);
}

void TLayoutFiles::Save() {
  SetModified(nullptr);
  TPrintLayout* layout = FHost.SelectedLayout();
  if (!layout) return;
  try {
    layout->Save();
  } catch (const std::exception& e) {
    // The mark is put back before the message opens, so the host already knows the layout is
    // unsaved while the user reads it.
    SetModified(layout);
    dialogs::ShowError(QString::fromUtf8(e.what()), FParent);
  }
}

// Leaves the modified mark alone: exporting does not count as saving.
void TLayoutFiles::Export() {
  TPrintLayout* layout = FHost.SelectedLayout();
  if (!layout) return;
  dialogs::FileChoice choice;
  choice.caption = Tr(kSaveTitle);
  choice.fileName = ExportLayoutFileName(*layout);
  choice.filters = QStringList{Tr(kFilterXml)};
  choice.defaultSuffix = QStringLiteral("xml");
  const QString file = dialogs::Chooser().SaveFile(FParent, choice);
  if (file.isEmpty()) return;
  try {
    // A copy: the layout keeps its own file.
    layout->SaveToFile(file);
  } catch (const std::exception& e) {
    dialogs::ShowError(QString::fromUtf8(e.what()), FParent);
  }
}

void TLayoutFiles::AddImported(
    const std::function<std::unique_ptr<TPrintLayout>(const QString& newName, int units)>& import) {
  std::unique_ptr<TPrintLayout> layout;
  try {
    // What is no layout adds nothing to the dialog or the layouts folder.
    layout = import(Tr(IDS_48), NewLayoutUnits());
  } catch (const std::exception& e) {
    dialogs::ShowError(QString::fromUtf8(e.what()), FParent);
    return;
  }
  // An imported layout is new until the dialog closes: it stays listed without labels.
  AddNew(std::move(layout));
}

void TLayoutFiles::ImportFile() {
  dialogs::FileChoice choice;
  choice.caption = Tr(kOpenTitle);
  choice.filters = QStringList{Tr(kFilterXml)};
  choice.defaultSuffix = QStringLiteral("xml");
  const QString file = dialogs::Chooser().OpenFile(FParent, choice);
  if (file.isEmpty()) return;
  // Capturing by reference is fine because AddImported calls the function before it returns.
  AddImported([&](const QString& newName, int units) {
    return ImportLayoutFile(file, newName, units, FItems);
  });
}

void TLayoutFiles::ImportUrl() {
  // The address as typed; nothing typed or the question closed adds nothing.
  const QString url =
      dialogs::Chooser().Text(FParent, Tr(IDS_74), Tr(IDS_75), QString()).value_or(QString()).trimmed();
  if (url.isEmpty()) return;
  TLayoutDownloadOptions options;
  options.referrer = QGuiApplication::applicationDisplayName();
  options.proxy = settings::WebProxy(settings::TWithoutProxy::Direct);
  // The windows keep painting during the transfer; the progress window offers Cancel and the
  // dialog's commands wait meanwhile. Closing the dialog ends the transfer too.
  http::CancelToken cancel;
  // The closures hold copies of the token while the check after the transfer reads the local one,
  // so this relies on copies sharing one cancelled state.
  FCancelTransfer = [cancel] { cancel.Cancel(); };
  FParent->setEnabled(false);
  ShowProgress(Tr(kDownloading), 0);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, FParent, [cancel] {
    if (ProgressCancelled()) cancel.Cancel();
  });
  // The timer fires only while events are processed during the download; Cancel is then noticed
  // within about 50 ms.
  poll.start(50);
  QByteArray bytes;
  // The error is kept rather than shown at once, so the progress window is closed and the dialog
  // enabled again on success and failure alike before a message opens.
  QString failure;
  try {
    bytes = DownloadLayoutBytes(url, options, cancel);
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  }
  poll.stop();
  HideProgress();
  FCancelTransfer = nullptr;
  FParent->setEnabled(true);
  // Given up by the user, or the dialog is gone: nothing is told and nothing is written.
  if (cancel.IsCancelled() || !FParent->isVisible()) return;
  if (!failure.isEmpty()) {
    dialogs::ShowError(failure, FParent);
    return;
  }
  AddImported([&](const QString& newName, int units) {
    return ImportLayoutBytes(bytes, LayoutDownloadAddress(url), newName, units, FItems);
  });
}

// Only asks the transfer to stop. ImportUrl does the cleaning up when the download call returns.
void TLayoutFiles::CancelTransfer() {
  if (FCancelTransfer) FCancelTransfer();
}

}  // namespace printdlg
