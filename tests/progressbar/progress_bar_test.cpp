// The bar's drawing steps on a recording surface: what it draws, in which order, on which surface.
#include "progressbar/progress_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "progressbar/system_colors.h"
#include "tests/progressbar/recording_surface.h"

namespace {

using Lines = std::vector<std::string>;

// A host with a fixed 200x16 area that counts refreshes and remembers its visibility. Its surface
// writes to the log passed in, which must outlive it.
class FakeHost : public BarHost {
  public:
    explicit FakeHost(std::vector<std::string>& log) : surface("box", 200, 16, log) {}
    BarSurface* hDC() override { return &surface; }
    pbgeo::Rect ClientRect() const override { return {0, 0, 200, 16}; }
    void Refresh() override { ++refreshes; }
    void SetVisible(bool v) override { visible = v; }
    // Differs from the bar's own Tahoma 8, so the log tells which font was used.
    BarFont Font() const override { return {"DejaVu Sans", 6}; }

    recording::Surface surface;
    int refreshes = 0;
    // Starts as true, so that hiding can be noticed.
    bool visible = true;
};

class BarSteps : public ::testing::Test {
  protected:
    // Four different colours, so that a logged fill or text shows which setting it came from:
    // green behind, blue for the bar, black for the caption and red for the caption over the bar.
    BarSteps() {
        bar.SetBackColor(RGB(0, 255, 0));
        bar.SetBarColor(RGB(0, 0, 255));
        bar.SetForeColor(RGB(0, 0, 0));
        bar.SetBarForeColor(RGB(255, 0, 0));
    }
    // The steps of one frame of (l, t, r, b) drawn onto the box.
    Lines Frame(int32_t l = 0, int32_t t = 0, int32_t r = 200, int32_t b = 16) {
        // Drops the steps left by setters and earlier frames. The log is returned as a copy, so a
        // later frame does not change a result already taken.
        display.log.clear();
        bar.DrawToDC(&box, l, t, r, b);
        return display.log;
    }
    // The steps of one frame that touch the given surface.
    Lines On(const std::string& surface, const Lines& lines) {
        // The space after the name keeps "mem1" from matching "mem10", and searching back from
        // position 0 accepts a match at the start of the line alone.
        Lines out;
        for (const std::string& line : lines)
            if (line.rfind(surface + " ", 0) == 0) out.push_back(line);
        return out;
    }

    // Must stay ahead of bar and box, which are constructed with it or its log and are destroyed
    // before it.
    recording::Display display;
    cProgressBar bar{display};  // no host: the setters draw nothing, DrawToDC does
    recording::Surface box{"box", 200, 16, display.log};
};

}  // namespace

TEST_F(BarSteps, ComposesOffScreenAndCopiesInOneBlock) {
    bar.SetBorderStyle(0);
    bar.SetText("half");
    bar.SetShowText(true);
    bar.SetValue(50);
    // The caption is drawn twice in the same place: first whole in the normal colour, then in the
    // bar's text colour with the clip set to the bar. Letters crossing x = 100 therefore change
    // colour there. The clip is lifted before the copy.
    EXPECT_EQ(Frame(), (Lines{
                           "new mem1 200x16",
                           "mem1 fill 0,0,200,16 #00ff00",
                           "mem1 text 0,0,200,16 center/center \" half \" #000000 Tahoma 8",
                           "mem1 clip 0,0,100,16",
                           "mem1 fill 0,0,100,16 #0000ff",
                           "mem1 text 0,0,200,16 center/center \" half \" #ff0000 Tahoma 8",
                           "mem1 clip none",
                           "box copy mem1 0,0 200x16 to 0,0",
                       }));
    // A smaller frame elsewhere: the same surface, the frame at its corner, copied into place.
    bar.SetShowText(false);
    // There is no "new" line, because 100x16 fits the 200x16 surface already made. The bar is half
    // of 100, and the copy takes the frame's size rather than the surface's.
    EXPECT_EQ(Frame(10, 5, 110, 21), (Lines{
                                         "mem1 fill 0,0,100,16 #00ff00",
                                         "mem1 clip 0,0,50,16",
                                         "mem1 fill 0,0,50,16 #0000ff",
                                         "mem1 clip none",
                                         "box copy mem1 0,0 100x16 to 10,5",
                                     }));
}

TEST_F(BarSteps, WithoutASurfaceDrawsStraightOntoTheTarget) {
    display.surfacesAvailable = false;
    bar.SetBorderStyle(0);
    bar.SetValue(50);
    // With nothing to compose on, the steps use the target's own coordinates, so the bar ends at
    // 10 + 50 = 60, and there is no final copy.
    EXPECT_EQ(Frame(10, 5, 110, 21), (Lines{
                                         "box fill 10,5,110,21 #00ff00",
                                         "box clip 10,5,60,21",
                                         "box fill 10,5,60,21 #0000ff",
                                         "box clip none",
                                     }));
    // A frame of no area has nothing to draw on.
    display.surfacesAvailable = true;
    display.log.clear();
    bar.DrawToDC(nullptr, 0, 0, 0, 16);
    EXPECT_EQ(On("box", display.log), Lines{});
}

TEST_F(BarSteps, EqualRangeFailsBeforeAnythingIsDrawn) {
    // The maximum now equals the minimum, so there is no share to compute.
    bar.SetMax(0);
    EXPECT_THROW(bar.Percent(), std::domain_error);
    display.log.clear();
    EXPECT_THROW(bar.DrawToDC(&box, 0, 0, 200, 16), std::domain_error);
    // The off-screen surface may be made before the range is found to be empty, so creation lines
    // are allowed; a fill, text or copy would fail here.
    for (const std::string& line : display.log) EXPECT_EQ(line.rfind("new ", 0), 0u) << line;
}

TEST_F(BarSteps, ColourValues) {
    bar.SetBorderStyle(0);
    bar.SetValue(50);
    // The top byte decides how a colour is read. With 0x80 the low bits are an index: 0x8000000F
    // is system colour 15. With 0x02 the other three bytes are the colour with red lowest, so
    // 0x02112233 is logged as #332211.
    struct {
        uint32_t back, barColour;
        Lines fills;
    } cases[] = {
        // -1 and a system colour the display lacks fill nothing.
        {0xFFFFFFFFu, 0xFFFFFFFFu, {}},
        {0x80000005u, RGB(0, 0, 255), {"mem1 fill 0,0,100,16 #0000ff"}},
        // A system colour by its index in the low five bits.
        {0x8000000Fu,
         0x80000001u,
         {"mem1 fill 0,0,200,16 #c0c0c0", "mem1 fill 0,0,100,16 #303030"}},
        {0x02112233u,
         RGB(1, 2, 3),
         {"mem1 fill 0,0,200,16 #332211", "mem1 fill 0,0,100,16 #010203"}},
    };
    for (const auto& c : cases) {
        bar.SetBackColor(c.back);
        bar.SetBarColor(c.barColour);
        // Just the fills are compared, so the line for the new surface in the first round does not
        // matter.
        Lines fills;
        for (const std::string& line : Frame())
            if (line.find(" fill ") != std::string::npos) fills.push_back(line);
        EXPECT_EQ(fills, c.fills) << std::hex << c.back;
    }
    EXPECT_EQ(ResolveColor(display, 0x80000010u), 0x808080);
    // Index 31 is not among this display's colours, and the top byte 0x05 below is no known kind;
    // both give -1, which paints nothing.
    EXPECT_EQ(ResolveColor(display, 0x8000001Fu), -1);
    EXPECT_EQ(ResolveColor(display, 0x05000000u), -1);
}

TEST_F(BarSteps, SegmentGapsInTheBackColourInsideTheBar) {
    bar.SetBorderStyle(0);
    bar.SetSegments(true);
    bar.SetValue(50);
    // Half of 40 is 20, already a whole number of segments, so nothing is cut off. The gaps at 8
    // and 18 are painted after the bar's fill and before the clip is lifted, so they cannot spill
    // outside the bar.
    Lines lines = Frame(0, 0, 40, 16);
    EXPECT_EQ(lines, (Lines{
                         "new mem1 40x16",
                         "mem1 fill 0,0,40,16 #00ff00",
                         "mem1 clip 0,0,20,16",
                         "mem1 fill 0,0,20,16 #0000ff",
                         "mem1 fill 8,0,10,16 #00ff00",
                         "mem1 fill 18,0,20,16 #00ff00",
                         "mem1 clip none",
                         "box copy mem1 0,0 40x16 to 0,0",
                     }));
}

TEST_F(BarSteps, BordersGoOverEverythingInTheirPens) {
    // The border: what comes after the bar is unclipped, before the frame is copied.
    auto border = [](const Lines& lines) {
        auto unclip = std::find(lines.begin(), lines.end(), "mem1 clip none");
        // A frame that never lifts its clip or does not end with the copy gives an empty list,
        // which the assertion on the first result reports. The order matters: back() is reached
        // only when the list is not empty.
        if (unclip == lines.end() || lines.back().rfind("box copy", 0) != 0) return Lines{};
        return Lines(unclip + 1, lines.end() - 1);
    };
    // Border style and appearance keep their defaults here, which give the inset lines.
    bar.SetValue(50);
    Lines lines = border(Frame());
    ASSERT_FALSE(lines.empty());
    // Inset lines: the button shadow and the button highlight of the display.
    for (const std::string& line : lines)
        EXPECT_TRUE(line.ends_with("#808080") || line.ends_with("#ffffff")) << line;

    // Without those system colours: black and white.
    display.systemColours.clear();
    Lines plain = border(Frame());
    // The same number of lines shows that losing the system colours changes the pens and not the
    // shape.
    ASSERT_EQ(plain.size(), lines.size());
    for (const std::string& line : plain)
        EXPECT_TRUE(line.ends_with("#000000") || line.ends_with("#ffffff")) << line;

    // One edge call replaces the separate lines, and it covers the whole frame.
    bar.SetAppearance(2);  // the platform's soft edge
    EXPECT_EQ(border(Frame()), Lines{"mem1 sunken 0,0,200,16"});
}

TEST_F(BarSteps, PicturesTileOrStretch) {
    // The picture gets a log of its own, so display.log holds just what the bar and its surfaces
    // do.
    std::vector<std::string> pictureLog;
    recording::Surface tile("tile", 4, 4, pictureLog);
    bar.SetBorderStyle(0);
    bar.SetValue(50);
    display.log.clear();
    bar.SetBarPicture(&tile);  // kept as a copy
    EXPECT_EQ(display.log, (Lines{"new mem1 4x4", "mem1 copy tile 0,0 4x4 to 0,0"}));
    // The tiles cover the whole 10x6 frame, not just the bar: columns of 4, 4 and 2, rows of 4 and
    // 2. The clip at x = 5 limits what shows, so the pattern does not shift as the value changes.
    EXPECT_EQ(Frame(0, 0, 10, 6), (Lines{
                                      "new mem2 10x6",
                                      "mem2 fill 0,0,10,6 #00ff00",
                                      "mem2 clip 0,0,5,6",
                                      "mem2 copy mem1 0,0 4x4 to 0,0",
                                      "mem2 copy mem1 0,0 4x4 to 4,0",
                                      "mem2 copy mem1 0,0 2x4 to 8,0",
                                      "mem2 copy mem1 0,0 4x2 to 0,4",
                                      "mem2 copy mem1 0,0 4x2 to 4,4",
                                      "mem2 copy mem1 0,0 2x2 to 8,4",
                                      "mem2 clip none",
                                      "box copy mem2 0,0 10x6 to 0,0",
                                  }));

    // Without its picture the bar goes back to its plain colour, as the fill checked below shows.
    bar.SetBarPicture(nullptr);
    bar.SetBackPictureMode(0);
    bar.SetPicture(&tile);
    Lines lines = Frame(0, 0, 10, 6);
    // The picture was copied to mem3 when it was set, before Frame cleared the log. In mode 0 a
    // single stretch takes the place of the background fill.
    EXPECT_EQ(lines[0], "mem2 stretch mem3 to 0,0,10,6");
    EXPECT_EQ(lines[2], "mem2 fill 0,0,5,6 #0000ff");
}

TEST(BarHost, DrawsIntoItsHostAndHidesItWhenReleased) {
    recording::Display display;
    FakeHost host(display.log);
    // Held by pointer so that the bar can be destroyed while its host is still there to be looked
    // at.
    auto bar = std::make_unique<cProgressBar>(display);
    bar->SetText("x");
    bar->SetShowText(true);
    // Set before the host is attached, because attaching draws at once and that first frame is the
    // one examined.
    bar->UseHostFont();
    display.log.clear();
    bar->SetDrawObject(&host);
    EXPECT_EQ(bar->DrawObject(), &host);
    // Attaching alone brings one finished frame and one refresh; no Draw call is needed.
    EXPECT_EQ(host.refreshes, 1);
    EXPECT_EQ(display.log.back(), "box copy mem1 0,0 200x16 to 0,0");
    auto text = std::find_if(display.log.begin(), display.log.end(), [](const std::string& line) {
        return line.find(" text ") != std::string::npos;
    });
    ASSERT_NE(text, display.log.end());
    EXPECT_TRUE(text->ends_with("DejaVu Sans 6")) << *text;
    bar.reset();
    EXPECT_FALSE(host.visible);
}

TEST(BarHost, BarOutlivingItsHostDrawsNothing) {
    recording::Display display;
    cProgressBar bar(display);
    {
        // The host goes first this time, at the end of the inner block. The bar must then have let
        // go of it, or the calls below would draw through a dangling pointer.
        FakeHost host(display.log);
        bar.SetDrawObject(&host);
    }
    EXPECT_EQ(bar.DrawObject(), nullptr);
    display.log.clear();
    // With a host attached this would redraw; now the value is taken without a single step, not
    // even a new surface.
    bar.SetValue(20);
    bar.Draw();
    EXPECT_EQ(display.log, Lines{});
}
