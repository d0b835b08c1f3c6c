/*
 * Charts one interface's traffic rates over time. TTrafficRound::Of turns a "traffic" value record
 * into a round of index, round number, rates and utilization. AddRounds keeps rounds in a deque
 * bounded by kKeptRounds and gives each direction line ids, then chooses the unit and the axes and
 * rebuilds the drawing. The two QLineSeries stay empty and only feed the legend. Two TRateLines
 * items draw the lines themselves, mapping the kept rounds onto the plot area. Rounds of another
 * interface index clear the chart first.
 */
#include "app/window/TrafficChart.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QGraphicsItem>
#include <QPainter>
#include <QPainterPath>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include "app/window/RateText.h"

namespace snmpwex::window {

namespace {

// The time axis of an empty or young chart spans at least this much, so the first rounds do
// not stretch across the whole width.
constexpr qint64 kShortestSpanMs = 60'000;

// A missing field, unparsable text, NaN or an infinity all give no number.
std::optional<double> NumberField(const TResultRecord& aRecord, std::string_view aKey) {
    const TRecordValue* value = aRecord.Find(aKey);
    if (value == nullptr) {
        return std::nullopt;
    }
    bool ok = false;
    const double number = QString::fromStdString(value->text).toDouble(&ok);
    if (!ok || !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

// The smallest of 1, 2, 2.5, 5 times a power of ten that is at least aValue.
double NiceTop(double aValue) {
    // Written as !(x > 0) so that zero, negatives and NaN all give 1.
    if (!(aValue > 0)) {
        return 1;
    }
    // Examples: 37 gives power 10 and returns 50 at step 5; 250 gives power 100 and returns 250 at
    // step 2.5.
    const double power = std::pow(10.0, std::floor(std::log10(aValue)));
    for (const double step : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (step * power >= aValue) {
            return step * power;
        }
    }
    return 10 * power;
}

QString Percent(const std::optional<double>& aPercent) {
    // One decimal, so 12.345 gives " (12.3 %)"; no value gives an empty string.
    return aPercent ? QStringLiteral(" (%1 %)").arg(QString::number(*aPercent, 'f', 1)) : QString();
}

}  // namespace

std::optional<TTrafficRound> TTrafficRound::Of(const TArrivedRecord& aRecord) {
    const TResultRecord& record = aRecord.record;
    const TRecordValue* series = record.Find("series");
    // Only value records whose "series" text is exactly "traffic" are rounds.
    if (record.kind != TRecordKind::rkValue || series == nullptr || series->text != "traffic") {
        return std::nullopt;
    }
    TTrafficRound round;
    round.msecsSinceEpoch = aRecord.msecsSinceEpoch;
    if (const TRecordValue* index = record.Find("index")) {
        bool ok = false;
        // Unparsable index or round text leaves that field empty, not zero.
        const qulonglong number = QString::fromStdString(index->text).toULongLong(&ok);
        if (ok) {
            round.index = number;
        }
    }
    if (const TRecordValue* number = record.Find("round")) {
        bool ok = false;
        const long long value = QString::fromStdString(number->text).toLongLong(&ok);
        if (ok) {
            round.round = value;
        }
    }
    round.inBps = NumberField(record, "in_bps");
    round.outBps = NumberField(record, "out_bps");
    round.inUtilization = NumberField(record, "in_utilization_pct");
    round.outUtilization = NumberField(record, "out_utilization_pct");
    if (const TRecordValue* reason = record.Find("no_rate")) {
        round.noRate =
            QString::fromUtf8(reason->text.data(), static_cast<qsizetype>(reason->text.size()));
        // A round that says it has no rate has none, whatever else it carries.
        round.inBps.reset();
        round.outBps.reset();
    }
    return round;
}

// One direction's lines as a path on the chart's plot area, rebuilt when the rounds, the axes
// or the plot area change.
class TRateLines : public QGraphicsItem {
  public:
    // As a child of the chart, the item is drawn and deleted with it.
    TRateLines(TTrafficChart& aChart, TTrafficChart::TDirection aDirection)
        : QGraphicsItem(aChart.FChart), FChart(aChart), FDirection(aDirection) {
        // Above the grid and the empty series, below the legend.
        setZValue(10);
    }

    QRectF boundingRect() const override { return FBounds; }
    void paint(QPainter* aPainter, const QStyleOptionGraphicsItem*, QWidget*) override {
        aPainter->save();
        aPainter->setRenderHint(QPainter::Antialiasing);
        // The clip is the plot area widened by the pen width, so lines on its edge are drawn
        // whole.
        aPainter->setClipRect(FChart.FChart->plotArea().adjusted(-kPen, -kPen, kPen, kPen));
        aPainter->setPen(QPen(TTrafficChart::LineColour(FDirection), kPen, Qt::SolidLine,
                              Qt::FlatCap, Qt::BevelJoin));
        aPainter->setBrush(Qt::NoBrush);
        aPainter->drawPath(FLines);
        aPainter->setPen(Qt::NoPen);
        aPainter->setBrush(TTrafficChart::LineColour(FDirection));
        aPainter->drawPath(FPoints);
        aPainter->restore();
    }

    // The pieces of the path: each line and each point alone begins with a move.
    int LineCount() const {
        int count = 0;
        // Each line begins with one moveTo, and each lone point's rectangle begins with one too.
        // The lineTo elements that flush adds are not counted.
        for (const QPainterPath* path : {&FLines, &FPoints}) {
            for (int i = 0; i < path->elementCount(); ++i) {
                count += path->elementAt(i).isMoveTo() ? 1 : 0;
            }
        }
        return count;
    }

    void Rebuild() {
        QPainterPath lines;
        QPainterPath points;
        // The axes' ranges onto the plot area (what QChart::mapToPosition does, without
        // its lookups for every point).
        const QRectF plot = FChart.FChart->plotArea();
        const double span = static_cast<double>(FChart.FTimeLast - FChart.FTimeFirst);
        // A zero span or top gives a scale of 0 instead of a division by zero, and the points
        // collapse onto the left or bottom edge.
        const double xScale = span > 0 ? plot.width() / span : 0;
        // FTop is in display units, so FScale turns it back into bit/s. For example, with top 50,
        // scale 1e6 and a height of 200, 25e6 bit/s lands 100 pixels above the bottom.
        const double yScale = FChart.FTop > 0 ? plot.height() / (FChart.FTop * FChart.FScale) : 0;
        const auto& rounds = FChart.FRounds;
        std::size_t i = 0;
        while (i < rounds.size()) {
            // An id of -1 means the round has no rate in this direction.
            const long long id = rounds[i].line[FDirection];
            if (id < 0) {
                ++i;
                continue;
            }
            // One line: the rounds that carry its id, in a row.
            std::size_t end = i;
            // A line's rounds sit together, because Keep gives a new id to each new line.
            while (end < rounds.size() && rounds[end].line[FDirection] == id) {
                ++end;
            }
            auto position = [&](std::size_t aRound) {
                const auto& round = rounds[aRound];
                return QPointF(
                    plot.left() + static_cast<double>(round.msecs - FChart.FTimeFirst) * xScale,
                    plot.bottom() - *round.bps[FDirection] * yScale);
            };
            if (end - i == 1) {
                // A square: as visible as a dot, and far cheaper to fill by the thousand.
                const QPointF point = position(i);
                points.addRect(QRectF(point.x() - kPointRadius, point.y() - kPointRadius,
                                      2 * kPointRadius, 2 * kPointRadius));
                i = end;
                continue;
            }
            // Per pixel column the first, lowest, highest and last point, in that order.
            QPointF first = position(i);
            lines.moveTo(first);
            double column = std::floor(first.x());
            double low = first.y();
            double high = first.y();
            QPointF last = first;
            auto flush = [&] {
                lines.lineTo(QPointF(last.x(), low));
                lines.lineTo(QPointF(last.x(), high));
                lines.lineTo(last);
            };
            for (std::size_t k = i + 1; k < end; ++k) {
                const QPointF point = position(k);
                // On reaching a new column, the previous one is closed, then a line joins it to
                // the new point so the drawing stays continuous.
                if (std::floor(point.x()) != column) {
                    flush();
                    lines.lineTo(point);
                    column = std::floor(point.x());
                    low = high = point.y();
                } else {
                    low = std::min(low, point.y());
                    high = std::max(high, point.y());
                }
                last = point;
            }
            flush();
            i = end;
        }
        // Must come before FBounds changes, as Qt requires when boundingRect() changes.
        prepareGeometryChange();
        FLines = lines;
        FPoints = points;
        FBounds = FChart.FChart->plotArea().adjusted(-kPen, -kPen, kPen, kPen);
        update();
    }

  private:
    static constexpr qreal kPen = 2;
    static constexpr qreal kPointRadius = 2;

    TTrafficChart& FChart;
    TTrafficChart::TDirection FDirection;
    QPainterPath FLines;
    QPainterPath FPoints;
    QRectF FBounds;
};

// The view is made with its chart: a view made without one makes a chart of its own, which a
// later setChart() would leave behind undeleted.
TTrafficChart::TTrafficChart(QWidget* aParent) : QChartView(new QChart(), aParent) {
    FChart = chart();
    // With no animation, each AddRounds shows its result at once.
    FChart->setAnimationOptions(QChart::NoAnimation);
    FChart->legend()->setAlignment(Qt::AlignBottom);
    FChart->setMargins(QMargins(4, 4, 4, 4));
    FTime = new QDateTimeAxis(FChart);
    FTime->setFormat(QStringLiteral("HH:mm:ss"));
    FTime->setTickCount(6);
    FRate = new QValueAxis(FChart);
    FRate->setLabelFormat(QStringLiteral("%g"));
    FChart->addAxis(FTime, Qt::AlignBottom);
    FChart->addAxis(FRate, Qt::AlignLeft);
    for (const TDirection direction : {dirIn, dirOut}) {
        auto* entry = new QLineSeries(FChart);
        entry->setName(direction == dirIn ? tr("In") : tr("Out"));
        // The pen on the empty legend series makes its legend marker match the drawn line's
        // colour.
        entry->setPen(QPen(LineColour(direction), 2));
        FChart->addSeries(entry);
        entry->attachAxis(FTime);
        entry->attachAxis(FRate);
        FLegend[direction] = entry;
    }
    for (const TDirection direction : {dirIn, dirOut}) {
        FDrawn[direction] = new TRateLines(*this, direction);
    }
    // A resize or a taller title changes the plot area, and the paths must then be remapped.
    connect(FChart, &QChart::plotAreaChanged, this, &TTrafficChart::Redraw);
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(200, 150);
    // Sets the empty chart's axes and title before the first round.
    Clear();
}

TTrafficChart::~TTrafficChart() = default;

QColor TTrafficChart::LineColour(TDirection aDirection) {
    // The drawn lines and the legend markers both take their colours from here, so they always
    // match.
    return aDirection == dirIn ? QColor(0x1f, 0x6f, 0xc5) : QColor(0xe0, 0x6c, 0x00);
}

void TTrafficChart::SetSubject(const QString& aSubject) {
    FSubject = aSubject;
    // The title is escaped because it is shown as rich text; a subject with < or & then shows as
    // typed.
    FChart->setTitle(FSubject.toHtmlEscaped());
}

void TTrafficChart::Clear() {
    FRounds.clear();
    // FNextLine is not reset here, so line ids keep growing across clears.
    FLineOpen = {false, false};
    FIndex.reset();
    // With no rounds, largest is 0 and NiceTop gives 1, so the empty rate axis runs from 0 to 1.
    ChooseUnit();
    UpdateAxes();
    Redraw();
    // The title keeps the subject and drops the latest line.
    FChart->setTitle(FSubject.toHtmlEscaped());
}

bool TTrafficChart::HasRate() const {
    return std::any_of(FRounds.begin(), FRounds.end(), [](const TKeptRound& aRound) {
        return aRound.line[dirIn] >= 0 || aRound.line[dirOut] >= 0;
    });
}

void TTrafficChart::AddRounds(const std::vector<TTrafficRound>& aRounds) {
    if (aRounds.empty()) {
        return;
    }
    // ratesStarted fires when a batch takes the chart from no rate to some rate, again after any
    // Clear that comes between.
    const bool hadRate = HasRate();
    for (const TTrafficRound& round : aRounds) {
        // Another interface's rounds begin a chart of their own.
        if (round.index && FIndex && *round.index != *FIndex) {
            Clear();
        }
        Keep(round);
    }
    ChooseUnit();
    UpdateAxes();
    Redraw();
    // The title shows only the batch's last round.
    UpdateTitle(aRounds.back());
    if (!hadRate && HasRate()) {
        emit ratesStarted();
    }
}

// A round follows the last one unless a round between them never came or the numbers started
// again (a new repeat); a direction's line goes on only through rounds that follow and have
// its rate.
void TTrafficChart::Keep(const TTrafficRound& aRound) {
    if (aRound.index) {
        FIndex = aRound.index;
    }
    // For example, after round 7 a round 8 follows, while 9 or 1 starts new lines. A missing
    // number on either side counts as following, and an empty chart never follows.
    const bool follows = !FRounds.empty() && (!aRound.round || !FRounds.back().number ||
                                              *aRound.round == *FRounds.back().number + 1);
    TKeptRound kept;
    kept.msecs = aRound.msecsSinceEpoch;
    kept.number = aRound.round;
    kept.bps = {aRound.inBps, aRound.outBps};
    for (const TDirection direction : {dirIn, dirOut}) {
        if (!kept.bps[direction]) {
            // A round without this direction's rate closes its line, so the next rate begins a new
            // line after a gap.
            FLineOpen[direction] = false;
            continue;
        }
        if (!FLineOpen[direction] || !follows) {
            FOpenLine[direction] = FNextLine++;
            FLineOpen[direction] = true;
        }
        kept.line[direction] = FOpenLine[direction];
    }
    FRounds.push_back(kept);
    // The oldest rounds go first, and a line may lose its beginning with them.
    while (FRounds.size() > kKeptRounds) {
        FRounds.pop_front();
    }
}

void TTrafficChart::Redraw() {
    for (TRateLines* lines : FDrawn) {
        if (lines != nullptr) {
            lines->Rebuild();
        }
    }
}

// The unit follows the largest rate kept.
void TTrafficChart::ChooseUnit() {
    double largest = 0;
    for (const TKeptRound& round : FRounds) {
        for (const auto& bps : round.bps) {
            if (bps) {
                // Both directions count, by magnitude.
                largest = std::max(largest, std::fabs(*bps));
            }
        }
    }
    const TRateUnit unit = RateUnitFor(largest);
    // 5% headroom, in display units. For example, a largest rate of 48e6 bit/s is 48 in Mbit/s, 48
    // × 1.05 = 50.4, and NiceTop makes the top 100.
    FTop = NiceTop(largest / unit.scale * 1.05);
    FUnit = unit.name;
    FScale = unit.scale;
}

void TTrafficChart::UpdateAxes() {
    // With no rounds, the time axis ends now.
    qint64 last = QDateTime::currentMSecsSinceEpoch();
    qint64 first = last;
    if (!FRounds.empty()) {
        first = FRounds.front().msecs;
        last = FRounds.back().msecs;
    }
    // The start moves back so the span is at least 60 s. Rounds at 10:00:00 and 10:00:20 give an
    // axis from 09:59:20 to 10:00:20.
    first = std::min(first, last - kShortestSpanMs);
    FTimeFirst = first;
    FTimeLast = last;
    FTime->setRange(QDateTime::fromMSecsSinceEpoch(first), QDateTime::fromMSecsSinceEpoch(last));
    FRate->setRange(0, FTop);
    FRate->setTitleText(FUnit);
}

void TTrafficChart::UpdateTitle(const TTrafficRound& aLatest) {
    QString latest;
    // If only one direction has a rate, the other shows "not read".
    if (aLatest.inBps || aLatest.outBps) {
        latest = tr("in %1%2, out %3%4")
                     .arg(aLatest.inBps ? RateText(*aLatest.inBps) : tr("not read"),
                          Percent(aLatest.inUtilization),
                          aLatest.outBps ? RateText(*aLatest.outBps) : tr("not read"),
                          Percent(aLatest.outUtilization));
    } else {
        latest = aLatest.noRate.isEmpty() ? tr("no rate") : tr("no rate: %1").arg(aLatest.noRate);
    }
    // Each part is escaped on its own, then the two are joined with <br> into a two-line title.
    FChart->setTitle(FSubject.toHtmlEscaped() + QStringLiteral("<br>") + latest.toHtmlEscaped());
}

// Gives the kept values in milliseconds and bit/s, unmapped, starting a new inner vector whenever
// the line id changes.
std::vector<std::vector<QPointF>> TTrafficChart::Lines(TDirection aDirection) const {
    std::vector<std::vector<QPointF>> lines;
    long long current = -1;
    for (const TKeptRound& round : FRounds) {
        const long long id = round.line[aDirection];
        if (id < 0) {
            continue;
        }
        if (id != current) {
            lines.emplace_back();
            current = id;
        }
        lines.back().emplace_back(static_cast<qreal>(round.msecs), *round.bps[aDirection]);
    }
    return lines;
}

int TTrafficChart::DrawnLineCount(TDirection aDirection) const {
    // Counts the pieces this direction's item will paint, which can differ from Lines() when a
    // line has a single point.
    return FDrawn[aDirection]->LineCount();
}

QString TTrafficChart::AxisUnit() const {
    return FUnit;
}

double TTrafficChart::AxisTop() const {
    return FTop;
}

}  // namespace snmpwex::window
