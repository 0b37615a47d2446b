// The emulated PC with the game's keyboard handler in vector 9, for one test.
#pragma once

#include "keyboard/key_state.h"
#include "support/pc_fixture.h"

namespace testing_support {

class KeyboardFixture : public PcFixture {
  protected:
    void SetUp() override {
        PcFixture::SetUp();
        keyboard::installKeyboard();
    }
    void TearDown() override {
        keyboard::removeKeyboard();
        PcFixture::TearDown();
    }
    // How many keys the game's table has down.
    static int heldCount() {
        int n = 0;
        for (uint8_t down : keyboard::keyDown) {
            n += down != 0;
        }
        return n;
    }
};

}  // namespace testing_support
