/*
 * Builds the "3. Run Test" section and stores each control it makes into c, so that other code can
 * connect and read them. The top row holds Start, the repeat check box and its seconds field. A
 * tab widget in the middle takes all spare height and holds the log pane, the table over
 * aInterfaces and the traffic chart. The log's save and clear buttons come below it, and the
 * raw-packet check box gets a line of its own.
 */
#include "app/window/RunGroup.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/window/InterfaceTable.h"
#include "app/window/LogPane.h"
#include "app/window/SectionBox.h"
#include "app/window/SpinFields.h"
#include "app/window/TrafficChart.h"

namespace snmpwex::window {

namespace {
// "Repeat every" accepts 1 second to 30 days.
constexpr int kRepeatMinSeconds = 1;
// 30 days of 86400 seconds each.
constexpr int kRepeatMaxSeconds = 2592000;
}  // namespace

TSectionBox* NewRunGroup(TFormControls& c, TInterfaceTableModel& aInterfaces, QWidget* aParent) {
    auto* box = new TSectionBox(QObject::tr("3. Run Test"), aParent);
    QWidget* w = box->content();
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* top = new QHBoxLayout();
    c.start = new QPushButton(QObject::tr("Start"), w);
    c.start->setDefault(true);
    c.start->setMinimumWidth(96);
    c.repeat = new QCheckBox(QObject::tr("Repeat every"), w);
    // Starts at 5 seconds within the range above, 80 pixels wide instead of the helper's default
    // 72.
    c.repeatSeconds = NewSpinField(5, w, kRepeatMinSeconds, kRepeatMaxSeconds, 80);
    top->addWidget(c.start);
    top->addSpacing(12);
    top->addWidget(c.repeat);
    top->addWidget(c.repeatSeconds);
    top->addWidget(new QLabel(QObject::tr("seconds"), w));
    top->addStretch(1);
    column->addLayout(top);

    // Document mode draws the tab pages without the tab widget's frame.
    c.results = new QTabWidget(w);
    c.results->setDocumentMode(true);
    c.log = new TLogPane(c.results);
    c.interfaces = new TInterfacePane(aInterfaces, c.results);
    c.traffic = new TTrafficChart(c.results);
    // The first tab added becomes the current page, so the log shows first.
    c.results->addTab(c.log, QObject::tr("Log"));
    c.results->addTab(c.interfaces, QObject::tr("Interfaces"));
    c.results->addTab(c.traffic, QObject::tr("Traffic"));
    column->addWidget(c.results, 1);

    auto* bottom = new QHBoxLayout();
    c.saveLog = new QPushButton(QObject::tr("Save Log to File"), w);
    c.clearLog = new QPushButton(QObject::tr("Clear Log"), w);
    c.logRawPackets =
        new QCheckBox(QObject::tr("Log Raw Packets (not for Scan Interfaces and Walk)"), w);
    bottom->addWidget(c.saveLog);
    bottom->addWidget(c.clearLog);
    bottom->addStretch(1);
    column->addLayout(bottom);
    // Added to the column under the bottom row rather than into it.
    column->addWidget(c.logRawPackets);
    return box;
}

}  // namespace snmpwex::window
