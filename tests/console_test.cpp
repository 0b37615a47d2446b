#include "platform/console.h"

#include "support/pc_fixture.h"

namespace {

using testing_support::PcFixture;
using ConsoleTest = PcFixture;

TEST_F(ConsoleTest, WritesAtTheCursorInTheCurrentColours) {
    platform::Console& con = platform::console();
    con.window(1, 1, 80, 25);
    con.textColor(12 + 128);
    con.textBackground(1);
    con.gotoXY(34, 4);
    con.write("ZIRKOVAD");
    EXPECT_EQ(textAt(33, 3, 8), "ZIRKOVAD");
    EXPECT_EQ(attrAt(33, 3), 0x80 | 0x10 | 12);
    EXPECT_EQ(con.whereX(), 42);
}

}  // namespace
