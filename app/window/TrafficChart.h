// The live chart of an interface's traffic while counter reads repeat: in and out bit/s of
// the last kKeptRounds rounds (an hour at a 1 s interval, longer at longer ones) against the
// time each round was read. A round without a rate (the device restarted, a counter was
// reset, the read failed) and a round that never came (its number skipped) leave a gap: the
// line ends before it and starts again after it.
//
// Qt Charts gives the frame, axes, grid and legend. The lines are one path per direction drawn
// on the plot area, not a series per line: a series cannot leave a gap, and a series per piece
// between gaps costs the chart a graphics item and a legend entry each (a device that fails
// every other round would make thousands). The path has at most a few points per pixel
// column (the first, lowest, highest and last rate that fall in it), so an hour of rounds
// costs as much to draw as the chart is wide.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include <QPointF>
#include <QString>
#include <QtCharts/QChartView>

#include "app/window/WindowHost.h"

QT_BEGIN_NAMESPACE
class QChart;
class QDateTimeAxis;
class QLineSeries;
class QValueAxis;
QT_END_NAMESPACE

namespace snmpwex::window {

// One round of a repeating counter read as the runner's traffic records give it.
struct TTrafficRound {
    qint64 msecsSinceEpoch = 0;
    std::optional<qulonglong> index;
    std::optional<long long> round;
    // Both missing in a round without a rate; then noRate says why.
    std::optional<double> inBps;
    std::optional<double> outBps;
    std::optional<double> inUtilization;
    std::optional<double> outUtilization;
    QString noRate;

    // The round a traffic record stands for; nothing for any other record.
    static std::optional<TTrafficRound> Of(const TArrivedRecord& aRecord);
};

class TRateLines;

class TTrafficChart : public QChartView {
    Q_OBJECT

  public:
    static constexpr std::size_t kKeptRounds = 3600;
    enum TDirection { dirIn, dirOut };

    explicit TTrafficChart(QWidget* aParent = nullptr);
    ~TTrafficChart() override;

    // What the chart is of ("interface 3 of 192.0.2.1:161, 64-bit counters"); its title.
    void SetSubject(const QString& aSubject);
    // The rounds of one batch, oldest first; the chart is drawn again once for all of them.
    void AddRounds(const std::vector<TTrafficRound>& aRounds);
    void Clear();

    std::size_t RoundCount() const { return FRounds.size(); }
    // The interface index of the rounds shown, once a round has named one.
    std::optional<qulonglong> Index() const { return FIndex; }
    // The lines of one direction, oldest first: x in milliseconds since the epoch, y in bit/s.
    // A gap is where one line ends and the next begins.
    std::vector<std::vector<QPointF>> Lines(TDirection aDirection) const;
    // How many separate lines (or single points) the drawing of a direction holds.
    int DrawnLineCount(TDirection aDirection) const;
    // The unit the value axis counts in ("Mbit/s") and the axis' upper end in that unit.
    QString AxisUnit() const;
    double AxisTop() const;
    // The pen colour of a direction's lines.
    static QColor LineColour(TDirection aDirection);

  signals:
    // The first rate of an empty chart has been drawn.
    void ratesStarted();

  private:
    friend class TRateLines;
    struct TKeptRound {
        qint64 msecs = 0;
        std::optional<long long> number;
        std::array<std::optional<double>, 2> bps;
        // The line each direction's point is on (a running number), when it has a point.
        std::array<long long, 2> line{-1, -1};
    };

    void Keep(const TTrafficRound& aRound);
    // The unit and the axis' top for the kept rounds.
    void ChooseUnit();
    void UpdateAxes();
    void UpdateTitle(const TTrafficRound& aLatest);
    void Redraw();
    bool HasRate() const;

    QChart* FChart = nullptr;
    QDateTimeAxis* FTime = nullptr;
    QValueAxis* FRate = nullptr;
    // The legend's entries, empty.
    std::array<QLineSeries*, 2> FLegend{};
    std::array<TRateLines*, 2> FDrawn{};
    std::deque<TKeptRound> FRounds;
    // Whether a direction's last kept round has its rate, and the line it is on.
    std::array<bool, 2> FLineOpen{false, false};
    std::array<long long, 2> FOpenLine{-1, -1};
    long long FNextLine = 0;
    std::optional<qulonglong> FIndex;
    double FScale = 1;
    // The time axis' range, milliseconds since the epoch.
    qint64 FTimeFirst = 0;
    qint64 FTimeLast = 0;
    QString FUnit;
    double FTop = 1;
    QString FSubject;
};

}  // namespace snmpwex::window
