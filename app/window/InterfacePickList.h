// A pick list beside an interface index spin: the interfaces of the last scan as
// "index — name — alias"; picking one sets the spin, and the list shows the interface whose
// index the spin holds (nothing when the scan did not find that index).
#pragma once

#include <QComboBox>

class QSpinBox;

namespace snmpwex::window {

class TInterfaceTableModel;

class TInterfacePickList : public QComboBox {
    Q_OBJECT

  public:
    TInterfacePickList(QSpinBox& aSpin, QWidget* aParent = nullptr);

    // The scan whose interfaces the list offers; followed as it fills and clears.
    void SetSource(const TInterfaceTableModel& aModel);

  private:
    void Refill();
    void ShowSpinValue();

    QSpinBox& FSpin;
    const TInterfaceTableModel* FModel = nullptr;
};

}  // namespace snmpwex::window
