/*
 * Runs a private cupsd out of a temporary folder and drives it for tests. Start creates the
 * folder, picks a port, writes the configuration and the printer description, launches the
 * process, waits until it takes connections, adds the queue with lpadmin and then points the
 * printing library at it. The folder, the port and the child process are state the other methods
 * build on, so Start has to come before them. Jobs and WaitForJobs ask the scheduler over IPP,
 * while the log readers open files in the folder. The two free functions at the end need no
 * scheduler: they examine a PDF with command-line tools.
 */
#include "tests/cups_scheduler/cups_scheduler.h"

#include <arpa/inet.h>
#include <signal.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QRegularExpression>
#include <algorithm>

#include "platform/printer/printer.h"

namespace cupstest {

namespace {

// The printer description given to lpadmin for each queue. Its cupsFilter2 line names "-" as the
// filter, so a PDF job goes on as PDF without a conversion program. Sizes are in points: A4 is 595
// x 842 and its imageable area 12 18 583 824, which leaves 12 at the left and right (595 - 583)
// and 18 at the top and bottom (842 - 824).
const char kPpd[] = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "QLABELS.PPD"
*Manufacturer: "Quillora Tests"
*Product: "(Label Test Printer)"
*ModelName: "Quillora Label Test Printer"
*ShortNickName: "Label Test Printer"
*NickName: "Quillora Label Test Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsManualCopies: False
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*OpenUI *Resolution/Resolution: PickOne
*OrderDependency: 5 AnySetup *Resolution
*DefaultResolution: 600dpi
*Resolution 600dpi/600 DPI: "<</HWResolution[600 600]>>setpagedevice"
*CloseUI: *Resolution
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "12 18 583 824"
*ImageableArea Letter/US Letter: "12 18 600 774"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
*OpenUI *InputSlot/Paper Source: PickOne
*OrderDependency: 20 AnySetup *InputSlot
*DefaultInputSlot: Tray1
*InputSlot Tray1/Main Tray: "<</MediaPosition 0>>setpagedevice"
*InputSlot Manual/Manual Feed: "<</MediaPosition 1>>setpagedevice"
*InputSlot LabelTray/Label Tray: "<</MediaPosition 2>>setpagedevice"
*CloseUI: *InputSlot
*OpenUI *MediaType/Media Type: PickOne
*OrderDependency: 30 AnySetup *MediaType
*DefaultMediaType: Plain
*MediaType Plain/Plain Paper: "<</MediaType(Plain)>>setpagedevice"
*MediaType Glossy/Glossy Labels: "<</MediaType(Glossy)>>setpagedevice"
*MediaType Disc/Printable Disc: "<</MediaType(Disc)>>setpagedevice"
*CloseUI: *MediaType
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)PPD";

// Binding to port 0 lets the kernel choose an unused port, and getsockname reads back which one it
// was. The socket is closed before the return so that cupsd can bind the same port. 0 means that a
// step failed.
int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

// A completed connect proves that something listens on the loopback port; nothing is sent, so it
// does not show that requests are answered.
bool Accepts(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return ok;
}

// Replaces an existing file; a write that takes fewer bytes than given counts as a failure.
bool WriteText(const QString& path, const QByteArray& text) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

}  // namespace

TCupsScheduler::TCupsScheduler() = default;

// Keeps the child process from outliving the test that started it.
TCupsScheduler::~TCupsScheduler() { Stop(); }

QString TCupsScheduler::Server() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

// Needs the folder that Start creates.
QString TCupsScheduler::OutputFile() const { return dir_->path() + "/out/job.pdf"; }

bool TCupsScheduler::Start() {
  // The folders are named because the sbin ones are often not in an ordinary user's PATH.
  const QString cupsd = QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/usr/bin"});
  const QString lpadmin = QStandardPaths::findExecutable("lpadmin", {"/usr/sbin", "/usr/bin"});
  if (cupsd.isEmpty() || lpadmin.isEmpty()) {
    error_ = "cupsd or lpadmin is not installed (scripts/install-deps.sh installs them)";
    return false;
  }
  // The XXXXXX becomes a unique ending. A second Start replaces the object, which deletes the
  // former folder with its logs and output.
  dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/quillora-cups-XXXXXX");
  if (!dir_->isValid()) {
    error_ = "cannot create a folder for the scheduler";
    return false;
  }
  const QString root = dir_->path();
  // The filters run as the scheduler's user, not as us: they must reach the spool.
  QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                  QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                  QFile::ExeOther);
  QDir d(root);
  for (const char* sub : {"conf", "conf/ppd", "spool", "spool/tmp", "cache", "state", "log", "out"})
    d.mkpath(sub);
  port_ = FreePort();
  if (port_ == 0) {
    error_ = "no free port on 127.0.0.1";
    return false;
  }
  // Listens on the loopback address alone. No authentication is asked for, so lpadmin can change
  // queues without a password. PreserveJobHistory keeps finished jobs known to the scheduler,
  // which Jobs relies on to list them.
  const QByteArray cupsdConf = QStringLiteral(
      "LogLevel info\n"
      "Listen 127.0.0.1:%1\n"
      "Browsing No\n"
      "BrowseLocalProtocols none\n"
      "DefaultShared No\n"
      "WebInterface No\n"
      "DefaultAuthType None\n"
      "PreserveJobHistory Yes\n"
      "PreserveJobFiles No\n"
      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
      "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                                   .arg(port_)
                                   .toUtf8();
  // FileDevice Yes is needed for the "file:" devices of the queues, which cupsd refuses otherwise.
  // The folders all lie under the temporary root, the log folder being where PageLog and
  // ErrorLogTail look; filters and data come from the installed CUPS.
  const QByteArray filesConf = QStringLiteral(
      "User lp\nGroup lp\nSystemGroup root\n"
      "ServerRoot %1/conf\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\n"
      "StateDir %1/state\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
      "PageLog %1/log/page_log\nFileDevice Yes\n"
      "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n")
                                   .arg(root)
                                   .toUtf8();
  if (!WriteText(root + "/conf/cupsd.conf", cupsdConf) ||
      !WriteText(root + "/conf/cups-files.conf", filesConf) ||
      !WriteText(root + "/labels.ppd", kPpd)) {
    error_ = "cannot write the scheduler's configuration";
    return false;
  }
  cupsd_.setProcessChannelMode(QProcess::MergedChannels);
  // -f keeps cupsd in the foreground: the process held in cupsd_ is then the scheduler itself, and
  // the signals of Stop, Kill, Pause and Resume reach it.
  cupsd_.start(cupsd, {"-f", "-c", root + "/conf/cupsd.conf", "-s", root + "/conf/cups-files.conf"});
  if (!cupsd_.waitForStarted(5000)) {
    error_ = "cupsd did not start: " + cupsd_.errorString();
    return false;
  }
  // A started process does not listen yet, so the port is tried every 50 ms, for at most 15 s.
  // Without this wait lpadmin could run before there is anything to connect to.
  QDeadlineTimer deadline(15000);
  while (!Accepts(port_)) {
    if (cupsd_.state() != QProcess::Running || deadline.hasExpired()) {
      error_ = "cupsd did not come up: " + QString::fromLocal8Bit(cupsd_.readAll()) + ErrorLogTail();
      Stop();
      return false;
    }
    QThread::msleep(50);
  }
  // -E after -p enables the queue and lets it accept jobs; placed before -p it would ask for
  // encryption instead. The second call makes the queue the default.
  if (!RunLpadmin({"-p", QueueName(), "-E", "-v", "file:" + OutputFile(), "-P", root + "/labels.ppd"}) ||
      !RunLpadmin({"-d", QueueName()})) {
    Stop();
    return false;
  }
  // Comes last, so the library is given the address once the queue is there.
  printer::SetPrintServer(Server());
  return true;
}

// Passes the private address in CUPS_SERVER, so the command changes this scheduler and not the
// machine's own. On failure the arguments and what lpadmin printed become the error text.
bool TCupsScheduler::RunLpadmin(const QStringList& args) {
  const QString lpadmin = QStandardPaths::findExecutable("lpadmin", {"/usr/sbin", "/usr/bin"});
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("CUPS_SERVER", Server());
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(lpadmin, args);
  if (!p.waitForFinished(20000) || p.exitCode() != 0) {
    error_ = "lpadmin " + args.join(' ') + " failed: " + QString::fromLocal8Bit(p.readAll());
    // Still running here means the wait timed out; the process is ended before p is destroyed.
    if (p.state() != QProcess::NotRunning) {
      p.kill();
      p.waitForFinished(2000);
    }
    return false;
  }
  return true;
}

// Asks with SIGTERM first and kills after 5 s. A scheduler halted by Pause cannot act on SIGTERM,
// so it ends through the kill, which works on a stopped process too. Calling it with nothing
// running does nothing.
void TCupsScheduler::Stop() {
  if (cupsd_.state() != QProcess::NotRunning) {
    cupsd_.terminate();
    if (!cupsd_.waitForFinished(5000)) {
      cupsd_.kill();
      cupsd_.waitForFinished(2000);
    }
    printer::SetPrintServer(QString());
  }
}

// Unlike Stop it gives cupsd no chance to wind up, and it leaves the library's server setting
// alone. The wait lets the process be gone on return.
void TCupsScheduler::Kill() {
  if (cupsd_.state() == QProcess::NotRunning) return;
  cupsd_.kill();
  cupsd_.waitForFinished(5000);
}

// The kernel goes on completing connections to the listening socket of a stopped process, so a
// client connects and then waits for a reply.
void TCupsScheduler::Pause() {
  if (cupsd_.state() != QProcess::NotRunning) ::kill(static_cast<pid_t>(cupsd_.processId()), SIGSTOP);
}

void TCupsScheduler::Resume() {
  if (cupsd_.state() != QProcess::NotRunning) ::kill(static_cast<pid_t>(cupsd_.processId()), SIGCONT);
}

bool TCupsScheduler::RemoveQueue() { return RunLpadmin({"-x", QueueName()}); }

// The name also names the output file: "extra" writes to out/extra.pdf. Without -d the default
// queue stays as it is.
bool TCupsScheduler::AddQueue(const QString& name) {
  if (!dir_) return false;
  return RunLpadmin({"-p", name, "-E", "-v", "file:" + dir_->path() + "/out/" + name + ".pdf", "-P",
                     dir_->path() + "/labels.ppd"});
}

namespace {

// Reads the job groups of a reply: one TJobInfo per group.
std::vector<TJobInfo> ReadJobs(ipp_t* resp) {
  // The reply is one flat list in which a nameless attribute separates the groups. For operation
  // attributes, separator, job 1, separator, job 2, the first flush drops an entry whose Id is
  // still 0, the second stores job 1 and the one after the loop stores job 2.
  std::vector<TJobInfo> out;
  TJobInfo job;
  auto flush = [&] {
    if (job.Id != 0) out.push_back(job);
    job = TJobInfo();
  };
  for (ipp_attribute_t* a = ippFirstAttribute(resp); a != nullptr; a = ippNextAttribute(resp)) {
    if (ippGetName(a) == nullptr) {
      flush();
      continue;
    }
    // Skips the reply's operation attributes, such as its charset and language.
    if (ippGetGroupTag(a) != IPP_TAG_JOB) continue;
    const QString name = QString::fromUtf8(ippGetName(a));
    char buf[1024];
    ippAttributeString(a, buf, sizeof buf);
    job.Attributes[name] = QString::fromUtf8(buf);
    if (name == "job-id") job.Id = ippGetInteger(a, 0);
    if (name == "job-state") job.State = ippGetInteger(a, 0);
  }
  // No separator follows the last group, so it is stored here.
  flush();
  return out;
}

}  // namespace

// Lists the jobs in one request, then asks again for each job. The list is empty when the
// scheduler cannot be reached.
std::vector<TJobInfo> TCupsScheduler::Jobs() {
  std::vector<TJobInfo> out;
  http_t* http = httpConnect2("127.0.0.1", port_, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1,
                              5000, nullptr);
  if (http == nullptr) return out;
  ipp_t* req = ippNewRequest(IPP_OP_GET_JOBS);
  // This address stands for the scheduler as a whole, so jobs of further queues are listed too.
  // "all" is needed because the default leaves out finished jobs.
  ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
  ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
  // cupsDoRequest frees the request itself; the reply is ours to delete.
  if (ipp_t* resp = cupsDoRequest(http, req, "/")) {
    out = ReadJobs(resp);
    ippDelete(resp);
  }
  // A finished job's options are only kept on disk: ask for each job's own attributes.
  for (TJobInfo& job : out) {
    ipp_t* jr = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = QStringLiteral("ipp://localhost/jobs/%1").arg(job.Id).toUtf8();
    ippAddString(jr, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(jr, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
    if (ipp_t* resp = cupsDoRequest(http, jr, "/")) {
      const auto full = ReadJobs(resp);
      // Without a usable answer the job keeps what the list told of it.
      if (!full.empty()) job = full.front();
      ippDelete(resp);
    }
  }
  httpClose(http);
  // Job ids grow with each new job, so this order is oldest first.
  std::sort(out.begin(), out.end(), [](const TJobInfo& a, const TJobInfo& b) { return a.Id < b.Id; });
  return out;
}

// States from 7 up are final, so jobs in states 9 and 5 still count as busy and 9 and 8 do not.
// The list is asked for anew every 100 ms; having no jobs counts as finished.
bool TCupsScheduler::WaitForJobs(int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!deadline.hasExpired()) {
    bool busy = false;
    for (const TJobInfo& j : Jobs())
      if (j.State < 7) busy = true;
    if (!busy) return true;
    QThread::msleep(100);
  }
  return false;
}

QStringList TCupsScheduler::PageLog() const {
  QFile f(dir_->path() + "/log/page_log");
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Takes the last 2000 bytes, for Start's error message. Gives an empty text before the folder or
// the log exists.
QString TCupsScheduler::ErrorLogTail() const {
  if (!dir_) return {};
  QFile f(dir_->path() + "/log/error_log");
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll().right(2000));
}

namespace {

// A missing tool, a run over 60 s and a non-zero exit code all give an empty result, just like a
// tool that prints nothing.
QByteArray RunTool(const QString& tool, const QStringList& args) {
  const QString exe = QStandardPaths::findExecutable(tool);
  if (exe.isEmpty()) return {};
  QProcess p;
  p.start(exe, args);
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished(2000);
    return {};
  }
  return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

}  // namespace

// Picks the numbers from pdfinfo's text: "Pages: 3" gives 3, "Page size: 595 x 842 pts" gives 595
// by 842. A line that is not found leaves its field at the default.
TPdfInfo ReadPdfInfo(const QString& path) {
  TPdfInfo info;
  const QString text = QString::fromUtf8(RunTool("pdfinfo", {path}));
  const auto pages = QRegularExpression(R"(Pages:\s+(\d+))").match(text);
  if (pages.hasMatch()) info.Pages = pages.captured(1).toInt();
  const auto size = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)").match(text);
  if (size.hasMatch()) info.PageSizePt = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
  return info;
}

// -singlefile makes pdftoppm write exactly prefix.png, without a page number in the name. The
// picture is loaded before dir goes out of scope and deletes the file.
QImage RasterisePdfPage(const QString& path, int page, int dpi) {
  QTemporaryDir dir;
  if (!dir.isValid()) return {};
  const QString prefix = dir.path() + "/page";
  RunTool("pdftoppm", {"-png", "-r", QString::number(dpi), "-f", QString::number(page), "-l",
                       QString::number(page), "-singlefile", path, prefix});
  return QImage(prefix + ".png");
}

}  // namespace cupstest
