// A fresh emulated PC on the headless backend, installed as the game's PC for one test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "keyboard/pad_layout.h"
#include "pc/console.h"
#include "pc/pc.h"
#include "pc/pc_keys.h"
#include "platform/headless/headless_backend.h"

namespace testing_support {

class PcFixture : public ::testing::Test {
  protected:
    void SetUp() override { makePc(pc::PcConfig{}); }
    void TearDown() override { pc::installPc(nullptr); }

    // Replaces the PC, e.g. to inject another adapter code.
    void makePc(pc::PcConfig config) {
        pc::installPc(nullptr);
        backend = std::make_unique<platform::headless::HeadlessBackend>(keyboard::padLayout());
        machine = std::make_unique<pc::Pc>(*backend, config);
        pc::installPc(machine.get());
        pc::console().reset();
    }

    // Character and attribute of a text cell, 0-based column and row.
    uint8_t charAt(int column, int row) const {
        return machine->videoMemory()[(row * 80 + column) * 2];
    }
    uint8_t attrAt(int column, int row) const {
        return machine->videoMemory()[(row * 80 + column) * 2 + 1];
    }
    // The characters of a text row from a 0-based column.
    std::string textAt(int column, int row, int length) const {
        std::string text;
        for (int i = 0; i < length; i++) {
            text.push_back(static_cast<char>(charAt(column + i, row)));
        }
        return text;
    }
    // Text screens count from 1: `text` at a 1-based column and line, every cell in `attribute`.
    void expectText(int column, int line, const std::string& text, uint8_t attribute) {
        EXPECT_EQ(textAt(column - 1, line - 1, static_cast<int>(text.size())), text)
            << "line " << line << " column " << column;
        for (size_t i = 0; i < text.size(); i++) {
            EXPECT_EQ(attrAt(column - 1 + static_cast<int>(i), line - 1), attribute)
                << "line " << line << " column " << column + i;
        }
    }

    void expectBlank(int column, int line, int length) {
        EXPECT_EQ(textAt(column - 1, line - 1, length), std::string(length, ' '))
            << "line " << line << " column " << column;
    }

    // Key bytes as the keyboard sends them, each run through vector 9 at once.
    void sendKeyBytes(const std::vector<uint8_t>& bytes) {
        for (uint8_t byte : bytes) {
            machine->keyboardController().receive(byte);
        }
        machine->deliverKeyboardInterrupts();
    }
    // Press and release of a set-1 make code, delivered at once.
    void typeScan(uint8_t make, bool extended = false) {
        const pc::PcKey key{make, extended};
        std::vector<uint8_t> bytes = pc::makeBytes(key);
        const std::vector<uint8_t> release = pc::breakBytes(key);
        bytes.insert(bytes.end(), release.begin(), release.end());
        sendKeyBytes(bytes);
    }

    std::unique_ptr<platform::headless::HeadlessBackend> backend;
    std::unique_ptr<pc::Pc> machine;
};

}  // namespace testing_support
