// The #include graph of the tree between units: a header and its source are one unit (their
// path without the ending), and a unit uses another when one of its files includes the other's
// header. Units that use each other, directly or round a longer path, form a circle: the one
// meant to be below reaches back into the one above it, so neither can be changed, built or
// tested without the other. The circles the tree keeps are the few groups listed below, each one
// piece by design; any other circle fails with its path.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Graph = std::map<std::string, std::set<std::string>>;

// The folders whose files make the program; tests, benchmarks and fuzz targets are left out.
const char* const kSourceFolders[] = {"app", "core", "workspace", "printing", "disc",
                                      "services", "controls", "platform"};

std::string UnitOf(const std::string& path) { return path.substr(0, path.rfind('.')); }

// The quoted includes of a file, as written.
std::vector<std::string> Includes(const fs::path& file) {
  std::vector<std::string> found;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const size_t hash = line.find_first_not_of(" \t");
    if (hash == std::string::npos || line[hash] != '#') continue;
    const size_t word = line.find_first_not_of(" \t", hash + 1);
    if (word == std::string::npos || line.compare(word, 7, "include") != 0) continue;
    const size_t open = line.find('"', word + 7);
    const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close != std::string::npos) found.push_back(line.substr(open + 1, close - open - 1));
  }
  return found;
}

// Unit to the units it uses, over the .h and .cpp files of the folders under root; includes of
// files outside them (Qt, the system, generated headers) are no edges.
Graph IncludeGraph(const fs::path& root, const std::vector<std::string>& folders) {
  std::set<std::string> files;
  for (const std::string& folder : folders) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
        files.insert(fs::relative(entry.path(), root).generic_string());
    }
  }
  Graph graph;
  for (const std::string& file : files) {
    const std::string unit = UnitOf(file);
    graph[unit];
    for (const std::string& include : Includes(root / file))
      if (files.count(include) && UnitOf(include) != unit) graph[unit].insert(UnitOf(include));
  }
  return graph;
}

// The groups of two or more units that reach each other (strongly connected components).
std::vector<std::set<std::string>> Circles(const Graph& graph) {
  std::map<std::string, int> index, low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::vector<std::set<std::string>> circles;
  int next = 0;
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    index[v] = low[v] = next++;
    stack.push_back(v);
    onStack.insert(v);
    if (const auto it = graph.find(v); it != graph.end())
      for (const std::string& w : it->second) {
        if (!index.count(w)) {
          visit(w);
          low[v] = std::min(low[v], low[w]);
        } else if (onStack.count(w)) {
          low[v] = std::min(low[v], index[w]);
        }
      }
    if (low[v] != index[v]) return;
    std::set<std::string> group;
    std::string w;
    do {
      w = stack.back();
      stack.pop_back();
      onStack.erase(w);
      group.insert(w);
    } while (w != v);
    if (group.size() > 1) circles.push_back(group);
  };
  for (const auto& [unit, uses] : graph)
    if (!index.count(unit)) visit(unit);
  return circles;
}

// One shortest way round a group from start: "a -> b -> a".
std::string Path(const Graph& graph, const std::set<std::string>& group, const std::string& start) {
  std::map<std::string, std::string> from;
  std::vector<std::string> queue{start};
  for (size_t i = 0; i < queue.size(); ++i) {
    for (const std::string& w : graph.at(queue[i])) {
      if (!group.count(w)) continue;
      if (w == start) {
        std::vector<std::string> way{start};
        for (std::string at = queue[i]; at != start; at = from[at]) way.push_back(at);
        way.push_back(start);
        std::reverse(way.begin(), way.end());
        std::string text;
        for (const std::string& unit : way) text += (text.empty() ? "" : " -> ") + unit;
        return text;
      }
      if (!from.count(w)) {
        from[w] = queue[i];
        queue.push_back(w);
      }
    }
  }
  return start;
}

// A circle the tree keeps: its units are named whole, or by their folder ("core/objects/").
struct KeptCircle {
  const char* why;
  std::vector<std::string> units;

  bool Holds(const std::string& unit) const {
    return std::any_of(units.begin(), units.end(), [&](const std::string& u) {
      return u == unit || (u.back() == '/' && unit.compare(0, u.size(), u) == 0);
    });
  }
  bool Holds(const std::set<std::string>& group) const {
    return std::all_of(group.begin(), group.end(), [&](const std::string& u) { return Holds(u); });
  }
};

const KeptCircle kKept[] = {
    {"the design: the label, its parts and objects know each other, and it reads and writes itself",
     {"core/document/", "core/objects/", "core/contents/contents_on_parts",
      "core/drawing/object_compositing", "core/stream/document_stream"}},
    {"the model's globals and the host they reach", {"core/common/globals", "core/document/label_host"}},
    {"the document window with its action rows, host and command hooks",
     {"workspace/document/frm_doc", "workspace/document/doc_actions",
      "workspace/document/doc_command_hooks", "workspace/document/doc_host"}},
    {"the main window with its command table and its drop handler",
     {"workspace/main/frm_veltrane_main", "workspace/main/main_actions", "workspace/main/dropped_files"}},
    {"the theme and its style bridge", {"controls/theme", "controls/theme_style"}},
    {"the HTTP client and its proxy", {"platform/http/curl_proxy", "platform/http/http_client"}},
    {"the printer and its PDF job", {"platform/printer/pdf_job", "platform/printer/printer"}},
    {"the picture classes and their codecs", {"platform/imaging/codecs", "platform/imaging/dib_graphic"}},
    {"the rich text and its render cache", {"platform/richtext/render_cache", "platform/richtext/rich_text"}},
};

bool Kept(const std::set<std::string>& group) {
  return std::any_of(std::begin(kKept), std::end(kKept), [&](const KeptCircle& k) { return k.Holds(group); });
}

// The circles of graph that no kept group holds, each as a path through a unit that is the new
// part of it (a unit of no kept group, if it has one).
std::vector<std::string> NewCircles(const Graph& graph) {
  std::vector<std::string> found;
  for (const std::set<std::string>& group : Circles(graph)) {
    if (Kept(group)) continue;
    const auto outside = std::find_if(group.begin(), group.end(),
                                      [](const std::string& unit) { return !Kept({unit}); });
    found.push_back(Path(graph, group, outside != group.end() ? *outside : *group.begin()));
  }
  return found;
}

void Write(const QTemporaryDir& dir, const std::string& name, const std::string& text) {
  const fs::path path = fs::path(dir.path().toStdString()) / name;
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A small tree: a form and its command include each other through their sources, a third unit
// only uses them, and a header of the system is no edge.
TEST(IncludeCircles, ACircleThroughTwoSourcesIsFoundWithItsPath) {
  QTemporaryDir dir;
  Write(dir, "printing/ui/frm_x.h", "#pragma once\n#include <QDialog>\n");
  Write(dir, "printing/ui/frm_x.cpp", "#include \"printing/ui/frm_x.h\"\n  #  include \"printing/ui/x_command.h\"\n");
  Write(dir, "printing/ui/x_command.h", "#pragma once\n");
  Write(dir, "printing/ui/x_command.cpp", "#include \"printing/ui/x_command.h\"\n#include \"printing/ui/frm_x.h\"\n");
  Write(dir, "workspace/user.cpp", "#include \"printing/ui/frm_x.h\"\n#include \"printing/ui/x_command.h\"\n");
  const Graph graph = IncludeGraph(dir.path().toStdString(), {"printing", "workspace"});
  EXPECT_EQ(NewCircles(graph),
            std::vector<std::string>{"printing/ui/frm_x -> printing/ui/x_command -> printing/ui/frm_x"});

  // Broken by a file below both: no circle.
  Write(dir, "printing/ui/x_command.cpp", "#include \"printing/ui/x_command.h\"\n#include \"printing/ui/x_jobs.h\"\n");
  Write(dir, "printing/ui/x_jobs.h", "#pragma once\n");
  EXPECT_TRUE(NewCircles(IncludeGraph(dir.path().toStdString(), {"printing", "workspace"})).empty());
}

TEST(IncludeCircles, TheTreeHasNoneButTheKeptOnes) {
  const Graph graph = IncludeGraph(QUILLORA_SOURCE_DIR, {std::begin(kSourceFolders), std::end(kSourceFolders)});
  ASSERT_GT(graph.size(), 150u) << "the sources were not found under " << QUILLORA_SOURCE_DIR;
  std::ostringstream report;
  for (const std::string& circle : NewCircles(graph)) report << "\n  " << circle;
  EXPECT_TRUE(report.str().empty()) << "include circles:" << report.str();
}

}  // namespace
