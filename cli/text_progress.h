#pragma once
// A progress host and bar without a toolkit, for kelvarnost-cli: the bar is one line,
// "caption [#####     ] NN%", rewritten in place on a terminal; nothing is written elsewhere.
#include <cstdint>
#include <memory>
#include <string>

#include "report/prs.h"

class TextProgressHost : public ProgressHost {
  public:
    // fd: where the line goes (standard error by default); it is drawn only on a terminal.
    explicit TextProgressHost(int16_t index, int fd = 2);
    ~TextProgressHost() override;
    TextProgressHost(const TextProgressHost&) = delete;
    TextProgressHost& operator=(const TextProgressHost&) = delete;

    int16_t Index() const override { return index_; }
    void SetVisible(bool visible) override;  // hiding wipes the line
    bool Visible() const override { return visible_; }
    std::unique_ptr<ProgressBar> CreateBar() override;

    // Writes the line when it differs from the one on show.
    void Show(const std::string& line);
    // Erases the line, so that other output can start at the left edge; the next change of the
    // bar writes it again.
    void Wipe();
    bool IsTerminal() const { return terminal_; }

  private:
    struct Alive {
        TextProgressHost* host;
    };

    int16_t index_;
    int fd_;
    bool terminal_;
    bool visible_ = false;
    std::string shown_;
    size_t shownWidth_ = 0;
    std::shared_ptr<Alive> alive_;

    friend class TextProgressBar;
};

class TextProgressBar : public ProgressBar {
  public:
    explicit TextProgressBar(TextProgressHost& host);
    ~TextProgressBar() override;  // hides the host

    void SetMin(int32_t v) override;
    void SetMax(int32_t v) override;
    void SetValue(int32_t v) override;
    int32_t Min() const override { return min_; }
    int32_t Max() const override { return max_; }
    int32_t Value() const override { return value_; }
    void SetText(const std::string& text) override;
    std::string Text() const override { return text_; }
    void SetShowText(bool show) override;
    void SetBackColor(uint32_t) override {}
    void SetBarColor(uint32_t) override {}
    void UseHostFont() override {}
    double Percent() const override;  // raises std::domain_error when Max equals Min
    void Draw() override;

    // The line for the current state.
    std::string Line() const;

  private:
    std::weak_ptr<TextProgressHost::Alive> host_;  // a host that is gone draws nothing
    int32_t min_ = 0, max_ = 100, value_ = 0;
    std::string text_;
    bool showText_ = false;
};
