#pragma once
// A progress host whose bars draw nothing and keep what they were told, as prs.h describes a bar:
// Percent raises when Max equals Min, a released bar hides its host, a bar outliving its host
// touches nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "report/prs.h"

class FakeProgressHost : public ProgressHost {
  public:
    class Bar : public ProgressBar {
      public:
        explicit Bar(FakeProgressHost& host) : host_(host.alive_) {}
        ~Bar() override {
            if (auto host = host_.lock()) (*host)->visible = false;
        }
        void SetMin(int32_t v) override { min = v; }
        void SetMax(int32_t v) override {
            max = v;
            if (auto host = host_.lock()) (*host)->maxima.push_back(v);
        }
        void SetValue(int32_t v) override { value = v; }
        int32_t Min() const override { return min; }
        int32_t Max() const override { return max; }
        int32_t Value() const override { return value; }
        void SetText(const std::string& t) override {
            text = t;
            if (auto host = host_.lock()) (*host)->texts.push_back(t);
        }
        std::string Text() const override { return text; }
        void SetShowText(bool) override {}
        void SetBackColor(uint32_t) override {}
        void SetBarColor(uint32_t) override {}
        void UseHostFont() override {}
        double Percent() const override { return ProgressFraction(value, min, max) * 100.0; }
        void Draw() override {}

        int32_t min = 0, max = 100, value = 0;
        std::string text;

      private:
        std::weak_ptr<FakeProgressHost*> host_;
    };

    explicit FakeProgressHost(int16_t index = 0) : index_(index) {}
    FakeProgressHost(const FakeProgressHost&) = delete;
    FakeProgressHost& operator=(const FakeProgressHost&) = delete;

    int16_t Index() const override { return index_; }
    void SetVisible(bool v) override { visible = v; }
    bool Visible() const override { return visible; }
    std::unique_ptr<ProgressBar> CreateBar() override {
        auto bar = std::make_unique<Bar>(*this);
        last = bar.get();
        return bar;
    }

    bool visible = false;
    std::vector<std::string> texts;  // every SetText of its bars, in order
    std::vector<int32_t> maxima;     // every SetMax of its bars, in order
    Bar* last = nullptr;             // the bar created last; not for keeping

  private:
    int16_t index_;
    std::shared_ptr<FakeProgressHost*> alive_ = std::make_shared<FakeProgressHost*>(this);
};
