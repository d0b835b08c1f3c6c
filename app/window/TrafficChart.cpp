#include "app/window/TrafficChart.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QPainter>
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
constexpr qreal kPointSize = 6;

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
    if (!(aValue > 0)) {
        return 1;
    }
    const double power = std::pow(10.0, std::floor(std::log10(aValue)));
    for (const double step : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (step * power >= aValue) {
            return step * power;
        }
    }
    return 10 * power;
}

QString Percent(const std::optional<double>& aPercent) {
    return aPercent ? QStringLiteral(" (%1 %)").arg(QString::number(*aPercent, 'f', 1)) : QString();
}

}  // namespace

std::optional<TTrafficRound> TTrafficRound::Of(const TArrivedRecord& aRecord) {
    const TResultRecord& record = aRecord.record;
    const TRecordValue* series = record.Find("series");
    if (record.kind != TRecordKind::rkValue || series == nullptr || series->text != "traffic") {
        return std::nullopt;
    }
    TTrafficRound round;
    round.msecsSinceEpoch = aRecord.msecsSinceEpoch;
    if (const TRecordValue* index = record.Find("index")) {
        bool ok = false;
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

TTrafficChart::TTrafficChart(QWidget* aParent) : QChartView(aParent) {
    FChart = new QChart();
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
    // The legend's two entries; the lines themselves come and go with the gaps.
    for (const TDirection direction : {dirIn, dirOut}) {
        auto* entry = new QLineSeries(FChart);
        entry->setName(direction == dirIn ? tr("In") : tr("Out"));
        entry->setPen(QPen(LineColour(direction), 2));
        FChart->addSeries(entry);
        entry->attachAxis(FTime);
        entry->attachAxis(FRate);
    }
    setChart(FChart);
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(200, 150);
    Clear();
}

QColor TTrafficChart::LineColour(TDirection aDirection) {
    return aDirection == dirIn ? QColor(0x1f, 0x6f, 0xc5) : QColor(0xe0, 0x6c, 0x00);
}

void TTrafficChart::SetSubject(const QString& aSubject) {
    FSubject = aSubject;
    FChart->setTitle(FSubject.toHtmlEscaped());
}

void TTrafficChart::Clear() {
    for (auto& lines : FLines) {
        for (const TLine& line : lines) {
            FChart->removeSeries(line.series);
            delete line.series;
        }
        lines.clear();
    }
    FRounds.clear();
    FLineOpen = {false, false};
    FIndex.reset();
    FScale = 0;
    ChooseUnit();
    UpdateAxes();
    FChart->setTitle(FSubject.toHtmlEscaped());
}

QLineSeries* TTrafficChart::NewSeries(TDirection aDirection) {
    auto* series = new QLineSeries();
    series->setPen(QPen(LineColour(aDirection), 2));
    series->setMarkerSize(kPointSize);
    FChart->addSeries(series);
    series->attachAxis(FTime);
    series->attachAxis(FRate);
    for (QLegendMarker* marker : FChart->legend()->markers(series)) {
        marker->setVisible(false);
    }
    return series;
}

bool TTrafficChart::HasRate() const {
    return !FLines[dirIn].empty() || !FLines[dirOut].empty();
}

void TTrafficChart::AddRounds(const std::vector<TTrafficRound>& aRounds) {
    if (aRounds.empty()) {
        return;
    }
    const bool hadRate = HasRate();
    for (const TTrafficRound& round : aRounds) {
        // Another interface's rounds begin a chart of their own.
        if (round.index && FIndex && *round.index != *FIndex) {
            Clear();
        }
        Keep(round);
    }
    Draw();
    UpdateAxes();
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
    const bool follows = !FRounds.empty() && (!aRound.round || !FRounds.back().number ||
                                              *aRound.round == *FRounds.back().number + 1);
    TKeptRound kept;
    kept.msecs = aRound.msecsSinceEpoch;
    kept.number = aRound.round;
    kept.bps = {aRound.inBps, aRound.outBps};
    for (const TDirection direction : {dirIn, dirOut}) {
        if (!kept.bps[direction]) {
            FLineOpen[direction] = false;
            continue;
        }
        if (!FLineOpen[direction] || !follows) {
            FLines[direction].push_back({FNextLine++, nullptr});
            FLineOpen[direction] = true;
        }
        kept.line[direction] = FLines[direction].back().id;
    }
    FRounds.push_back(kept);
    while (FRounds.size() > kKeptRounds) {
        FRounds.pop_front();
    }
}

void TTrafficChart::Draw() {
    const bool rescaled = ChooseUnit();
    for (const TDirection direction : {dirIn, dirOut}) {
        std::deque<TLine>& lines = FLines[direction];
        // The points of each line still kept, in the order of the lines.
        std::vector<QList<QPointF>> points(lines.size());
        std::vector<qint64> first(lines.size(), 0);
        std::size_t line = 0;
        for (const TKeptRound& round : FRounds) {
            if (round.line[direction] < 0) {
                continue;
            }
            while (lines[line].id != round.line[direction]) {
                ++line;
            }
            if (points[line].isEmpty()) {
                first[line] = round.msecs;
            }
            points[line].append(
                QPointF(static_cast<qreal>(round.msecs), *round.bps[direction] / FScale));
        }
        std::deque<TLine> kept;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            TLine& drawn = lines[i];
            if (points[i].isEmpty()) {
                if (drawn.series != nullptr) {
                    FChart->removeSeries(drawn.series);
                    delete drawn.series;
                }
                continue;
            }
            if (drawn.series == nullptr) {
                drawn.series = NewSeries(direction);
            }
            if (rescaled || drawn.count != points[i].size() || drawn.firstMsecs != first[i]) {
                drawn.count = points[i].size();
                drawn.firstMsecs = first[i];
                // A line of one point draws nothing: its point is shown instead.
                drawn.series->setPointsVisible(drawn.count == 1);
                drawn.series->replace(points[i]);
            }
            kept.push_back(drawn);
        }
        lines.swap(kept);
    }
}

// The unit follows the largest rate kept.
bool TTrafficChart::ChooseUnit() {
    double largest = 0;
    for (const TKeptRound& round : FRounds) {
        for (const auto& bps : round.bps) {
            if (bps) {
                largest = std::max(largest, std::fabs(*bps));
            }
        }
    }
    const TRateUnit unit = RateUnitFor(largest);
    FTop = NiceTop(largest / unit.scale * 1.05);
    FUnit = unit.name;
    if (unit.scale == FScale) {
        return false;
    }
    FScale = unit.scale;
    return true;
}

void TTrafficChart::UpdateAxes() {
    qint64 last = QDateTime::currentMSecsSinceEpoch();
    qint64 first = last;
    if (!FRounds.empty()) {
        first = FRounds.front().msecs;
        last = FRounds.back().msecs;
    }
    first = std::min(first, last - kShortestSpanMs);
    FTime->setRange(QDateTime::fromMSecsSinceEpoch(first), QDateTime::fromMSecsSinceEpoch(last));
    FRate->setRange(0, FTop);
    FRate->setTitleText(FUnit);
}

void TTrafficChart::UpdateTitle(const TTrafficRound& aLatest) {
    QString latest;
    if (aLatest.inBps || aLatest.outBps) {
        latest = tr("in %1%2, out %3%4")
                     .arg(aLatest.inBps ? RateText(*aLatest.inBps) : tr("not read"),
                          Percent(aLatest.inUtilization),
                          aLatest.outBps ? RateText(*aLatest.outBps) : tr("not read"),
                          Percent(aLatest.outUtilization));
    } else {
        latest = aLatest.noRate.isEmpty() ? tr("no rate") : tr("no rate: %1").arg(aLatest.noRate);
    }
    FChart->setTitle(FSubject.toHtmlEscaped() + QStringLiteral("<br>") + latest.toHtmlEscaped());
}

std::vector<std::vector<QPointF>> TTrafficChart::Lines(TDirection aDirection) const {
    std::vector<std::vector<QPointF>> lines;
    for (const TLine& line : FLines[aDirection]) {
        std::vector<QPointF>& points = lines.emplace_back();
        for (const QPointF& point : line.series->points()) {
            points.emplace_back(point.x(), point.y() * FScale);
        }
    }
    return lines;
}

QString TTrafficChart::AxisUnit() const {
    return FUnit;
}

double TTrafficChart::AxisTop() const {
    return FTop;
}

}  // namespace snmpwex::window
