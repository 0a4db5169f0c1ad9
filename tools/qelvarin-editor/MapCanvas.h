#pragma once
// The map of the operation being edited: the picture the game's own map
// drawing makes of the set-up operation (terrain, both sides' ships in their
// formations, batteries with their firing ranges, unit boxes and labels),
// shown at any zoom, with the selected unit marked and its heading. The mouse
// works the current tool; every change is reported as a signal for the window
// to turn into an edit of the sources.
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QWidget>
#include <array>
#include <optional>

#include "state/FilesUnitStage.h"

namespace qel::editor {

enum class Tool { Select, Rotate, Brush, Fill };

struct UnitRef {
    int side = 0, slot = 0;
    friend bool operator==(const UnitRef&, const UnitRef&) = default;
};

class MapCanvas : public QWidget {
    Q_OBJECT
public:
    explicit MapCanvas(QWidget* parent = nullptr);

    // The drawn map (one pixel per map unit) and the stage it shows.
    void setPicture(const QImage& map, const StageFileData& stage);
    void setTool(Tool t) { tool_ = t; }
    Tool tool() const { return tool_; }
    void setSelection(std::optional<UnitRef> u);
    std::optional<UnitRef> selection() const { return selection_; }

    double zoom() const { return zoom_; }
    void setZoom(double z);
    void zoomBy(double factor);
    void fitToWindow();
    // Map coordinates of a widget point and back.
    QPointF toMap(QPointF widgetPoint) const;
    QPointF toWidget(QPointF mapPoint) const;
    // The unit in play under a map point, the nearest within its box.
    std::optional<UnitRef> unitAt(QPointF mapPoint) const;

signals:
    void selected(std::optional<qel::editor::UnitRef> unit);
    void unitMoved(qel::editor::UnitRef unit, int x, int y);
    void unitTurned(qel::editor::UnitRef unit, int heading);
    // Brush: a stroke of cells (sent once per cell as it is painted); ended on release.
    void cellPainted(int cellX, int cellY);
    void strokeEnded();
    void cellFilled(int cellX, int cellY);
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void paintCell(QPointF mapPoint);
    int headingTowards(const StageUnitEntry& e, QPointF mapPoint) const;

    QImage map_;
    StageFileData stage_;
    Tool tool_ = Tool::Select;
    std::optional<UnitRef> selection_;
    double zoom_ = 0.4;
    QPointF origin_{0, 0};  // map point at the widget's top left
    bool followFit_ = true;  // the whole map is kept in view until the author zooms or pans
    // The gesture in progress.
    enum class Drag { None, Move, Turn, Paint, Pan } drag_ = Drag::None;
    QPointF dragMap_;       // where the mouse is on the map during a gesture
    QPointF pressMap_;      // where it was pressed
    QPoint pressWidget_;
    QPoint panFrom_;
    std::optional<QPoint> lastCell_;
};

}  // namespace qel::editor
