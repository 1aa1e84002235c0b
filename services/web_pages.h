#pragma once
// The maker's web pages the program links to (opened with the tracking query of OpenWebLink).
#include <QString>

inline const QString kProductWebPage = QStringLiteral("https://www.mirefold.example/quillora/");
inline const QString kSupportWebPage = QStringLiteral("https://www.mirefold.example/quillora/support/");
inline const QString kSupportForumPage = QStringLiteral("https://forum.mirefold.example/quillora/");
inline const QString kSupportEmail = QStringLiteral("mailto:support@mirefold.example");
// The server of the update information page ("/updates/vtnxfree.html?ed=free&ver=...").
inline const QString kUpdateServer = QStringLiteral("http://www.mirefold.example");
// Where error reports are posted.
inline const QString kErrorReportAddress = QStringLiteral("https://bugs.mirefold.example/quillora/report");
