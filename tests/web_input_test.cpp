// The page's input as plain C++: browser keys by HID usage to PC bytes, the browser's gamepad
// states to the pad mapper, and the address's options.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <variant>
#include <vector>

#include "apps/web/page_options.h"
#include "keyboard/pad_layout.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_pads.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each release is the press with 0x80 added to its last byte, while an E0h prefix stays as it is:
// the up arrow gives E0 48 and then E0 C8.
TEST(WebKeys, UsagesBecomeSetOneBytesWithE0hWhereAPcSendsIt) {
    struct Case {
        int usage;
        Bytes make, brk;
    };
    const Case cases[] = {
        {0x04, {0x1E}, {0x9E}},              // A
        {0x1B, {0x2D}, {0xAD}},              // X
        {0x52, {0xE0, 0x48}, {0xE0, 0xC8}},  // up arrow
        {0xE0, {0x1D}, {0x9D}},              // left Ctrl
        {0xE4, {0xE0, 0x1D}, {0xE0, 0x9D}},  // right Ctrl
        {0x28, {0x1C}, {0x9C}},              // Enter
        {0x58, {0xE0, 0x1C}, {0xE0, 0x9C}},  // keypad Enter
        {0x2C, {0x39}, {0xB9}},              // Space
        {0x3A, {0x3B}, {0xBB}},              // F1
        {0x43, {0x44}, {0xC4}},              // F10
        {0x29, {0x01}, {0x81}},              // Esc
    };
    for (const Case& c : cases) {
        // WebKeys remembers which keys are down, so each case starts with a fresh one.
        platform::web::WebKeys keys;
        EXPECT_EQ(keys.handle(c.usage, true), c.make) << c.usage;
        // A second press without a release is the browser's key repeat and sends the make bytes
        // again, as a held key does on a PC.
        EXPECT_EQ(keys.handle(c.usage, true), c.make) << "repeat of " << c.usage;
        EXPECT_EQ(keys.handle(c.usage, false), c.brk) << c.usage;
        // The key is no longer held by now, so a stray release must not produce another break
        // code.
        EXPECT_EQ(keys.handle(c.usage, false), Bytes{}) << "second release of " << c.usage;
    }
}

TEST(WebKeys, KeysThePcLacksAndReleasesAfterAllUpSendNothing) {
    platform::web::WebKeys keys;
    EXPECT_EQ(keys.handle(0x48, true), Bytes{});  // Pause
    // Numbers outside the range of known usages, below and above, are ignored like a key without a
    // PC counterpart.
    EXPECT_EQ(keys.handle(-1, true), Bytes{});
    EXPECT_EQ(keys.handle(0x1FF, true), Bytes{});
    keys.handle(0x1B, true);
    // One byte answers for all held keys together. It also clears the record of them, which is why
    // the release that follows is silent.
    EXPECT_EQ(keys.allUp(), Bytes{0xFF});
    EXPECT_EQ(keys.handle(0x1B, false), Bytes{});
}

// One pad's words as the page writes them: index, buttons, sticks, triggers.
std::array<int32_t, platform::web::padStateWords> pad(int32_t index, int32_t buttons = 0,
                                                      int32_t leftY = 0) {
    // The remaining words stay zero, so only the named buttons and the left stick's vertical axis
    // can cause keys.
    return {index, buttons, 0, leftY, 0, 0, 0, 0};
}

// update compares the new states with those of the previous call and returns bytes just for what
// changed, so these calls build on each other and their order matters. The pad's index doesn't
// choose the seat: pad 3 and later pad 0 both play for seat 1, Blue, as the sole pad present.
TEST(WebPads, StatesBecomeThePlayersKeysAndAPadThatGoesReleasesThem) {
    const platform::PadLayout layout = keyboard::padLayout();
    platform::web::WebPads pads(layout);
    const auto play = platform::PadMode::play;
    const Bytes blueUp = {layout.seats[1].up}, blueFire = {layout.seats[1].fire};
    // The expected bytes come from the layout itself, so this makes sure there is a real code to
    // compare with.
    ASSERT_NE(blueUp[0], 0);

    EXPECT_EQ(pads.update(pad(3).data(), 1, play), Bytes{});  // appears, holds nothing
    EXPECT_TRUE(pads.connected());
    EXPECT_EQ(pads.update(pad(3, 1 << 12).data(), 1, play), blueUp);        // d-pad up
    const Bytes held = pads.update(pad(3, (1 << 12) | 1).data(), 1, play);  // and south
    // Up is still held but was already reported, so only fire is new.
    EXPECT_EQ(held, blueFire);
    EXPECT_EQ(pads.update(pad(3, (1 << 12) | 1).data(), 1, play), Bytes{});  // no change
    // No states at all means the pad is gone. Its two held keys are released, and the test leaves
    // their order open.
    const Bytes gone = pads.update(nullptr, 0, play);
    EXPECT_EQ(gone.size(), 2u);  // both released
    EXPECT_FALSE(pads.connected());
    // The stick past its threshold is a direction too.
    EXPECT_EQ(pads.update(pad(0, 0, -20000).data(), 1, play), blueUp);
}

TEST(PageOptions, SeedAndAdapterAsTheRunnerTakesThem) {
    struct Case {
        std::string query;
        std::optional<uint64_t> seed;
        pc::AdapterCode adapter;
    };
    // The leading question mark is optional, unknown names such as utm are skipped, and what isn't
    // given keeps its default: no seed and the VGA adapter. The largest seed is the last value
    // that fits 64 bits.
    const Case good[] = {
        {"", std::nullopt, pc::adapterVga},
        {"?seed=42", 42, pc::adapterVga},
        {"seed=7&adapter=1", 7, pc::adapterCga},
        {"?utm=x&seed=18446744073709551615", UINT64_MAX, pc::adapterVga},
        {"?adapter=-2", std::nullopt, pc::adapterNone},
        {"?adapter=300", std::nullopt, 300},  // detected, then refused by the program itself
    };
    for (const Case& c : good) {
        const auto parsed = web::parsePageOptions(c.query);
        ASSERT_TRUE(std::holds_alternative<web::PageOptions>(parsed)) << c.query;
        EXPECT_EQ(std::get<web::PageOptions>(parsed).seed, c.seed) << c.query;
        EXPECT_EQ(std::get<web::PageOptions>(parsed).adapter, c.adapter) << c.query;
    }
    // The sixth seed is one above the 64-bit maximum. In the last query the first seed is good,
    // but the repeated one is checked too, and %31 is not decoded to the digit 1.
    for (const char* bad :
         {"?seed=", "?seed", "?seed=-1", "?seed=1e3", "?seed=0x10", "?seed=18446744073709551616",
          "?adapter=99999", "?adapter=vga", "?seed=1&seed=%31"}) {
        const auto parsed = web::parsePageOptions(bad);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << bad;
        EXPECT_NE(std::get<std::string>(parsed).find("not a whole number"), std::string::npos);
    }
}

TEST(PageOptions, TheComputerAndTheHashes) {
    const auto options = [](const char* query) {
        const auto parsed = web::parsePageOptions(query);
        EXPECT_TRUE(std::holds_alternative<web::PageOptions>(parsed)) << query;
        // EXPECT_TRUE doesn't stop the lambda, so for a refused query std::get throws and the test
        // still fails.
        return std::get<web::PageOptions>(parsed);
    };
    EXPECT_FALSE(options("?seed=3").computer);
    EXPECT_FALSE(options("?seed=3").frameHashes);
    const web::PageOptions green = options("?computer=green&level=hard&hashes=1");
    ASSERT_TRUE(green.computer);
    // Seats are indexed 1 for Blue and 2 for Green; naming one colour leaves the other seat to a
    // person.
    EXPECT_TRUE(green.computer->seats[2] && !green.computer->seats[1]);
    EXPECT_EQ(green.computer->level, opponent::Level::hard);
    EXPECT_TRUE(green.frameHashes);
    // The level may come before the computer it applies to, so the two can be matched only after
    // the whole query is read.
    const web::PageOptions blue = options("?level=easy&computer=green&computer=blue");
    EXPECT_TRUE(blue.computer->seats[1] && !blue.computer->seats[2]);  // the last one counts
    EXPECT_EQ(blue.computer->level, opponent::Level::easy);
    EXPECT_EQ(options("?computer=blue").computer->level, opponent::Level::normal);
    // Asking for none is kept apart from not asking: the option is present but holds no seat,
    // whereas without the parameter it is empty.
    ASSERT_TRUE(options("?computer=none").computer);
    EXPECT_FALSE(options("?computer=none").computer->any());

    struct Bad {
        const char* query;
        const char* message;
    };
    // Each message is compared as a prefix, since rfind from position 0 can match nowhere else, so
    // an entry may give just the opening words. A level is refused with computer=none as well,
    // because no seat would use it.
    for (const Bad& bad : {Bad{"?computer=red", "computer=\"red\": green, blue or none"},
                           Bad{"?computer=blue&level=best", "level=\"best\": easy, normal or hard"},
                           Bad{"?level=hard", "level needs computer=green or computer=blue"},
                           Bad{"?computer=none&level=hard", "level needs computer"},
                           Bad{"?hashes=yes", "hashes=\"yes\": 1"}}) {
        const auto parsed = web::parsePageOptions(bad.query);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << bad.query;
        EXPECT_EQ(std::get<std::string>(parsed).rfind(bad.message, 0), 0u)
            << std::get<std::string>(parsed);
    }
    // A long value is cut in the message, as the runner's are.
    const auto longSeed = web::parsePageOptions("?seed=" + std::string(60000, '7') + "x");
    // Of the 60,001 characters the message quotes the first 40 and then three dots, so a huge
    // address can't produce a huge message.
    ASSERT_TRUE(std::holds_alternative<std::string>(longSeed));
    EXPECT_EQ(std::get<std::string>(longSeed),
              "seed=\"" + std::string(40, '7') + "\"...: not a whole number from 0 to 2^64-1");
}

}  // namespace
