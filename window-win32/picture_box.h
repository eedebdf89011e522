#pragma once
// PictureBox: the picture box PicProgress(index) on Windows, a child window of its own class. A bar
// draws into its surface (a DIB section of the box's size); on every paint the window's handler
// redraws the bar first, then the surface is copied to the screen.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "progressbar/surface.h"
#include "report/prs.h"
#include "window-win32/gdi_surface.h"

class PictureBox : public ProgressHost, public BarHost {
  public:
    // Hidden at start, its background in the desktop colour.
    PictureBox(int16_t index, HWND parent, int id, int x, int y, int width, int height);
    ~PictureBox() override;

    HWND hwnd() const { return hwnd_; }
    void SetPaintHandler(std::function<void(int16_t)> handler) { onPaint_ = std::move(handler); }
    // The surface as it stands (null before the first frame); for tests.
    const GdiSurface* Canvas() const { return canvas_.get(); }

    // ProgressHost
    int16_t Index() const override { return index_; }
    void SetVisible(bool visible) override;
    bool Visible() const override;
    std::unique_ptr<ProgressBar> CreateBar() override;

    // BarHost
    BarSurface* hDC() override;
    pbgeo::Rect ClientRect() const override;
    void Refresh() override;
    BarFont Font() const override;

  private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();
    void Erase();

    int16_t index_;
    HWND hwnd_ = nullptr;
    GdiDisplay display_;
    std::unique_ptr<GdiSurface> canvas_;
    std::function<void(int16_t)> onPaint_;
    bool painting_ = false;
};
