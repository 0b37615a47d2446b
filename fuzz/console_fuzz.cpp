// The text console over random windows, positions, colours, strings and line ends: whatever it
// is asked, it writes only inside the current window (every cell outside stays as it was), keeps
// the cursor inside it, and never touches video memory beyond the 80 x 25 page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/pc.h"
#include "platform/headless/headless_backend.h"

namespace {

constexpr int columns = 80, lines = 25;
constexpr size_t pageBytes = columns * lines * 2;

class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Small numbers around the screen's size, some of them out of range on purpose.
    int coordinate() { return static_cast<int>(byte() % 90) - 4; }
    std::string text() {
        const size_t length = byte() % 200;
        std::string s;
        for (size_t i = 0; i < length && !empty(); i++) {
            s.push_back(static_cast<char>(byte()));
        }
        return s;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

struct Window {
    int left = 1, top = 1, right = columns, bottom = lines;
    bool inside(int column, int line) const {
        return column >= left && column <= right && line >= top && line <= bottom;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One PC for the whole run; every cell of its video memory is written anew below.
    static platform::headless::HeadlessBackend backend;
    static pc::Pc pc(backend);
    pc::installPc(&pc);
    pc::Console& console = pc::console();
    console.reset();
    uint8_t* video = pc.videoMemory();
    const size_t videoSize = pc.video().memory.size();
    // A recognisable pattern everywhere, so any stray write shows.
    for (size_t i = 0; i < videoSize; i++) {
        video[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    std::vector<uint8_t> beyond(video + pageBytes, video + videoSize);
    std::vector<uint8_t> before(pageBytes);

    Input in(data, size);
    Window window;
    while (!in.empty()) {
        std::memcpy(before.data(), video, pageBytes);
        switch (in.byte() % 9) {
            case 0: {
                Window w{in.coordinate(), in.coordinate(), in.coordinate(), in.coordinate()};
                console.window(w.left, w.top, w.right, w.bottom);
                const bool valid = w.left >= 1 && w.top >= 1 && w.right <= columns &&
                                   w.bottom <= lines && w.left <= w.right && w.top <= w.bottom;
                if (valid) {
                    window = w;  // an impossible window is ignored
                }
                break;
            }
            case 1:
                console.gotoXY(in.coordinate(), in.coordinate());
                break;
            case 2:
                console.textColor(in.byte());
                console.textBackground(in.byte());
                break;
            case 3:
                console.write(in.text());
                break;
            case 4:
                console.writeChar(in.byte());
                break;
            case 5: {
                long value = 0;
                for (int i = 0; i < 8; i++) {
                    value = value << 8 | in.byte();
                }
                console.writeInt(value, in.byte() % 100 - 10);
                break;
            }
            case 6:
                console.newLine();
                break;
            case 7:
                console.writeLine(in.text());
                break;
            default:
                console.clearScreen();
                break;
        }
        for (int line = 1; line <= lines; line++) {
            const size_t start = static_cast<size_t>(line - 1) * columns * 2;
            if (std::memcmp(video + start, before.data() + start, columns * 2) == 0) {
                continue;
            }
            for (int column = 1; column <= columns; column++) {
                const size_t cell = static_cast<size_t>((line - 1) * columns + (column - 1)) * 2;
                if (!window.inside(column, line) &&
                    (video[cell] != before[cell] || video[cell + 1] != before[cell + 1])) {
                    std::abort();  // a write left the window
                }
            }
        }
        const int x = console.whereX(), y = console.whereY();
        if (x < 1 || y < 1 || x > window.right - window.left + 1 ||
            y > window.bottom - window.top + 1) {
            std::abort();  // the cursor left the window
        }
        if (std::memcmp(beyond.data(), video + pageBytes, beyond.size()) != 0) {
            std::abort();
        }
    }
    return 0;
}
