// The side panel's tree of a small database, as a login builds it, in the system's
// fonts, against its golden picture (testing/golden_pictures.h tells how goldens are made again).
#include <gtest/gtest.h>

#include "extension/dbclient/session_test_support.h"
#include "extension/settings/settings_table.h"
#include "extension/sidepanel/side_panel_test_support.h"
#include "platform/win/shell/text_measure.h"
#include "platform/win/shell/window_picture.h"
#include "testing/golden_pictures.h"

namespace {

// The database, its branches and the open folder of personal data, with "My Bank"
// selected; the dated lines of "Database Information" stay folded away.
TEST_F(SidePanelTreeTest, GoldenPictureOfTheBuiltTree) {
  UseFixedTextMeasure(false);
  RawSetNumber(kDBEnableDisplayValues, 0);
  LogIn(true);
  ASSERT_NE(MakePanel(), nullptr);
  ASSERT_TRUE(SetWindowPos(tree(), nullptr, 0, 0, 220, 260, SWP_NOZORDER));
  HTREEITEM bank = Item({"Family", "My Personal Data", "My Bank"});
  ASSERT_NE(bank, nullptr);
  SendMessageA(tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(bank));
  WindowPicture picture;
  const bool painted = PaintWindow(tree(), &picture);
  UseFixedTextMeasure(true);
  ASSERT_TRUE(painted);
  EXPECT_TRUE(golden_pictures::MatchesGolden(picture, "side_panel_tree"));
}

}  // namespace
