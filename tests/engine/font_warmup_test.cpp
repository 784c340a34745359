// Fonts made ready on another thread while the program starts: a program that stops before
// its Qt application still ends, and laying text out while the font list is being built
// gives the text.
#include "support.h"

#include "engine/font_warmup.h"
#include "engine/qt_engine.h"

#include <gtest/gtest.h>

namespace tz::engine::test {
namespace {

TEST(FontWarmUp, EndsWithoutAnApplicationAndLetsTheLayoutRunAlongside) {
  { FontWarmUp stoppedEarly; }
  for (int i = 0; i < 3; ++i) {
    FontWarmUp warmUp;
    const auto withApplication = warmUp.applicationCreated();
    QTemporaryDir dir;
    QtEngine engine;
    engine.open(writeFile(dir, "t.xml", R"(<report name="R" units="pt"><page name="P" margin="0"><block>
      <text x="0" y="0" w="300" font-family="DejaVu Sans" font-size="9">Ünïcode ✓ 123</text>
    </block></page></report>)"));
    const Document doc = engine.layout();
    ASSERT_EQ(doc.pages.size(), 1u);
    EXPECT_EQ(doc.pageText(0), QString::fromUtf8("Ünïcode ✓ 123"));
  }
}

}  // namespace
}  // namespace tz::engine::test
