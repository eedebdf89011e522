#pragma once
// PictureBox: one picture box of the window's PicProgress array. A bar draws into its surface
// (hDC); the widget shows that surface and, on every paint, lets the window's handler redraw it.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "report/prs.h"

class PictureBox : public QWidget, public ProgressHost {
  public:
    // Hidden at start, its background in the desktop colour.
    explicit PictureBox(int16_t index, QWidget* parent = nullptr);

    int16_t Index() const override { return index_; }
    void SetVisible(bool visible) override;
    bool Visible() const override { return !isHidden(); }
    // A cProgressBar drawing into this box.
    std::unique_ptr<ProgressBar> CreateBar() override;

    // What the box shows, of the widget's size; null when the box has no area.
    QImage* hDC();
    QRect ClientRect() const { return rect(); }

    // PicProgress_Paint(Index): called on every paint, before the surface is shown.
    void SetPaintHandler(std::function<void(int16_t)> handler) { onPaint_ = std::move(handler); }

    // Shows what was drawn on the surface (at the next paint; nothing to do while painting).
    void Refresh();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Erase();

    int16_t index_;
    QImage canvas_;
    std::function<void(int16_t)> onPaint_;
    bool painting_ = false;
};
