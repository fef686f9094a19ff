#pragma once

#include "ui/ViewAreaPage.h"

#include <QObject>

#include <array>
#include <functional>

class QAction;
class QMenu;

// View > Ranges for the voice: an item for each choice, with the preset that the chart shows
// checked each time the menu opens (none once other ranges were typed or fitted).
class RangesMenu final : public QObject {
    Q_OBJECT
public:
    // `apply` is told the choice of an item the user picked.
    RangesMenu(QMenu* menu, std::function<void(RangeChoice)> apply);

    QAction* Item(RangeChoice choice) const { return items[static_cast<size_t>(choice)]; }
    // Checks the preset the view area shows, and only that one.
    void MarkCurrent();

private:
    std::array<QAction*, 4> items{};
};
