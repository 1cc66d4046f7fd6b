// The layer check (check_layers.cmake) run as the build runs it, over small trees
// written for each case, with the extension's own order table.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/test_home.h"
#include "testing/test_program.h"

namespace {

// A tree that keeps the order: downward includes and links, a comment that names a
// folder above, and a file of extension/ itself, which belongs to no layer.
const std::map<std::string, std::string> kOrderlyTree = {
    {"extension/CMakeLists.txt", "add_subdirectory(core)\n"},
    {"extension/core/ids.h", "#pragma once\n"},
    {"extension/core/CMakeLists.txt", "add_library(tkextcore STATIC ids.cc)\n"},
    {"extension/forms/form.h", "#pragma once\n#include \"extension/core/ids.h\"\n"},
    {"extension/forms/form.cc",
     "#include \"extension/forms/form.h\"\n"
     "\n"
     "#include <extension/core/ids.h>\n"
     "// Reports to the toolbar (extension/toolbar/toolbar_ctrl.h).\n"},
    {"extension/forms/CMakeLists.txt",
     "# The toolbar's tkexttoolbar is not linked.\n"
     "add_library(tkextforms STATIC form.cc)\n"
     "target_link_libraries(tkextforms PUBLIC\n"
     "  tkextcore tkbase)\n"
     "tavisko_test(tkextforms_test SOURCES form_test.cc LIBS tkextforms tkextcore)\n"},
    {"extension/toolbar/toolbar_ctrl.h", "#pragma once\n#include \"extension/forms/form.h\"\n"},
    {"extension/toolbar/CMakeLists.txt",
     "add_library(tkexttoolbar STATIC toolbar_ctrl.cc)\n"
     "target_link_libraries(tkexttoolbar PUBLIC tkextforms)\n"},
};

// One tree to check and what the check should say of it. A path in changes that the orderly tree
// already has replaces that file whole; a new path adds a file.
struct LayerCase {
  const char* name;
  std::map<std::string, std::string> changes;  // files written over the orderly tree
  std::vector<std::string> problems;           // the lines the check prints; none: it passes
};

// GoogleTest finds this overload by the argument's type and uses it to show the parameter, so a
// failure names the case and doesn't dump its contents.
void PrintTo(const LayerCase& c, std::ostream* out) { *out << c.name; }

class LayerCheckTest : public ::testing::TestWithParam<LayerCase> {
 protected:
  // Writes the tree below the home, runs the check over it and keeps its lines of
  // output that name a file or a folder of the tree.
  int RunCheck(const std::map<std::string, std::string>& tree, std::vector<std::string>& problems,
               std::string& output) {
    for (const auto& [path, text] : tree) {
      // The keys are relative paths, so extension/core/ids.h lands in extension/core below the
      // home, and the home serves as the root of the source tree.
      const std::filesystem::path file = std::filesystem::path(home_.path()) / path;
      // An ofstream does not make missing folders, so they have to exist before the file is
      // opened.
      std::filesystem::create_directories(file.parent_path());
      // The temporary stream closes at the end of this statement, so the text is on disk before
      // the check starts.
      std::ofstream(file) << text;
    }
    // CMake wants the -D definitions ahead of -P, or the script would not see them. LAYER_TABLE is
    // joined to the text before it at compile time and so must be a string literal. The streams
    // are merged because CMake writes errors to stderr and the tests look at everything in one
    // text.
    TestProgram check(CMAKE_PROGRAM, {"-DROOT=" + home_.path(), "-DLAYERS=" LAYER_TABLE, "-P", LAYER_CHECK},
                      TestProgram::Errors::kMerged);
    EXPECT_TRUE(check.started());
    EXPECT_TRUE(check.ReadToEnd(std::chrono::minutes(1)));
    output = check.output();
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      // The slash matters: it keeps out the closing line "extension layer order kept", as well as
      // CMake's own wording around an error.
      if (line.starts_with("extension/")) problems.push_back(line);
    }
    return check.Wait();
  }

  // GoogleTest makes a new fixture for each case, so each has a TestHome of its own and no files
  // left by another case.
  TestHome home_;
};

// Runs one case from tree to verdict: the reported lines, the exit status and the closing message
// must all agree. A case without problems has to pass, so a check that rejected everything would
// fail here too.
TEST_P(LayerCheckTest, FailsNamingEachEdgeThatRunsUp) {
  const LayerCase& c = GetParam();
  // A copy, as the orderly tree is shared by all the cases.
  std::map<std::string, std::string> tree = kOrderlyTree;
  for (const auto& [path, text] : c.changes) tree[path] = text;
  std::vector<std::string> problems;
  std::string output;
  const int status = RunCheck(tree, problems, output);
  // The vectors are compared whole, so an extra line, a missing one or a different order fails;
  // the full output is shown then.
  EXPECT_EQ(problems, c.problems) << output;
  if (c.problems.empty()) {
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("extension layer order kept"), std::string::npos) << output;
  } else {
    EXPECT_NE(status, 0) << output;
    // The closing message must count the same problems: for IncludesAboveInTwoFiles it has to
    // contain "2 of the extension's includes and links break".
    EXPECT_NE(output.find(std::to_string(c.problems.size()) + " of the extension's includes and links break"),
              std::string::npos)
        << output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Trees, LayerCheckTest,
    ::testing::Values(
        LayerCase{"Orderly", {}, {}},
        LayerCase{"IncludeOfAFolderAbove",
                  {{"extension/forms/form.cc",
                    "#include \"extension/forms/form.h\"\n"
                    "\n"
                    "  #  include \"extension/toolbar/toolbar_ctrl.h\"\n"}},
                  {"extension/forms/form.cc:3: forms includes extension/toolbar/toolbar_ctrl.h of toolbar, which "
                   "comes after forms in the layer order"}},
        LayerCase{"IncludesAboveInTwoFiles",
                  {{"extension/core/ids.h", "#pragma once\n#include <extension/forms/form.h>\n"},
                   {"extension/forms/form.h", "#pragma once\n\n\n#include \"extension/toolbar/toolbar_ctrl.h\"\n"}},
                  {"extension/core/ids.h:2: core includes extension/forms/form.h of forms, which comes after core "
                   "in the layer order",
                   "extension/forms/form.h:4: forms includes extension/toolbar/toolbar_ctrl.h of toolbar, which "
                   "comes after forms in the layer order"}},
        LayerCase{"LinkOfATargetAbove",
                  {{"extension/forms/CMakeLists.txt",
                    "add_library(tkextforms STATIC form.cc)\n"
                    "target_link_libraries(tkextforms PUBLIC tkextcore\n"
                    "  tkbase tkexttoolbar)\n"}},
                  {"extension/forms/CMakeLists.txt:3: forms links tkexttoolbar of toolbar, which comes after forms "
                   "in the layer order"}},
        LayerCase{"TestLinkOfATargetAbove",
                  {{"extension/core/CMakeLists.txt",
                    "add_library(tkextcore STATIC ids.cc)\n"
                    "tavisko_test(tkextcore_test THREADS\n"
                    "  SOURCES ids_test.cc\n"
                    "  LIBS tkextcore tkextforms)\n"}},
                  {"extension/core/CMakeLists.txt:4: core links tkextforms of forms, which comes after core in the "
                   "layer order"}},
        LayerCase{"FolderNotInTheOrder",
                  {{"extension/gadgets/gadget.h", "#pragma once\n"},
                   {"extension/forms/form.h", "#pragma once\n#include \"extension/gizmos/gizmo.h\"\n"}},
                  {"extension/gadgets: gadgets is not in the layer order (" LAYER_TABLE ")",
                   "extension/forms/form.h:2: forms includes extension/gizmos/gizmo.h of gizmos, and gizmos is not "
                   "in the layer order (" LAYER_TABLE ")"}}),
    [](const ::testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

}  // namespace
