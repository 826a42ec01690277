#pragma once

#include <QComboBox>

namespace ui::kit
{

// A pick-only drop-down list with a flat button: 20 rows when dropped, rows 20 pixels high.
class TFlatComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TFlatComboBox(QWidget* parent = nullptr);

    // The entries as texts; replacing them keeps no selection (the caller reselects).
    QStringList Items() const;
    void SetItems(const QStringList& items);
    // The selected entry, clamped into the list (0 for an empty list or none selected).
    int ClampedIndex() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ui::kit
