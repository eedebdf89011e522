/*
 * Shows progress as one terminal line that is redrawn in place after a carriage return. Each
 * setter of the bar stores its value and calls Draw, which builds the line and hands it to the
 * host. The host writes only while it is visible, its descriptor is a terminal and the line has
 * changed. The bar holds the host weakly, so a bar that outlives its host draws nothing.
 */
#include "cli/text_progress.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#ifdef _WIN32
#include <io.h>
#define KV_ISATTY _isatty
#define KV_WRITE _write
#else
#include <unistd.h>
#define KV_ISATTY isatty
#define KV_WRITE write
#endif

namespace {

constexpr int kCells = 20;

size_t CodePoints(const std::string& s) {
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): a Cyrillic letter takes
    // two bytes but counts as one column.
    return size_t(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

void WriteAll(int fd, const std::string& s) {
    const char* p = s.data();
    size_t left = s.size();
    while (left > 0) {
        // A write may take only part of the text, so the loop goes on from where it stopped.
        auto n = KV_WRITE(fd, p, static_cast<unsigned>(left));
        if (n <= 0) return;  // a progress line is not worth an error
        p += n;
        left -= size_t(n);
    }
}

}  // namespace

TextProgressHost::TextProgressHost(int16_t index, int fd)
    : index_(index),
      fd_(fd),
      terminal_(KV_ISATTY(fd) != 0),
      alive_(std::make_shared<Alive>(Alive{this})) {}

TextProgressHost::~TextProgressHost() {
    // Wipes the line while the descriptor is still at hand; dropping alive_ then makes lock fail
    // in any bar left over.
    SetVisible(false);
    alive_.reset();
}

void TextProgressHost::SetVisible(bool visible) {
    visible_ = visible;
    if (!visible) Wipe();
}

void TextProgressHost::Wipe() {
    if (shownWidth_ == 0) return;
    WriteAll(fd_, "\r" + std::string(shownWidth_, ' ') + "\r");
    shown_.clear();
    shownWidth_ = 0;
}

std::unique_ptr<ProgressBar> TextProgressHost::CreateBar() {
    auto bar = std::make_unique<TextProgressBar>(*this);
    bar->Draw();
    return bar;
}

void TextProgressHost::Show(const std::string& line) {
    if (!visible_ || !terminal_ || line == shown_) return;
    size_t width = CodePoints(line);
    std::string out = "\r" + line;
    // Blanks cover the tail of a longer line: after 30 columns, a line of 25 gets 5 spaces.
    if (width < shownWidth_) out += std::string(shownWidth_ - width, ' ');
    WriteAll(fd_, out);
    shown_ = line;
    // Keeps the widest line since the last wipe, so Wipe clears every column that was written.
    shownWidth_ = std::max(width, shownWidth_);
}

TextProgressBar::TextProgressBar(TextProgressHost& host) : host_(host.alive_) {}

TextProgressBar::~TextProgressBar() {
    // The end of a bar hides the host too, so a later bar stays unseen until SetVisible(true).
    if (auto alive = host_.lock()) alive->host->SetVisible(false);
}

void TextProgressBar::SetMin(int32_t v) {
    // Stored before Draw, so if Min now equals Max and Draw raises, the new limit stays in place.
    min_ = v;
    Draw();
}
void TextProgressBar::SetMax(int32_t v) {
    max_ = v;
    Draw();
}
void TextProgressBar::SetValue(int32_t v) {
    value_ = v;
    Draw();
}
void TextProgressBar::SetText(const std::string& text) {
    text_ = text;
    Draw();
}
void TextProgressBar::SetShowText(bool show) {
    showText_ = show;
    Draw();
}

double TextProgressBar::Percent() const {
    return ProgressFraction(value_, min_, max_) * 100.0;
}

std::string TextProgressBar::Line() const {
    double percent = Percent();
    // Rounds down: 57.9 percent gives 11.58, so 11 cells, and the text says 57%. The clamp keeps
    // both repeat counts below from going negative.
    int filled = std::clamp(int(percent * kCells / 100.0), 0, kCells);
    std::string line;
    if (showText_ && !text_.empty()) line = text_ + " ";
    line += "[" + std::string(size_t(filled), '#') + std::string(size_t(kCells - filled), ' ') +
            "] " + std::to_string(int(std::trunc(percent))) + "%";
    return line;
}

void TextProgressBar::Draw() {
    auto alive = host_.lock();
    if (!alive) return;
    std::string line = Line();  // raises as the drawn bar does when Max equals Min
    alive->host->Show(line);
}
