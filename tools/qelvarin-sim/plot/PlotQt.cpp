// The charts of --plot, drawn with Qt Charts into a scene that is rendered
// off-screen into an SVG document or a PNG picture.
#include <QApplication>
#include <QBuffer>
#include <QFont>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QBarSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "Plot.h"
#include "state/FilesIo.h"

namespace qel::sim {

namespace {

using tools::Json;

// Fixed-point text with the given number of decimals: num(0.5) is "0.500" and num(12.34, 1) is
// "12.3".
QString num(double v, int decimals = 3) {
    return QString::number(v, 'f', decimals);
}

// Writes a two-entry interval as text with three decimals each, for example "[0.412, 0.598]", as
// used in the chart titles and category labels.
QString interval(const Json& pair) {
    return "[" + num(pair.at(0).get<double>()) + ", " + num(pair.at(1).get<double>()) + "]";
}

// Every chart starts here with a bold 12-point title and square corners; animation is off so that
// the single off-screen render shows each series in its final state.
QChart* newChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    QFont f = chart->titleFont();
    f.setPointSize(12);
    f.setBold(true);
    chart->setTitleFont(f);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    return chart;
}

// A fixed axis from 0 to 1 for rates; 11 ticks put one every 0.1, labelled with one decimal.
QValueAxis* rateAxis(const QString& title) {
    auto* y = new QValueAxis;
    y->setRange(0, 1);
    y->setTickCount(11);
    y->setLabelFormat("%.1f");
    y->setTitleText(title);
    return y;
}

// --runs: when and how the battles were decided, and the mean losses.
std::vector<QChart*> runsCharts(const Json& d) {
    // Read here only for the title; the histogram counts come from the individual decisions.
    const int runs = d.at("runs").get<int>();
    QString title = QString("Scenario %1 operation %2: own win rate %3, 95 % interval %4, %5 runs")
                        .arg(d.at("scenario").get<int>())
                        .arg(d.at("operation").get<int>())
                        .arg(num(d.at("ownWinRate").get<double>()), interval(d.at("ownWinRate95")))
                        .arg(runs);
    QChart* when = newChart(title);
    // 20 bins over the decided times, each a whole number of steps wide.
    int latest = 0;
    // The latest decided step sets how far the bins reach; with no decisions it stays 0, which
    // gives one bin of width 1.
    for (const Json& x : d.at("decisions")) latest = std::max(latest, x.at(2).get<int>());
    // Rounds the bin width so that about 20 bins cover 0..latest: latest 137 gives width (137 +
    // 20) / 20 = 7 and bins 137 / 7 + 1 = 20; latest 19 gives width 1 and 20 bins; latest 20 gives
    // width 2 and 11 bins.
    const int width = std::max(1, (latest + 20) / 20);
    const int bins = latest / width + 1;
    QStringList categories;
    // Each category names its inclusive range of steps, e.g. "0–6", "7–13" for width 7.
    for (int b = 0; b < bins; ++b) categories << QString("%1–%2").arg(b * width).arg((b + 1) * width - 1);
    auto* stacked = new QStackedBarSeries;
    // One bar set per entry of decidedBy; only decisions whose side and condition match one of
    // these entries are counted, so the stacked heights in a bin add up over those pairs only.
    for (const Json& e : d.at("decidedBy")) {
        const std::string side = e.at("side").get<std::string>(), condition = e.at("condition").get<std::string>();
        std::vector<int> counts(static_cast<size_t>(bins), 0);
        for (const Json& x : d.at("decisions"))
            if (x.at(0).get<std::string>() == side && x.at(1).get<std::string>() == condition)
                ++counts[static_cast<size_t>(x.at(2).get<int>() / width)];
        // The set's legend label carries the entry's own run count and mean decided step, which
        // come from the summary rather than being recomputed from the decisions.
        auto* set = new QBarSet(QString("%1 won by %2: %3 runs, mean step %4")
                                    .arg(QString::fromStdString(side), QString::fromStdString(condition))
                                    .arg(e.at("runs").get<int>())
                                    .arg(num(e.at("meanDecidedAt").get<double>(), 1)));
        for (int c : counts) *set << c;
        stacked->append(set);
    }
    when->addSeries(stacked);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    x->setTitleText(QString("operation time (steps) when decided; undecided: %1").arg(d.at("undecided").get<int>()));
    QFont small = x->labelsFont();
    small.setPointSize(7);
    x->setLabelsFont(small);
    x->setLabelsAngle(-60);
    when->addAxis(x, Qt::AlignBottom);
    stacked->attachAxis(x);
    auto* y = new QValueAxis;
    y->setLabelFormat("%d");
    y->setTitleText("battles");
    when->addAxis(y, Qt::AlignLeft);
    stacked->attachAxis(y);
    // Called after the axis is attached so the range taken from the stacked counts is rounded to
    // tidy tick values.
    y->applyNiceNumbers();
    when->legend()->setAlignment(Qt::AlignBottom);

    // The second chart, drawn under the first; the loss rates are read as percentages, matching
    // the 0–100 axis below.
    QChart* losses = newChart("Mean losses (% of what each side started with)");
    auto* bars = new QHorizontalBarSeries;
    auto* set = new QBarSet("mean loss %");
    QStringList names;
    // The four categories always appear in this fixed order, one bar each in a single set.
    for (const char* k : {"ownShips", "ownBatteries", "enemyShips", "enemyBatteries"}) {
        *set << std::round(d.at("meanLossRates").at(k).get<double>() * 10) / 10;
        names << k;
    }
    bars->append(set);
    bars->setLabelsVisible(true);
    bars->setLabelsFormat("@value");
    losses->addSeries(bars);
    auto* cat = new QBarCategoryAxis;
    cat->append(names);
    losses->addAxis(cat, Qt::AlignLeft);
    bars->attachAxis(cat);
    auto* pct = new QValueAxis;
    pct->setRange(0, 100);
    pct->setLabelFormat("%d");
    losses->addAxis(pct, Qt::AlignBottom);
    bars->attachAxis(pct);
    // A single set needs no legend; its name only labels the values.
    losses->legend()->hide();
    // The order matters: writePlot gives the first chart the tall slot and stacks the rest below
    // it.
    return {when, losses};
}

// --sweep: the win rate and its 95 % interval against the swept value.
std::vector<QChart*> sweepCharts(const Json& d) {
    const Json& values = d.at("values");
    // The title shows the first value's run count; an empty sweep shows 0 runs.
    const int runs = values.empty() ? 0 : values.front().at("runs").get<int>();
    QChart* chart = newChart(QString("Sweep of %1 (scenario %2 operation %3, %4 runs per value)")
                                 .arg(QString::fromStdString(d.at("sweep").get<std::string>()))
                                 .arg(d.at("scenario").get<int>())
                                 .arg(d.at("operation").get<int>())
                                 .arg(runs));
    // The line joins the rates; the scatter series on the same points carries their text labels.
    auto* line = new QLineSeries;
    line->setName("own win rate, with its 95 % interval");
    auto* points = new QScatterSeries;
    points->setMarkerSize(7);
    points->setPointLabelsVisible(true);
    points->setPointLabelsFormat("@yPoint");
    points->setPointLabelsClipping(false);
    std::vector<QLineSeries*> bars;
    // Defaults for an empty sweep, so the axis still gets a sensible range.
    double lo = 0, hi = 1;
    for (const Json& v : values) {
        const double x = v.at("value").get<double>();
        // Rounded to three decimals so the point labels read e.g. 0.667.
        const double rate = std::round(v.at("ownWinRate").get<double>() * 1000) / 1000;
        line->append(x, rate);
        points->append(x, rate);
        // Each value's 95 % interval is a separate two-point vertical line from its lower to its
        // upper bound at the same x.
        auto* bar = new QLineSeries;
        bar->append(x, v.at("ownWinRate95").at(0).get<double>());
        bar->append(x, v.at("ownWinRate95").at(1).get<double>());
        bars.push_back(bar);
    }
    if (!values.empty()) {
        // The axis range is taken from the first and last entries, so the values are expected in
        // ascending order.
        lo = values.front().at("value").get<double>();
        hi = values.back().at("value").get<double>();
    }
    // Adds a twentieth of the span on each side: values 10..50 give margin 2 and an axis from 8 to
    // 52; a single value gets 1 on each side.
    const double margin = hi > lo ? (hi - lo) / 20 : 1;
    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setRange(lo - margin, hi + margin);
    // Every value is named when they fit, every n-th otherwise.
    const std::size_t every = std::max<std::size_t>(1, (values.size() + 19) / 20);
    for (std::size_t i = 0; i < values.size(); i += every) {
        const int v = values[i].at("value").get<int>();
        x->append(QString::number(v), v);
    }
    x->setTitleText(QString::fromStdString(d.at("sweep").get<std::string>()));
    chart->addAxis(x, Qt::AlignBottom);
    auto* y = rateAxis("own win rate");
    chart->addAxis(y, Qt::AlignLeft);
    // Series are added after the axes but only attached to them in the loop below, once all are in
    // the chart.
    chart->addSeries(line);
    chart->addSeries(points);
    for (QLineSeries* bar : bars) {
        chart->addSeries(bar);
        QPen pen = bar->pen();
        // The interval bars take the line's colour, which the chart assigns when the line is
        // added, so this must follow addSeries(line).
        pen.setColor(line->color());
        pen.setWidth(2);
        bar->setPen(pen);
    }
    // Every series, line, points and each bar, shares the same two axes so they line up.
    for (QAbstractSeries* s : chart->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    points->setColor(line->color());
    // One legend entry: the line; its points and interval bars go unnamed.
    const auto markers = chart->legend()->markers();
    // Markers follow the order the series were added, so index 0 is the line and every later one,
    // the points and each bar, is hidden.
    for (qsizetype i = 1; i < markers.size(); ++i) markers[i]->setVisible(false);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return {chart};
}

// The colour of a win rate in the heat map: red at 0, white at 0.5, blue at 1.
QColor rateColour(double rate) {
    // Interpolates within one half: rate 0.25 gives t = 0.5 from red to white, so red 178 + 69 *
    // 0.5 = 212.5 rounds to 213, green 135.5 to 136 and blue 145.5 to 146; rate 0.5 is exactly
    // white.
    const QColor red(178, 24, 43), white(247, 247, 247), blue(33, 102, 172);
    const QColor& from = rate < 0.5 ? red : white;
    const QColor& to = rate < 0.5 ? white : blue;
    const double t = rate < 0.5 ? rate * 2 : (rate - 0.5) * 2;
    auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

// An axis naming the values of one key of a grid (every n-th when they do not fit),
// with half a cell of room on either side.
QCategoryAxis* gridAxis(const std::vector<int>& values, double cell, const std::string& key, std::size_t fit) {
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Expects values sorted and non-empty: the range runs from the first to the last value,
    // widened by half a cell so the edge cells are drawn whole.
    axis->setRange(values.front() - cell / 2, values.back() + cell / 2);
    // At most fit labels: 30 values with fit 20 give every (30 + 19) / 20 = 2, so 15 labels.
    const std::size_t every = std::max<std::size_t>(1, (values.size() + fit - 1) / fit);
    for (std::size_t i = 0; i < values.size(); i += every) axis->append(QString::number(values[i]), values[i]);
    axis->setTitleText(QString::fromStdString(key));
    return axis;
}

// --sweep with two keys: the own win rate of every pair of values as a heat map,
// each cell coloured by its rate and labelled with it.
std::vector<QChart*> gridCharts(const Json& d) {
    const Json& rows = d.at("values");
    std::vector<int> as, bs;
    // Collects both keys of each row, then reduces each list to its distinct values in ascending
    // order for the axes and the cell size.
    for (const Json& r : rows) {
        as.push_back(r.at("a").get<int>());
        bs.push_back(r.at("b").get<int>());
    }
    for (auto* v : {&as, &bs}) {
        std::sort(v->begin(), v->end());
        v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    // No rows means no cells; the exception is turned into a message by writePlot's catch.
    if (as.empty()) throw std::invalid_argument("no values");
    const int runs = rows.front().at("runs").get<int>();
    const std::string keyA = d.at("sweep").at(0).get<std::string>(), keyB = d.at("sweep").at(1).get<std::string>();
    QChart* chart = newChart(QString("Own win rate over %1 × %2 (scenario %3 operation %4, %5 runs per cell)")
                                 .arg(QString::fromStdString(keyA), QString::fromStdString(keyB))
                                 .arg(d.at("scenario").get<int>())
                                 .arg(d.at("operation").get<int>())
                                 .arg(runs));
    // The values are evenly spaced: a cell is one step wide (one unit for a single value).
    const double cellA = as.size() > 1 ? as[1] - as[0] : 1, cellB = bs.size() > 1 ? bs[1] - bs[0] : 1;
    // The cell text shrinks as the grid grows: more than 14 values on either key give 6 points, 9
    // to 14 give 8, fewer give 10.
    QFont label;
    const std::size_t most = std::max(as.size(), bs.size());
    label.setPointSize(most > 14 ? 6 : most > 8 ? 8 : 10);
    for (const Json& r : rows) {
        // The coordinates are read as doubles so the cell edges can sit half a step away from the
        // value.
        const double a = r.at("a").get<double>(), b = r.at("b").get<double>();
        const double rate = r.at("ownWinRate").get<double>();
        // An area series does not own its edges: the chart does.
        auto* upper = new QLineSeries(chart);
        auto* lower = new QLineSeries(chart);
        // The two edges span half a cell each way: a = 10 with cellA = 5 runs from 7.5 to 12.5,
        // and the area between upper and lower fills the cell.
        upper->append(a - cellA / 2, b + cellB / 2);
        upper->append(a + cellA / 2, b + cellB / 2);
        lower->append(a - cellA / 2, b - cellB / 2);
        lower->append(a + cellA / 2, b - cellB / 2);
        auto* area = new QAreaSeries(upper, lower);
        area->setBrush(rateColour(rate));
        // A white border between the filled cells keeps neighbouring cells apart.
        area->setPen(QPen(Qt::white, 1));
        chart->addSeries(area);
        // The rate written in the cell: a point label of fixed text on an unseen point.
        auto* text = new QScatterSeries;
        text->append(a, b - cellB / 10);  // the label is drawn just above its point
        text->setMarkerSize(1);
        text->setColor(Qt::transparent);
        text->setBorderColor(Qt::transparent);
        text->setPointLabelsVisible(true);
        // The format holds no placeholder, so the label is fixed text: the rate with three
        // decimals, with an asterisk for rows that carry cappedTo.
        text->setPointLabelsFormat(num(rate) + (r.contains("cappedTo") ? "*" : ""));
        text->setPointLabelsFont(label);
        // White text on the deep colours near either end (below 0.2 or above 0.8), black on the
        // paler middle.
        text->setPointLabelsColor(rate < 0.2 || rate > 0.8 ? Qt::white : Qt::black);
        text->setPointLabelsClipping(false);
        chart->addSeries(text);
    }
    // Both axes name at most 20 values each.
    auto* x = gridAxis(as, cellA, keyA, 20);
    auto* y = gridAxis(bs, cellB, keyB, 20);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Every cell area and every text series is attached to both axes so they all share one
    // coordinate system.
    for (QAbstractSeries* s : chart->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    // Each cell is its own series, so a legend would list one entry per cell; the colour key goes
    // into the axis title instead.
    chart->legend()->hide();
    // What the colours and the marks mean, under the map.
    QString key = "colour: own win rate, red 0 → white 0.5 → blue 1";
    // The asterisk note is added only when the data mentions a cap.
    if (d.contains("cap")) key += "; * past the cap of a key, fights the same battle as the cap";
    x->setTitleText(QString::fromStdString(keyA) + "   (" + key + ")");
    return {chart};
}

// --campaign --runs: how far the seeds got, operation by operation.
std::vector<QChart*> campaignCharts(const Json& d) {
    // The title states how many of all the runs completed the campaign, with the completion rate
    // to three decimals.
    QChart* chart = newChart(QString("Scenario %1: %2 of %3 runs completed the campaign (%4)")
                                 .arg(d.at("scenario").get<int>())
                                 .arg(d.at("completed").get<int>())
                                 .arg(d.at("runs").get<int>())
                                 .arg(num(d.at("completionRate").get<double>())));
    auto* reached = new QBarSet("reached the operation");
    auto* won = new QBarSet("won it");
    QStringList names;
    for (const Json& op : d.at("operations")) {
        *reached << op.at("reached").get<int>();
        *won << op.at("won").get<int>();
        // Each category spans two lines, the operation number over its win rate and interval.
        names << QString("op %1<br>%2 %3")
                     .arg(op.at("operation").get<int>())
                     .arg(num(op.at("winRate").get<double>()), interval(op.at("winRate95")));
    }
    // A grouped bar series, so won stands beside reached for each operation rather than on top of
    // it.
    auto* series = new QBarSeries;
    series->append(reached);
    series->append(won);
    series->setLabelsVisible(true);
    series->setLabelsFormat("@value");
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(names);
    x->setTitleText("operation: win rate of the seeds that reached it [95 % interval]");
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis;
    // The axis runs up to the total number of runs, so each bar is seen against all seeds, not
    // just those that reached it.
    y->setRange(0, d.at("runs").get<int>());
    y->setLabelFormat("%d");
    y->setTitleText("seeds");
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return {chart};
}

// The application the charts need, on Qt's off-screen platform when there
// is no display to draw on.
std::unique_ptr<QApplication> startQt() {
    // Falls back to the off-screen platform only when there is no X11 or Wayland display and no
    // platform was chosen; it must be set before the application is built, since the platform is
    // picked then.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Static because the application keeps using argc and argv for as long as it exists.
    static int argc = 1;
    static char name[] = "qelvarin-sim";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

}  // namespace

bool writePlot(PlotKind kind, const Json& data, const std::filesystem::path& file, std::string* error) {
    // The extension is checked first so a wrong file name fails before Qt is started.
    const auto format = plotFormatOf(file);
    if (!format) {
        if (error) *error = file.string() + ": a plot is written as .svg or .png";
        return false;
    }
    std::unique_ptr<QApplication> app;
    // An application is created only when none exists; declared before the scene, it is destroyed
    // after it at return.
    if (!QApplication::instance()) app = startQt();
    std::vector<QChart*> charts;
    try {
        // A sweep whose "sweep" field is an array has two keys and is drawn as a heat map;
        // otherwise it is a single line chart.
        charts = kind == PlotKind::Runs    ? runsCharts(data)
                 : kind == PlotKind::Sweep ? (data.at("sweep").is_array() ? gridCharts(data) : sweepCharts(data))
                                           : campaignCharts(data);
    } catch (const std::exception& e) {
        if (error) *error = file.string() + ": the results cannot be plotted (" + e.what() + ")";
        return false;
    }
    // The charts one above the other: the first 560 pixels high, the others 260.
    constexpr int kWidth = 1100;
    QGraphicsScene scene;
    int top = 0;
    for (std::size_t i = 0; i < charts.size(); ++i) {
        // Stacked top to bottom: the runs kind gives 560 + 260, so a picture 1100 by 820 pixels.
        const int h = i == 0 ? 560 : 260;
        // The scene takes ownership of each chart and deletes it with itself.
        scene.addItem(charts[i]);
        charts[i]->setGeometry(0, top, kWidth, h);
        top += h;
    }
    const QRectF area(0, 0, kWidth, top);
    scene.setSceneRect(area);
    QByteArray bytes;
    // The picture is first rendered into memory, so the file is only touched once the whole
    // picture exists.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (*format == PlotFormat::Svg) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(kWidth, top));
        svg.setViewBox(area);
        svg.setTitle("qelvarin-sim");
        QPainter p(&svg);
        // A white fill under the charts gives the SVG a white background.
        p.fillRect(area, Qt::white);
        scene.render(&p, area, area);
    } else {
        // RGB32 has no alpha channel, so the image is filled white before drawing.
        QImage image(kWidth, top, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            scene.render(&p, area, area);
        }
        if (!image.save(&buffer, "PNG")) {
            if (error) *error = file.string() + ": the picture could not be encoded";
            return false;
        }
    }
    Problem why;
    // Replaces the file only with the complete bytes; on failure its message, which names the
    // file, is passed on unchanged.
    if (!writeFileAtomically(file, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), &why)) {
        if (error) *error = why.text();
        return false;
    }
    return true;
}

}  // namespace qel::sim
