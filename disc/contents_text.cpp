/*
 * Turns a nested contents list into indented text by walking it with an explicit stack, and builds
 * the one-folder list that holds an audio CD's titles.
 */
#include "disc/contents_text.h"

#include "core/contents/contents_list.h"

#include <algorithm>
#include <vector>

void ListToText(QString& text, const core::TFileList& list, int level) {
  struct Frame {
    const core::TFileList* list;
    int next;
    int level;
  };
  std::vector<Frame> stack{{&list, 0, level}};
  const QString lineEnd = QStringLiteral("\r\n");
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next >= f.list->Count()) {
      stack.pop_back();
      continue;
    }
    // Advanced before the push below, which may move the frames and leave f dangling; the parent
    // then resumes at its next entry once the sub-list is done.
    const int i = f.next++;
    text += QString(2 * std::max(0, f.level), u' ') + f.list->Strings(i) + lineEnd;
    if (const core::TFileList* sub = f.list->Objects(i)) stack.push_back({sub, 0, f.level + 1});
  }
}

void ListFromCddbLines(core::TFileList& list, const QStringList& lines, bool numerate) {
  if (lines.isEmpty()) return;
  list.Clear();
  core::TFileList* tracks = list.AddFolder(lines.first());
  tracks->Add(QString());
  for (int i = 1; i < lines.size(); ++i)
    tracks->Add(numerate ? QString::number(i) + QStringLiteral(". ") + lines[i] : lines[i]);
}
