#pragma once
// A private print scheduler for tests: cupsd on 127.0.0.1 at a free port, with its own server
// root, spool, cache, state and log folders, no browsing and no DNS-SD, and one queue
// ("labels") whose PPD offers A4 and Letter, three paper sources and three media types and
// whose device is a file. The printing library is pointed at it while it runs.
#include <QImage>
#include <QProcess>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <map>
#include <memory>

namespace cupstest {

struct TJobInfo {
  int Id = 0;
  int State = 0;  // IPP job state: 9 completed, 7 cancelled, 8 aborted
  std::map<QString, QString> Attributes;  // job attributes as text (first value)
};

class TCupsScheduler {
 public:
  TCupsScheduler();
  ~TCupsScheduler();
  TCupsScheduler(const TCupsScheduler&) = delete;
  TCupsScheduler& operator=(const TCupsScheduler&) = delete;

  // Starts the scheduler and adds the queue; false with Error() when it cannot run here.
  bool Start();
  void Stop();
  // Kills the scheduler at once; the printing library still points at its address.
  void Kill();
  // Stops (SIGSTOP) and resumes (SIGCONT) the scheduler: a stalled scheduler that still takes
  // connections but answers nothing.
  void Pause();
  void Resume();
  // Removes the queue; false with Error() when lpadmin fails.
  bool RemoveQueue();
  // Adds a further queue of the same printer, not the default, whose device is a file of its
  // own; false with Error() when lpadmin fails.
  bool AddQueue(const QString& name);
  QString Error() const { return error_; }
  QString Server() const;  // "127.0.0.1:port"
  QString QueueName() const { return QStringLiteral("labels"); }
  // Where the queue writes each job (the last job's document).
  QString OutputFile() const;
  // Every job the scheduler has seen, oldest first.
  std::vector<TJobInfo> Jobs();
  // Waits (at most timeoutMs) until every job has finished; false on time-out.
  bool WaitForJobs(int timeoutMs = 30000);
  // The page log's lines.
  QStringList PageLog() const;
  QString ErrorLogTail() const;

 private:
  bool RunLpadmin(const QStringList& args);

  std::unique_ptr<QTemporaryDir> dir_;
  QProcess cupsd_;
  int port_ = 0;
  QString error_;
};

// What poppler's tools say of a PDF file: its page count and first page size in points;
// pages 0 when the file cannot be read or the tools are missing.
struct TPdfInfo {
  int Pages = 0;
  QSizeF PageSizePt;
};
TPdfInfo ReadPdfInfo(const QString& path);
// One page (1-based) rasterised at dpi; a null picture when it cannot be.
QImage RasterisePdfPage(const QString& path, int page, int dpi);

}  // namespace cupstest

// In a test: starts a scheduler or skips the test with the reason.
#define QUILLORA_START_CUPS(sched)                                                     \
  do {                                                                                 \
    if (!(sched).Start())                                                              \
      GTEST_SKIP() << "no print scheduler can run here: " << (sched).Error().toStdString(); \
  } while (0)
