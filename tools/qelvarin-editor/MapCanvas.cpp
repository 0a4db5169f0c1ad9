/*
 * Draws the operation's map image and the selected unit, and turns mouse gestures into signals.
 * Every conversion between widget pixels and map units goes through origin_ (the map point at the
 * top left) and zoom_ (pixels per map unit). A press picks the gesture from the button and tool,
 * moves update it, and the release reports the result. The stage copy changes only in setPicture,
 * so a dragged unit is shown at its new place only after the window sends a new picture.
 */
#include "MapCanvas.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "sim/Values.h"
#include "state/Geometry.h"
#include "view/MapView.h"

namespace qel::editor {

MapCanvas::MapCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mapCanvas"));
    setMouseTracking(false);
    setMinimumSize(320, 320);
    setFocusPolicy(Qt::StrongFocus);
}

void MapCanvas::setPicture(const QImage& map, const StageFileData& stage) {
    map_ = map;
    stage_ = stage;
    // While the author has not zoomed or panned, each new picture is refitted; before the widget
    // has a width the fit is left to resizeEvent.
    if (followFit_ && width() > 0) fitToWindow();
    update();
}

void MapCanvas::setSelection(std::optional<UnitRef> u) {
    selection_ = u;
    update();
}

void MapCanvas::setZoom(double z) {
    followFit_ = false;
    // Keeps the widget centre on the same map point: a 400x400 widget centred on map (500,500) at
    // zoom 0.5 gets origin (500,500) - (200,200)/0.5 = (100,100).
    const QPointF centre = toMap(QPointF(width() / 2.0, height() / 2.0));
    zoom_ = std::clamp(z, 0.05, 8.0);
    origin_ = centre - QPointF(width() / 2.0, height() / 2.0) / zoom_;
    update();
    emit zoomChanged(zoom_);
}

void MapCanvas::zoomBy(double factor) {
    setZoom(zoom_ * factor);
}

void MapCanvas::fitToWindow() {
    // The smaller side (at least 1 pixel) holds the whole field, and the field is centred along
    // the longer side: at 800x400 the zoom is 400/kFieldSize, so the origin x is -kFieldSize/2 and
    // y is 0.
    const double side = std::max(1, std::min(width(), height()));
    zoom_ = side / kFieldSize;
    origin_ = QPointF(-(width() / zoom_ - kFieldSize) / 2, -(height() / zoom_ - kFieldSize) / 2);
    followFit_ = true;
    update();
    emit zoomChanged(zoom_);
}

QPointF MapCanvas::toMap(QPointF p) const {
    return origin_ + p / zoom_;
}

QPointF MapCanvas::toWidget(QPointF m) const {
    return (m - origin_) * zoom_;
}

std::optional<UnitRef> MapCanvas::unitAt(QPointF m) const {
    std::optional<UnitRef> best;
    // Picks the unit whose centre is nearest among those whose square reach holds the point; on
    // equal distances the earlier side and slot stay, because the comparison is strict.
    double bestDistance = 1e18;
    for (int side = 0; side < kSides; ++side)
        for (int slot = 0; slot < kSlots; ++slot) {
            const StageUnitEntry& e = stage_.units[static_cast<std::size_t>(side)][static_cast<std::size_t>(slot)];
            if (e.inUse != 1) continue;
            // The unit's box as the map draws it, at least a few pixels on screen.
            const double reach = std::max<double>(view::unitBoxHalfSize(slot, e.shipCount), 8 / zoom_);
            const double dx = m.x() - e.x, dy = m.y() - e.y;
            if (std::abs(dx) > reach || std::abs(dy) > reach) continue;
            const double d = dx * dx + dy * dy;
            if (d < bestDistance) {
                bestDistance = d;
                best = UnitRef{side, slot};
            }
        }
    return best;
}

int MapCanvas::headingTowards(const StageUnitEntry& e, QPointF m) const {
    // The inverse of the map's heading direction (-sin h, cos h): 0 down, 90 left.
    const double dx = m.x() - e.x, dy = m.y() - e.y;
    // A point on the unit's centre gives no direction, so the heading is kept.
    if (dx == 0 && dy == 0) return e.heading;
    // A point straight below (dx 0, dy 10) gives 0 and one to the left (dx -10) gives 90; atan2
    // spans -180..180, so one to the right gives -90, folded to 270, and 359.6 rounds to 360,
    // folded to 0.
    int h = static_cast<int>(std::lround(std::atan2(-dx, dy) * 180 / M_PI));
    return (h % 360 + 360) % 360;
}

void MapCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(40, 40, 48));
    if (map_.isNull()) return;
    // The image is drawn in map space; restoring returns to widget pixels, so the overlay below
    // uses toWidget and keeps fixed line widths at any zoom.
    p.save();
    p.scale(zoom_, zoom_);
    p.translate(-origin_);
    p.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 1);
    p.drawImage(QPointF(0, 0), map_);
    p.restore();
    // The selected unit: a frame around its box and its heading.
    p.setRenderHint(QPainter::Antialiasing);
    if (selection_) {
        const StageUnitEntry& e =
            stage_.units[static_cast<std::size_t>(selection_->side)][static_cast<std::size_t>(selection_->slot)];
        if (e.inUse == 1) {
            const int half = view::unitBoxHalfSize(selection_->slot, e.shipCount);
            const QPointF c = toWidget(QPointF(e.x, e.y));
            // The frame is at least 6 pixels plus a 3 pixel margin, so a tiny unit far out still
            // shows a visible frame.
            const double r = std::max(half * zoom_, 6.0) + 3;
            p.setPen(QPen(QColor(255, 220, 0), 2, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
            int heading = e.heading;
            if (drag_ == Drag::Turn) heading = headingTowards(e, dragMap_);
            const HeadingVector d = kHeadingVectors[static_cast<std::size_t>(heading)];
            p.setPen(QPen(QColor(255, 220, 0), 2));
            p.drawLine(c, c + QPointF(d.x, d.y) * (r + 18));
            if (drag_ == Drag::Move) {
                // The preview is the mouse's travel in map units turned back into pixels; the unit
                // itself stays put until the release.
                const QPointF to = c + (dragMap_ - pressMap_) * zoom_;
                p.setPen(QPen(QColor(255, 255, 255), 1, Qt::DashLine));
                p.drawLine(c, to);
                p.drawRect(QRectF(to.x() - r, to.y() - r, 2 * r, 2 * r));
            }
        }
    }
}

void MapCanvas::paintCell(QPointF m) {
    // The cell holding the point, as the map reads terrain (terrainCellIndex).
    const QPoint cell(static_cast<int>(std::floor(m.x() / kTerrainCellSize)),
                      static_cast<int>(std::floor(m.y() / kTerrainCellSize)));
    if (cell.x() < 0 || cell.y() < 0 || cell.x() >= kMapCells || cell.y() >= kMapCells) return;
    // Only a repeat of the last cell is dropped, so a stroke that leaves a cell and comes back
    // reports it again.
    if (lastCell_ && *lastCell_ == cell) return;
    lastCell_ = cell;
    emit cellPainted(cell.x(), cell.y());
}

void MapCanvas::mousePressEvent(QMouseEvent* ev) {
    const QPointF m = toMap(ev->position());
    pressMap_ = m;
    pressWidget_ = ev->position().toPoint();
    // Middle and right buttons pan whatever the tool is.
    if (ev->button() == Qt::MiddleButton || ev->button() == Qt::RightButton) {
        drag_ = Drag::Pan;
        panFrom_ = ev->position().toPoint();
        return;
    }
    if (ev->button() != Qt::LeftButton) return;
    switch (tool_) {
        case Tool::Select:
        case Tool::Rotate: {
            const std::optional<UnitRef> u = unitAt(m);
            // With Rotate, a press on empty ground turns the selected unit; a press on a unit
            // selects it and turns it. With Select, a press on empty ground clears the selection
            // and reports that.
            if (tool_ == Tool::Rotate && !u && selection_) {
                drag_ = Drag::Turn;  // turning the selected unit towards the press
            } else {
                selection_ = u;
                emit selected(u);
                if (u) drag_ = tool_ == Tool::Select ? Drag::Move : Drag::Turn;
            }
            dragMap_ = m;
            break;
        }
        case Tool::Brush:
            drag_ = Drag::Paint;
            // Cleared so a new stroke reports its first cell even when it is the last cell of the
            // previous stroke.
            lastCell_.reset();
            paintCell(m);
            break;
        case Tool::Fill: {
            const int cx = static_cast<int>(std::floor(m.x() / kTerrainCellSize));
            const int cy = static_cast<int>(std::floor(m.y() / kTerrainCellSize));
            if (cx >= 0 && cy >= 0 && cx < kMapCells && cy < kMapCells) emit cellFilled(cx, cy);
            break;
        }
    }
    update();
}

void MapCanvas::mouseMoveEvent(QMouseEvent* ev) {
    const QPointF m = toMap(ev->position());
    switch (drag_) {
        case Drag::Pan: {
            const QPoint now = ev->position().toPoint();
            // The pixel travel divided by the zoom is the map travel; subtracting it makes the map
            // follow the mouse.
            origin_ -= QPointF(now - panFrom_) / zoom_;
            followFit_ = false;
            panFrom_ = now;
            break;
        }
        case Drag::Paint:
            paintCell(m);
            break;
        case Drag::Move:
        case Drag::Turn:
            dragMap_ = m;
            break;
        case Drag::None:
            break;
    }
    update();
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* ev) {
    const Drag d = drag_;
    // The gesture is cleared before anything is emitted, so handlers and the repaint see no drag
    // in progress.
    drag_ = Drag::None;
    const QPointF m = toMap(ev->position());
    if (d == Drag::Paint) emit strokeEnded();
    if ((d == Drag::Move || d == Drag::Turn) && selection_) {
        const StageUnitEntry& e =
            stage_.units[static_cast<std::size_t>(selection_->side)][static_cast<std::size_t>(selection_->slot)];
        if (d == Drag::Move) {
            // A click is not a move; a drag moves the unit by the way the mouse went.
            const bool dragged =
                (ev->position().toPoint() - pressWidget_).manhattanLength() >= QApplication::startDragDistance();
            // Pressed at map (100,100) and released at (130.6,95.2), a unit at (500,500) goes to
            // (531,495); travel under the drag distance in pixels counts as a click and moves
            // nothing.
            const int x = e.x + static_cast<int>(std::lround(m.x() - pressMap_.x()));
            const int y = e.y + static_cast<int>(std::lround(m.y() - pressMap_.y()));
            if (dragged && (x != e.x || y != e.y)) emit unitMoved(*selection_, x, y);
        } else {
            const int h = headingTowards(e, m);
            if (h != e.heading) emit unitTurned(*selection_, h);
        }
    }
    update();
}

void MapCanvas::wheelEvent(QWheelEvent* ev) {
    const QPointF at = ev->position();
    const QPointF before = toMap(at);
    // Each wheel step scales the zoom by 1.25 or 0.8 within 0.05..8, and the new origin keeps the
    // map point under the cursor in place.
    zoom_ = std::clamp(zoom_ * (ev->angleDelta().y() > 0 ? 1.25 : 0.8), 0.05, 8.0);
    followFit_ = false;
    origin_ = before - at / zoom_;
    update();
    emit zoomChanged(zoom_);
}

void MapCanvas::resizeEvent(QResizeEvent*) {
    if (followFit_) fitToWindow();
}

}  // namespace qel::editor
