#pragma once
// A paint box: a small widget whose paint handler the owner supplies (the
// game's paint boxes copy an off-screen image), with mouse callbacks.
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <functional>

namespace qel::platform {

class PaintBox : public QWidget {
    Q_OBJECT
public:
    explicit PaintBox(QWidget* parent = nullptr) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(false);
    }
    // Draws the current content; the default copies image (when set).
    std::function<void(PaintBox*)> onPaint;
    std::function<void(PaintBox*, QMouseEvent*)> onMouseDown, onMouseMove, onMouseUp;
    // A click: press and release of the left button inside the box.
    std::function<void(PaintBox*, QPoint)> onClick;
    const QImage* image = nullptr;
    int tag = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        if (onPaint) onPaint(this);
        QPainter p(this);
        if (image && !image->isNull()) {
            p.drawImage(QPoint(0, 0), *image, QRect(0, 0, width(), height()));
        } else {
            p.fillRect(rect(), Qt::black);
        }
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) pressed_ = true;
        if (onMouseDown) onMouseDown(this, e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (onMouseMove) onMouseMove(this, e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (onMouseUp) onMouseUp(this, e);
        if (e->button() == Qt::LeftButton && pressed_) {
            pressed_ = false;
            if (rect().contains(e->position().toPoint()) && onClick) onClick(this, e->position().toPoint());
        }
    }

private:
    bool pressed_ = false;
};

}  // namespace qel::platform
