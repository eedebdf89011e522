/*
 * Turns paint calls into text lines, so a test can compare a complete paint sequence with a list
 * of strings. A display hands its own log by reference to the surfaces it creates, and their calls
 * land in that one list in the order they are made, whichever surface they go to. The display must
 * therefore outlive its surfaces. Numbering the surfaces by creation order keeps the lines the
 * same from run to run.
 */
#pragma once
// A surface that draws nothing and records every call as a line ("mem1 fill 0,0,200,16 #00ff00"),
// and a display that makes such surfaces and knows a fixed set of system colours.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "progressbar/surface.h"

namespace recording {

inline std::string Str(const pbgeo::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// #rrggbb of an RGB value 0x00BBGGRR.
inline std::string Hex(uint32_t rgb) {
    // Exactly '#', six digits and the terminating null. Red is the low byte, so 0xC08000 becomes
    // #0080c0.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb & 0xFF, rgb >> 8 & 0xFF,
                  rgb >> 16 & 0xFF);
    return text;
}

class Surface : public BarSurface {
  public:
    Surface(std::string name, int32_t w, int32_t h, std::vector<std::string>& log)
        : name_(std::move(name)), w_(w), h_(h), log_(log) {}

    const std::string& Name() const { return name_; }
    int32_t Width() const override { return w_; }
    int32_t Height() const override { return h_; }
    void Fill(const pbgeo::Rect& r, uint32_t rgb) override {
        Log("fill " + Str(r) + " " + Hex(rgb));
    }
    void Edge(const pbgeo::Rect& r, bool sunken) override {
        Log(std::string(sunken ? "sunken " : "raised ") + Str(r));
    }
    void Text(const pbgeo::Rect& r, pbgeo::Alignment align, const std::string& utf8, uint32_t rgb,
              const BarFont& font) override {
        // The enum values index these arrays, so horizontal and vertical alignment must number
        // their members from 0 in this order.
        static const char* h[] = {"left", "center", "right"};
        static const char* v[] = {"top", "center", "bottom"};
        Log("text " + Str(r) + " " + h[int(align.h)] + "/" + v[int(align.v)] + " \"" + utf8 +
            "\" " + Hex(rgb) + " " + font.family + " " + std::to_string(int(font.points)));
    }
    void Clip(const std::optional<pbgeo::Rect>& r) override {
        Log("clip " + (r ? Str(*r) : std::string("none")));
    }
    void Copy(const BarSurface& src, int32_t srcX, int32_t srcY, int32_t w, int32_t h, int32_t dstX,
              int32_t dstY) override {
        // The cast is unchecked, so src must itself be a recording::Surface; the ones
        // CreateSurface returns are.
        Log("copy " + static_cast<const Surface&>(src).name_ + " " + std::to_string(srcX) + "," +
            std::to_string(srcY) + " " + std::to_string(w) + "x" + std::to_string(h) + " to " +
            std::to_string(dstX) + "," + std::to_string(dstY));
    }
    void Stretch(const BarSurface& src, const pbgeo::Rect& r) override {
        Log("stretch " + static_cast<const Surface&>(src).name_ + " to " + Str(r));
    }

  private:
    void Log(const std::string& line) { log_.push_back(name_ + " " + line); }

    std::string name_;
    int32_t w_, h_;
    std::vector<std::string>& log_;
};

class Display : public BarDisplay {
  public:
    std::unique_ptr<BarSurface> CreateSurface(int32_t w, int32_t h) override {
        // Clearing the flag plays a display that cannot make surfaces. Nothing is counted or
        // logged then, so the next success still gets the next number.
        if (!surfacesAvailable) return nullptr;
        std::string name = "mem" + std::to_string(++created);
        log.push_back("new " + name + " " + std::to_string(w) + "x" + std::to_string(h));
        return std::make_unique<Surface>(name, w, h, log);
    }
    std::optional<uint32_t> SystemColor(int32_t index) const override {
        auto it = systemColours.find(index);
        if (it == systemColours.end()) return std::nullopt;
        return it->second;
    }

    std::vector<std::string> log;
    int created = 0;
    bool surfacesAvailable = true;
    std::map<int32_t, uint32_t> systemColours = {
        {1, 0x303030}, {15, 0xC0C0C0}, {16, 0x808080}, {20, 0xFFFFFF}};
};

}  // namespace recording
